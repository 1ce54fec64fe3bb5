// Realistic mixed text for the benchmarks and the tests: Russian prose in both cases with
// Latin words, digits, punctuation, Ё and the odd emoji, in lines of about 80
// characters. The same length always gives the same text.
#pragma once

#include <cstddef>
#include <string>

namespace sample {

// Exactly codeUnits UTF-16 code units; with emoji false the text holds only
// characters that Windows-1251 can code.
std::u16string MixedText(std::size_t codeUnits, bool emoji = true);

}  // namespace sample
