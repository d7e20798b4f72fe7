// SceneLog - the scene program's log: frame counter (mod 4096) to the CLOCK_MONOTONIC time the
// frame became visible on the host's screen.
#pragma once

#include <map>
#include <optional>

#include <QFile>
#include <QString>

class SceneLog
{
public:
    explicit SceneLog(const QString &path);
    /// When the frame with this counter was visible; reads what the scene has appended since.
    std::optional<double> visible_at(int counter);

private:
    QFile m_file;
    std::map<int, double> m_visible;
};
