// FileTransferWorker - runs one file transfer on its own thread and reports its outcome. While
// it exists, the session's receive thread hands the transfer its replies and chunks.
#pragma once

#include <memory>

#include <QJsonObject>
#include <QThread>

#include "app/session/transfer_router.h"
#include "components/file_transfer.h"

class FileTransferWorker : public QThread
{
    Q_OBJECT
public:
    /// Registers the transfer with the session's router before anything is sent for it.
    FileTransferWorker(std::shared_ptr<file_transfer::AcknowledgedTransfer> transfer,
        TransferRouter &router, QObject *parent = nullptr);

    const std::shared_ptr<file_transfer::AcknowledgedTransfer> &transfer() const
    {
        return m_transfer;
    }

signals:
    /// Once per run, from the transfer thread: {"op", "ok", "path"} or {"op", "ok", "error"}.
    void result_ready(const QJsonObject &result);

protected:
    void run() override;

private:
    std::shared_ptr<file_transfer::AcknowledgedTransfer> m_transfer;
    TransferRouter::Registration m_route;
};
