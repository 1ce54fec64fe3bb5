// UTF-8 to UTF-16 and back, for the tests and tools that read or write the
// program's texts as files or command lines do. A lone surrogate is written
// as it is; the input is taken to be well formed.
#pragma once

#include <string>
#include <string_view>

namespace unicode {

std::u16string Utf16(std::string_view utf8);
std::string Utf8(std::u16string_view utf16);

}  // namespace unicode
