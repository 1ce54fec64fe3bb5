/*
 * Parses a tab-separated table of user actions into named walks. Read splits each line with
 * Fields: a two-field walk line opens a walk, and a three-field line joins the walk opened last
 * once Known accepts its action and Unescaped has decoded its other two fields. A malformed line
 * ends the whole read through Fail, so no partial result is returned.
 */
#include "support/history_walks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace walks {

namespace {

[[noreturn]] void Fail(const std::string& path, int line, const std::string& what) {
  throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

// Each escape consumes both of its characters, so an escaped backslash followed by n gives a
// backslash and the letter n, not a line break. A backslash at the very end fails too.
std::string Unescaped(std::string_view text, const std::string& path, int line) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else {
      Fail(path, line, "a backslash must be \\n or \\\\");
    }
  }
  return out;
}

// Empty fields are kept, since n tabs give n + 1 fields: an action with no argument still needs
// both tabs.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
    fields.push_back(line.substr(from, tab - from));
    from = tab + 1;
  }
  fields.push_back(line.substr(from));
  return fields;
}

bool Known(const std::string& action) {
  constexpr std::array<std::string_view, 10> actions{"type",   "paste",  "pause", "key",  "step",
                                                     "encode", "decode", "area",  "undo", "redo"};
  return std::ranges::find(actions, action) != actions.end();
}

}  // namespace

std::vector<Walk> Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(path + ": cannot be read");
  std::vector<Walk> walks;
  std::string line;
  // The count goes up for blank and # lines as well, so it matches what an editor shows.
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() == 2 && fields[0] == "walk") {
      walks.push_back(Walk{fields[1], {}});
      continue;
    }
    if (fields.size() != 3) Fail(path, number, "expected ACTION, ARGUMENT and TEXT, separated by tabs");
    if (walks.empty()) Fail(path, number, "an action before the first walk");
    if (!Known(fields[0])) Fail(path, number, "unknown action \"" + fields[0] + "\"");
    walks.back().actions.push_back(
        Action{fields[0], Unescaped(fields[1], path, number), Unescaped(fields[2], path, number), number});
  }
  if (walks.empty()) throw std::runtime_error(path + ": no walk");
  return walks;
}

std::string DefaultPath() { return BUKVOSDVIG_HISTORY_WALKS; }

}  // namespace walks
