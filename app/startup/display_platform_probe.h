// DisplayPlatformProbe - before Qt exists, finds an X display that opens and selects it together
// with Qt's xcb platform plug-in.
#pragma once

#include <functional>

#include <QStringList>

class DisplayPlatformProbe
{
public:
    /// Tries to open one display by name; true when it opened (and was closed again).
    using OpenDisplay = std::function<bool(const QByteArray &name)>;

    /// The candidates in order: a non-empty DISPLAY first, then ":0", ":1", ":2" without repeats.
    static QStringList display_candidates(const QByteArray &display_env);

    /// Runs the probe with libX11 loaded at run time. Changes the environment only when a
    /// display opened: DISPLAY and QT_QPA_PLATFORM are written both or neither.
    static void _configure_display_platform();

    /// The probe with an injected opener; returns true when it wrote the environment.
    static bool configure_with(const OpenDisplay &open_display);

    /// Opens and closes a display through a run-time loaded libX11.so.6; false on any failure.
    static bool open_with_xlib(const QByteArray &name);
};
