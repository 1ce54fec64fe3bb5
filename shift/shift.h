// Shifting the Russian letters of a text along their alphabet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shift {

// The two 32-letter alphabets, upper and lower case, in Unicode order.
// Ё (U+0401) and ё (U+0451) lie outside them and are not shifted.
inline constexpr char16_t UpperFirst = u'А';  // U+0410
inline constexpr char16_t UpperLast = u'Я';   // U+042F
inline constexpr char16_t LowerFirst = u'а';  // U+0430
inline constexpr char16_t LowerLast = u'я';   // U+044F

// The steps that StepError accepts, 1 to 31: the upper bound is the distance
// from the first to the last upper-case letter.
inline constexpr std::int32_t MinStep = 1;
inline constexpr std::int32_t MaxStep = UpperLast - UpperFirst;

// Nothing for a step in MinStep..MaxStep, otherwise the message to show the user (UTF-8).
std::optional<std::string> StepError(std::int32_t Step);

// Trims the code units 0..32 from both ends of Text and moves every letter of
// the two alphabets Step places forward (Encode) or backward, wrapping around
// within its own alphabet. Every other code unit passes unchanged, so the
// result is exactly as long as the trimmed text. Total: any Step is taken
// modulo 32, although only steps that StepError accepts are meant.
std::u16string ShiftLetters(std::u16string_view Text, bool Encode, std::int32_t Step);

// The part of Text that ShiftLetters keeps: without its leading and trailing
// code units 0..32.
std::u16string_view Trimmed(std::u16string_view Text);

// Trimmed for a text that stores its line breaks as LineBreak (a text
// document's paragraph separator U+2029, say): at both ends, LineBreak goes
// as the code units 0..32 go.
std::u16string_view Trimmed(std::u16string_view Text, char16_t LineBreak);

// ShiftLetters for a caller that owns the result's storage: shifts Text as it
// is, without trimming it, into Out, which has room for Text.size() code units.
void ShiftLettersTo(std::u16string_view Text, bool Encode, std::int32_t Step, char16_t* Out);

}  // namespace shift
