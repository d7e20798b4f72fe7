// RemoteClientWorker - the receive thread of one outgoing session: decodes screen frames and
// hands every reply of the remote machine to the GUI thread as a queued signal.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QThread>

#include "components/crypto_protocol.h"

class RemoteClientWorker : public QThread
{
    Q_OBJECT
public:
    explicit RemoteClientWorker(crypto_protocol::ChannelPtr channel, QObject *parent = nullptr);
    ~RemoteClientWorker() override;

    /// Ends the session from the operator's side: sends the closing notice and closes the channel.
    void stop_session();

signals:
    void frame_ready(const QImage &image, int orig_w, int orig_h, double fps);
    void sys_info_ready(const QJsonObject &info);
    void chat_received(const QString &sender, const QString &text, const QString &time);
    void file_resp_ready(const QJsonObject &resp);
    void cmd_resp_ready(const QJsonObject &resp);
    void unattended_resp_ready(const QJsonObject &resp);
    void clipboard_received(const QString &text);
    void disconnected(const QString &reason);

protected:
    void run() override;

private:
    crypto_protocol::ChannelPtr m_channel;
};
