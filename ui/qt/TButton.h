// A push button that clicks only once it holds the keyboard focus, and that
// Enter presses as Space does, without being a default button.
#pragma once

#include <QPushButton>

class TButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
