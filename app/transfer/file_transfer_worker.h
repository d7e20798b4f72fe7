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

signals:
    void result_ready(const QJsonObject &result);

protected:
    void run() override;

private:
    std::shared_ptr<file_transfer::AcknowledgedTransfer> m_transfer;
};
