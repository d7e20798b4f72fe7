// host_display - programs run on the host machine's display as its user would run them there:
// xdotool for keys, clicks and windows, xclip for the clipboard. Every call is bounded.
#pragma once

#include <optional>

#include <QRect>
#include <QString>
#include <QStringList>

namespace host_display {

/// What xdotool printed, or no value when it failed or took longer than five seconds.
std::optional<QString> xdotool(const QStringList &args);
/// The first window whose name matches the pattern, or no value.
std::optional<QString> find_window(const QString &name_pattern);
/// Where that window is on the host's screen, in device pixels.
std::optional<QRect> window_geometry(const QString &window);
/// The clipboard's text, as a program there would paste it.
QString clipboard();
/// Copies the text there; xclip serves it from a child of its own until another program takes
/// the clipboard or the host's display ends with the run.
void set_clipboard(const QString &text);

} // namespace host_display
