// What the Win32 window's benchmarks share: the window's message queue run
// until it is idle, a clock in milliseconds, and the text they time.
#pragma once

#include <cstddef>
#include <string>

// Runs every message waiting for the window, as its loop would, and paints it.
void Settle();

// The performance counter in milliseconds.
double NowMs();

// The sample text of `units` code units with CR LF line breaks, as the text area holds it.
std::wstring AreaText(std::size_t units);
