/*
 * Works out how many bytes a click on a text needs and how many the system leaves for it.
 * `ClickNeeds` gives the need, `Room` narrows the available memory by a set of limits, and
 * `ProcKilobytes` reads one figure out of "Field: number kB" text. An empty optional means that a
 * figure is not known, which differs from a room of 0.
 */
#include "step/click_memory.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace step {

namespace {

constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();

// Tests against `Max - b`, which cannot wrap, before adding.
constexpr std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return a > Max - b ? Max : a + b; }

constexpr std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > Max / b ? Max : a * b;
}

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::uint64_t ClickNeeds(std::uint64_t units, const ClickCost& cost) {
  return SaturatingAdd(SaturatingMultiply(units, cost.BytesPerUnit), cost.FixedBytes);
}

// The smallest of the figures wins: 500 available and a limit of 100 with 30 used leave 70. The
// result is empty only when `available` is empty and there are no limits.
std::optional<std::uint64_t> Room(std::optional<std::uint64_t> available, std::span<const Limit> limits) {
  std::optional<std::uint64_t> room = available;
  for (const Limit& limit : limits) {
    const std::uint64_t left = limit.used >= limit.limit ? 0 : limit.limit - limit.used;
    room = std::min(room.value_or(Max), left);
  }
  return room;
}

bool ClickFits(std::uint64_t units, std::optional<std::uint64_t> room, const ClickCost& cost) {
  return !room || ClickNeeds(units, cost) <= *room;
}

std::optional<std::uint64_t> ProcKilobytes(std::string_view text, std::string_view field) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // The colon must follow the field directly, so a longer name that merely starts with `field`
    // does not match; the size test keeps that index inside the line.
    if (line.size() <= field.size() || !line.starts_with(field) || line[field.size()] != ':') continue;
    line.remove_prefix(field.size() + 1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    std::uint64_t kilobytes = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), kilobytes);
    // The first matching line decides: a malformed number there ends the search.
    if (error != std::errc{} || rest == line.data()) return std::nullopt;
    std::string_view unit(rest, static_cast<std::size_t>(line.data() + line.size() - rest));
    while (!unit.empty() && IsBlank(unit.front())) unit.remove_prefix(1);
    if (unit != "kB") return std::nullopt;
    return SaturatingMultiply(kilobytes, 1024);
  }
  return std::nullopt;
}

}  // namespace step
