#include "tests/app/panel/doubles/recording_channel.h"

#include <QJsonDocument>

RecordingChannel::RecordingChannel(
    const QString &peer_name, const QString &peer_device_id, const QString &session_mode)
    : m_peer_name(peer_name)
    , m_peer_device_id(peer_device_id)
    , m_session_mode(session_mode)
{
}

crypto_protocol::Packet RecordingChannel::recv_packet()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] {
        return m_closed || m_broken || !m_incoming.empty();
    });
    if (!m_incoming.empty()) {
        crypto_protocol::Packet packet = m_incoming.front();
        m_incoming.pop_front();
        return packet;
    }
    if (m_closed)
        throw crypto_protocol::SecurityError(QStringLiteral("Kanal kapatıldı."));
    throw crypto_protocol::SecurityError(*m_broken);
}

void RecordingChannel::send_json(int type, const QJsonObject &record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        throw crypto_protocol::SecurityError(QStringLiteral("Kanal kapalı."));
    if (!m_send_error.isEmpty())
        throw crypto_protocol::SecurityError(m_send_error);
    m_sent.append({type, record});
}

void RecordingChannel::send_packet(int type, const QByteArray &payload)
{
    send_json(type, QJsonDocument::fromJson(payload).object());
}

void RecordingChannel::close() noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_cv.notify_all();
}

void RecordingChannel::close(int notify_type, const QJsonObject &notify) noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_closed && m_send_error.isEmpty())
            m_sent.append({notify_type, notify});
    }
    close();
}

bool RecordingChannel::closed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

QString RecordingChannel::peer_name() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peer_name;
}

void RecordingChannel::set_peer_name(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peer_name = name;
}

void RecordingChannel::fail_sends(const QString &error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_send_error = error;
}

void RecordingChannel::push_incoming(int type, const QJsonObject &record)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.push_back({type, QJsonDocument(record).toJson(QJsonDocument::Compact)});
    }
    m_cv.notify_all();
}

void RecordingChannel::break_connection(const QString &error)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_broken = error;
    }
    m_cv.notify_all();
}

QVector<SentMessage> RecordingChannel::sent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

QVector<SentMessage> RecordingChannel::sent_of_type(int type) const
{
    QVector<SentMessage> out;
    for (const SentMessage &m : sent()) {
        if (m.type == type)
            out.append(m);
    }
    return out;
}

void RecordingChannel::clear_sent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.clear();
}
