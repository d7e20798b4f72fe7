// FakeChannel - a scripted session channel for tests: incoming messages are queued by the test,
// and every send and close is recorded with the thread it came from.
#pragma once

#include <deque>

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include "components/crypto_protocol.h"

class FakeChannel : public crypto_protocol::EncryptedSocketChannel
{
public:
    struct Sent
    {
        int type = 0;
        bool json = false;
        QJsonObject record; ///< for send_json
        QByteArray payload; ///< for send_packet
        QThread *thread = nullptr;
    };
    struct Close
    {
        bool with_notice = false;
        int notify_type = 0;
        QJsonObject notify;
        QThread *thread = nullptr;
    };

    /// Queues one incoming message for recv_packet.
    void push(int type, const QByteArray &payload = {});
    void push_json(int type, const QJsonObject &record);
    /// Queues a broken connection: recv_packet throws SecurityError with this text.
    void push_failure(const QString &message);
    /// Makes every later send throw SecurityError with this text.
    void fail_sends(const QString &message);

    /// Blocks until a scripted message arrives or close() runs; after close() it throws at once.
    crypto_protocol::Packet recv_packet() override;
    void send_json(int type, const QJsonObject &record) override;
    void send_packet(int type, const QByteArray &payload) override;
    void close() noexcept override;
    void close(int notify_type, const QJsonObject &notify) noexcept override;
    bool closed() const override;

    QString peer_name() const override;
    void set_peer_name(const QString &name) override;
    QString peer_device_id() const override;
    void set_peer_device_id(const QString &id);
    QString peer_fingerprint() const override;
    QString session_mode() const override;
    void set_session_mode(const QString &mode);

    QVector<Sent> sent() const;
    QVector<Sent> sent_of_type(int type) const;
    /// Forgets the sends recorded so far; closes are kept.
    void clear_sent();
    QVector<Close> closes() const;
    /// The notices of this type that close(type, notice) was asked to send, in order.
    QVector<QJsonObject> notices_of_type(int type) const;
    /// Number of scripted messages not read yet.
    int pending() const;
    /// Whether a recv_packet is blocked waiting, so that only close() can end it.
    bool receiver_waiting() const;

private:
    struct Incoming
    {
        crypto_protocol::Packet packet;
        bool failure = false;
        QString failure_text;
    };
    void _record_send(Sent sent);
    void _record_close(const Close &close);

    mutable QMutex m_mutex;
    QWaitCondition m_arrived;
    std::deque<Incoming> m_incoming;
    QVector<Sent> m_sent;
    QVector<Close> m_closes;
    bool m_closed = false;
    bool m_receiver_waiting = false;
    QString m_send_failure;
    QString m_peer_name = QStringLiteral("Uzak Makine");
    QString m_peer_device_id = QStringLiteral("123456789");
    QString m_session_mode = QStringLiteral("full");
};
