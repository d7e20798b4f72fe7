#include "app/transfer/file_transfer_worker.h"

#include <exception>

namespace {

QJsonObject failure(const QString &operation, const QString &error)
{
    QJsonObject result;
    result.insert(QStringLiteral("op"), operation);
    result.insert(QStringLiteral("ok"), false);
    result.insert(QStringLiteral("error"), error);
    return result;
}

} // namespace

FileTransferWorker::FileTransferWorker(
    std::shared_ptr<file_transfer::AcknowledgedTransfer> transfer, TransferRouter &router,
    QObject *parent)
    : QThread(parent)
    , m_transfer(std::move(transfer))
{
    setObjectName(QStringLiteral("qv-transfer"));
    // The transfer takes only what carries its own id; the rest goes on to the file page.
    file_transfer::AcknowledgedTransfer *t = m_transfer.get();
    m_route = router.add({[t](const QJsonObject &reply) {
                              return t->accept_response(reply);
                          },
        [t](const QByteArray &chunk) {
            return t->accept_data(chunk);
        }});
}

void FileTransferWorker::run()
{
    // Transfer thread. Nothing may leave run(): an exception here would end the process.
    QJsonObject result;
    try {
        result = m_transfer->run();
    } catch (const std::exception &e) {
        result = failure(m_transfer->operation(), QString::fromUtf8(e.what()));
    } catch (...) {
        result = failure(m_transfer->operation(), QStringLiteral("Beklenmeyen aktarım hatası."));
    }
    emit result_ready(result);
}
