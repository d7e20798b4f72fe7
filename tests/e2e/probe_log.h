// ProbeLog - reads what the input probe on the host's display saw: clicks and typed text.
#pragma once

#include <chrono>
#include <functional>

#include <QPoint>
#include <QString>
#include <QVector>

class ProbeLog
{
public:
    explicit ProbeLog(const QString &path);

    /// Reads the log again.
    void refresh();
    const QVector<QPoint> &clicks() const { return m_clicks; }
    /// Every typed character, in order.
    const QString &text() const { return m_text; }
    /// Refreshes until done() holds or the time-out passes; returns done().
    bool wait_until(std::chrono::milliseconds timeout, const std::function<bool()> &done);

private:
    QString m_path;
    QVector<QPoint> m_clicks;
    QString m_text;
};
