// ShiftLetters on arbitrary UTF-16 with any step: the result is as long as
// the trimmed text, only letters change and stay in their alphabet, and for
// the steps that are accepted decoding gives back the trimmed text.
#include "fuzz/fuzz_input.h"
#include "shift/shift.h"
#include "support/reference_shift.h"

using reference::IsLetter;
using reference::IsUpper;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(std::int32_t) + 1) return 0;
  std::int32_t step;
  std::memcpy(&step, data, sizeof step);
  const bool encode = (data[sizeof step] & 1U) != 0;
  const std::u16string text = fuzz::Utf16(data + sizeof step + 1, size - sizeof step - 1);
  const std::u16string trimmed = reference::Trim(text);

  const std::u16string shifted = shift::ShiftLetters(text, encode, step);
  fuzz::Require(shifted.size() == trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (IsLetter(trimmed[i]))
      fuzz::Require(IsLetter(shifted[i]) && IsUpper(shifted[i]) == IsUpper(trimmed[i]));
    else
      fuzz::Require(shifted[i] == trimmed[i]);
  }
  const bool accepted = !shift::StepError(step).has_value();
  fuzz::Require(accepted == (step >= 1 && step <= 31));
  if (accepted) fuzz::Require(shift::ShiftLetters(shifted, !encode, step) == trimmed);
  return 0;
}
