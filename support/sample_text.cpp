/*
 * Strings together randomly picked words, numbers and punctuation until the requested length is
 * reached, then cuts the text to exactly that length. One generator with a fixed seed drives every
 * choice, so adding, removing or reordering a `pick` call changes the text that follows.
 */
#include "support/sample_text.h"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

namespace sample {
namespace {

constexpr std::array<std::u16string_view, 24> RussianWords = {
    u"здесь", u"есть",  u"как",    u"заглавные", u"так",   u"и",       u"строчные", u"буквы",
    u"ещё",   u"ёлка",  u"съешь",  u"мягких",    u"булок", u"чаю",     u"шифр",     u"Цезаря",
    u"текст", u"сдвиг", u"письмо", u"Москва",    u"в",     u"объявил", u"щука",     u"ЮНЕСКО"};
constexpr std::array<std::u16string_view, 6> LatinWords = {u"English", u"letters", u"Qt", u"shift", u"GNU", u"text"};
constexpr std::array<std::u16string_view, 6> Punctuation = {u",", u".", u"!", u"?", u";", u" —"};
constexpr std::u16string_view Emoji = u"\U0001F600";
constexpr std::size_t LineLength = 80;

// The two cases lie 32 apart. "ё" is outside this range and stays as it is, so "ещё" in capitals
// becomes "ЕЩё".
constexpr char16_t Upper(char16_t c) { return c >= u'а' && c <= u'я' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

std::u16string MixedText(std::size_t codeUnits, bool emoji) {
  std::mt19937 random(20261222);
  // `n` must not be 0, or `n - 1` wraps to the largest value.
  const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };

  std::u16string text;
  text.reserve(codeUnits + 2 * LineLength);
  std::size_t lineStart = 0;
  bool sentenceStart = true;
  while (text.size() < codeUnits) {
    // Out of 100: 0 to 2 give a Russian word in capitals, 3 to 79 a plain one, 80 to 91 a Latin
    // word, 92 to 97 two digits, and 98 and 99 an emoji, or two digits again when `emoji` is
    // false.
    const std::size_t kind = pick(100);
    std::u16string word;
    if (kind < 80) {
      word = RussianWords[pick(RussianWords.size())];
      if (kind < 3)
        for (char16_t& c : word) c = Upper(c);
      else if (sentenceStart)
        word[0] = Upper(word[0]);
    } else if (kind < 92) {
      word = LatinWords[pick(LatinWords.size())];
    } else if (kind < 98 || !emoji) {
      word = {static_cast<char16_t>(u'0' + pick(10)), static_cast<char16_t>(u'0' + pick(10))};
    } else {
      word = Emoji;
    }
    text += word;
    sentenceStart = false;
    if (pick(6) == 0) {
      const std::u16string_view mark = Punctuation[pick(Punctuation.size())];
      text += mark;
      sentenceStart = mark == u"." || mark == u"!" || mark == u"?";
    }
    // Breaks come only after a whole word, so a line runs to 80 code units or slightly more.
    if (text.size() - lineStart >= LineLength) {
      text += u'\n';
      lineStart = text.size();
    } else {
      text += u' ';
    }
  }
  text.resize(codeUnits);
  // A cut through a surrogate pair would leave a lone half; keep the text well formed.
  if (!text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00) text.back() = u'.';
  return text;
}

}  // namespace sample
