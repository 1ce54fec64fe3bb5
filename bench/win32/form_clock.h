// What the Win32 window's benchmarks time by: the window's message queue run
// until it is idle, and a clock in milliseconds.
#pragma once

// Runs every message waiting for the window, as its loop would, and paints it.
void Settle();

// The performance counter in milliseconds.
double NowMs();
