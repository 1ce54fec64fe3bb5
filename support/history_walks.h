// The walks of tests/history_walks.txt: what a user does to the text area and
// the text it then holds, read for every test that plays them (the shared
// history's own and each window's).
#pragma once

#include "support/utf8.h"

#include <string>
#include <vector>

namespace walks {

struct Action {
  std::string action;    // type, paste, pause, key, step, encode, decode, area, undo, redo
  std::string argument;  // UTF-8, "\n" and "\\" already read as a line break and a backslash
  std::string text;      // the area's whole text after the action, UTF-8, line breaks as LF
  int line = 0;          // in the file, for a failure to name
};

struct Walk {
  std::string name;
  std::vector<Action> actions;
};

// Every walk of the file at `path`; throws std::runtime_error naming the line
// of anything it cannot read, so that a broken table fails every player.
std::vector<Walk> Read(const std::string& path);

// The walks' file in this source tree.
std::string DefaultPath();

}  // namespace walks
