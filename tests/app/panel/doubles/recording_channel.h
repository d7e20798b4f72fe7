// RecordingChannel - TEST DOUBLE of the session channel: records every send, can be told to
// fail sends, and feeds scripted packets or a broken connection to the receiving thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include <QJsonObject>
#include <QString>
#include <QVector>

#include "components/crypto_protocol.h"

struct SentMessage
{
    int type = 0;
    QJsonObject record;
};

class RecordingChannel : public crypto_protocol::EncryptedSocketChannel
{
public:
    RecordingChannel(const QString &peer_name, const QString &peer_device_id,
        const QString &session_mode = QStringLiteral("full"));

    crypto_protocol::Packet recv_packet() override;
    void send_json(int type, const QJsonObject &record) override;
    void send_packet(int type, const QByteArray &payload) override;
    void close() noexcept override;
    void close(int notify_type, const QJsonObject &notify) noexcept override;
    bool closed() const override;

    QString peer_name() const override;
    void set_peer_name(const QString &name) override;
    QString peer_device_id() const override { return m_peer_device_id; }
    QString peer_fingerprint() const override { return QStringLiteral("fake-fingerprint"); }
    QString session_mode() const override { return m_session_mode; }

    /// Every send from now on throws SecurityError with this text (empty: sends succeed).
    void fail_sends(const QString &error);
    /// Hands a packet to the next recv_packet.
    void push_incoming(int type, const QJsonObject &record);
    /// Makes the next recv_packet throw, as a broken connection does.
    void break_connection(const QString &error);

    QVector<SentMessage> sent() const;
    QVector<SentMessage> sent_of_type(int type) const;
    void clear_sent();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<crypto_protocol::Packet> m_incoming;
    std::optional<QString> m_broken;
    QVector<SentMessage> m_sent;
    QString m_send_error;
    bool m_closed = false;
    QString m_peer_name;
    const QString m_peer_device_id;
    const QString m_session_mode;
};
