#include "tests/app/directory/directory_hub.h"

#include <QTimer>

void ScriptedProbe::probe(quint64 batch, const QVector<ProbeTarget> &targets)
{
    m_batch = batch;
    m_targets = targets;
    for (const ProbeTarget &t : targets)
        asked << t.host + QLatin1Char(':') + QString::number(t.port);
    if (!hold)
        QTimer::singleShot(0, this, &ScriptedProbe::release);
}

void ScriptedProbe::release()
{
    for (int i = 0; i < m_targets.size(); ++i) {
        const ProbeTarget &t = m_targets.at(i);
        emit answered(
            m_batch, i, online.value(t.host + QLatin1Char(':') + QString::number(t.port)));
    }
    emit finished(m_batch);
}

DirectoryHub::DirectoryHub()
    : row(new QHBoxLayout(&row_owner))
{
}

crypto_protocol::OrderedRecord DirectoryHub::record(const QString &id, const QString &name,
    const QString &host, const QJsonValue &port, const QString &group)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("host"), host}, {QStringLiteral("port"), port},
        {QStringLiteral("password"), QString()}, {QStringLiteral("group"), group},
        {QStringLiteral("os"), QStringLiteral("Windows 10/11")},
        {QStringLiteral("notes"), QStringLiteral("not")}};
}
