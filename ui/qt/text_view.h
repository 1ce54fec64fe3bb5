// A QString seen as the UTF-16 text that the letter shift and the step box's
// reading work on, without a copy.
#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

namespace ui {

inline std::u16string_view View(const QString& text) {
  const QStringView view(text);
  return {view.utf16(), static_cast<std::size_t>(view.size())};
}

}  // namespace ui
