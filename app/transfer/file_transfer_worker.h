// FileTransferWorker - runs one file transfer on its own thread and reports its outcome.
#pragma once

#include <memory>

#include <QJsonObject>
#include <QThread>

#include "components/file_transfer.h"

class FileTransferWorker : public QThread
{
    Q_OBJECT
public:
    explicit FileTransferWorker(
        std::shared_ptr<file_transfer::AcknowledgedTransfer> transfer, QObject *parent = nullptr);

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
};
