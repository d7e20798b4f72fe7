#include "tests/e2e/probe_log.h"

#include <thread>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

ProbeLog::ProbeLog(const QString &path)
    : m_path(path)
{
    refresh();
}

void ProbeLog::refresh()
{
    m_clicks.clear();
    m_text.clear();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        const QJsonArray click = o.value(QLatin1String("click")).toArray();
        if (click.size() == 2)
            m_clicks.append(QPoint(click[0].toInt(), click[1].toInt()));
        m_text += o.value(QLatin1String("text")).toString();
    }
}

bool ProbeLog::wait_until(std::chrono::milliseconds timeout, const std::function<bool()> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        refresh();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
