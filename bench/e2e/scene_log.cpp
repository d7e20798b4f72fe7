#include "bench/e2e/scene_log.h"

#include <cstring>

#include <QtEndian>

SceneLog::SceneLog(const QString &path)
    : m_file(path)
{
    // Unbuffered: the scene keeps appending, and each call reads what has come since.
    m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

std::optional<double> SceneLog::visible_at(int counter)
{
    // Records are '<Id': a little-endian uint32 frame number and a double.
    while (m_file.size() - m_file.pos() >= 12) {
        const QByteArray rec = m_file.read(12);
        if (rec.size() < 12)
            break;
        double t = 0;
        const quint64 bits = qFromLittleEndian<quint64>(rec.constData() + 4);
        std::memcpy(&t, &bits, sizeof t);
        m_visible[int(qFromLittleEndian<quint32>(rec.constData()) % 4096)] = t;
    }
    const auto it = m_visible.find(counter);
    if (it == m_visible.end())
        return std::nullopt;
    return it->second;
}
