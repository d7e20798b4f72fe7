// ScreenCounterReader - reads the scene's frame counter off this machine's X screen (DISPLAY):
// polls the small strip where the counter is shown and notes each new value the moment it
// appears, with its latency from the scene's log. Prints one JSON line.
#pragma once

#include <QStringList>

class ScreenCounterReader
{
public:
    /// Arguments: --log PATH --x0 X --y0 Y (device pixels of the counter's top left) --scale S
    /// (device pixels a remote pixel takes) --seconds N.
    static int run(const QStringList &args);
};
