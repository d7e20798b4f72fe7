// SecondsClock - a reading of a monotonic clock in seconds. Rate windows and move thinning use
// it instead of the wall clock, which can step back (NTP, a manual change) and would then hold
// every mouse move back or never close a rate window. Tests pass a scripted one.
#pragma once

#include <functional>

using SecondsClock = std::function<double()>;

/// Seconds on the system's steady clock (since boot on Linux, so far from zero).
double steady_seconds();
