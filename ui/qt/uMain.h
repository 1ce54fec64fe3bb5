// The main window: the step box, the two buttons and the text they shift.
#pragma once

#include "ui/qt/memory_room.h"
#include "ui_uMain.h"

#include <QWidget>

#include <cstdint>

class TForm1 : public QWidget, private Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  // Shifts the letters of the text area by Step, forward when Encode, or
  // shows the error box for a step out of range and leaves the text as it is.
  void ShiftText(bool Encode, std::int32_t Step);

 private slots:
  // Both buttons: the direction is the low byte of the clicked button's Tag.
  void btEncodeClick();

 private:
  // The files that say how much memory a click can have, found once.
  const ui::RoomReader room_{"/"};
};

// The application's one main window, set by main().
extern TForm1* Form1;
