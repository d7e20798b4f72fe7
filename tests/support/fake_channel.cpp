#include "tests/support/fake_channel.h"

#include <QJsonDocument>
#include <QMutexLocker>

using crypto_protocol::Packet;
using crypto_protocol::SecurityError;

void FakeChannel::push(int type, const QByteArray &payload)
{
    QMutexLocker lock(&m_mutex);
    m_incoming.push_back({{type, payload}, false, {}});
    m_arrived.wakeAll();
}

void FakeChannel::push_json(int type, const QJsonObject &record)
{
    push(type, QJsonDocument(record).toJson(QJsonDocument::Compact));
}

void FakeChannel::push_failure(const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_incoming.push_back({{}, true, message});
    m_arrived.wakeAll();
}

void FakeChannel::fail_sends(const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_send_failure = message;
}

Packet FakeChannel::recv_packet()
{
    QMutexLocker lock(&m_mutex);
    m_receiver_waiting = true;
    while (!m_closed && m_incoming.empty())
        m_arrived.wait(&m_mutex);
    m_receiver_waiting = false;
    if (m_closed)
        throw SecurityError(QStringLiteral("Kanal kapalı."));
    const Incoming next = m_incoming.front();
    m_incoming.pop_front();
    if (next.failure)
        throw SecurityError(next.failure_text);
    return next.packet;
}

void FakeChannel::_record_send(Sent sent)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed)
        throw SecurityError(QStringLiteral("Kanal kapalı."));
    if (!m_send_failure.isEmpty())
        throw SecurityError(m_send_failure);
    sent.thread = QThread::currentThread();
    m_sent.append(sent);
}

void FakeChannel::send_json(int type, const QJsonObject &record)
{
    _record_send({type, true, record, {}, nullptr});
}

void FakeChannel::send_packet(int type, const QByteArray &payload)
{
    _record_send({type, false, {}, payload, nullptr});
}

void FakeChannel::close() noexcept
{
    _record_close({false, 0, {}, QThread::currentThread()});
}

void FakeChannel::close(int notify_type, const QJsonObject &notify) noexcept
{
    _record_close({true, notify_type, notify, QThread::currentThread()});
}

void FakeChannel::_record_close(const Close &close)
{
    QMutexLocker lock(&m_mutex);
    m_closes.append(close);
    m_closed = true;
    m_arrived.wakeAll();
}

bool FakeChannel::closed() const
{
    QMutexLocker lock(&m_mutex);
    return m_closed;
}

QString FakeChannel::peer_name() const
{
    QMutexLocker lock(&m_mutex);
    return m_peer_name;
}

void FakeChannel::set_peer_name(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_peer_name = name;
}

QString FakeChannel::peer_device_id() const
{
    QMutexLocker lock(&m_mutex);
    return m_peer_device_id;
}

void FakeChannel::set_peer_device_id(const QString &id)
{
    QMutexLocker lock(&m_mutex);
    m_peer_device_id = id;
}

QString FakeChannel::peer_fingerprint() const
{
    return QStringLiteral("fake-fingerprint");
}

QString FakeChannel::session_mode() const
{
    QMutexLocker lock(&m_mutex);
    return m_session_mode;
}

void FakeChannel::set_session_mode(const QString &mode)
{
    QMutexLocker lock(&m_mutex);
    m_session_mode = mode;
}

QVector<FakeChannel::Sent> FakeChannel::sent() const
{
    QMutexLocker lock(&m_mutex);
    return m_sent;
}

QVector<FakeChannel::Sent> FakeChannel::sent_of_type(int type) const
{
    QVector<Sent> out;
    for (const Sent &s : sent()) {
        if (s.type == type)
            out.append(s);
    }
    return out;
}

void FakeChannel::clear_sent()
{
    QMutexLocker lock(&m_mutex);
    m_sent.clear();
}

QVector<FakeChannel::Close> FakeChannel::closes() const
{
    QMutexLocker lock(&m_mutex);
    return m_closes;
}

QVector<QJsonObject> FakeChannel::notices_of_type(int type) const
{
    QVector<QJsonObject> out;
    for (const Close &c : closes()) {
        if (c.with_notice && c.notify_type == type)
            out.append(c.notify);
    }
    return out;
}

bool FakeChannel::receiver_waiting() const
{
    QMutexLocker lock(&m_mutex);
    return m_receiver_waiting;
}

int FakeChannel::pending() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_incoming.size());
}
