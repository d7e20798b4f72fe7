// Uploads and downloads of page 3: at most one per session, each on a transfer thread of its
// own; the result comes back queued to the GUI thread.
#include <QTableWidget>

#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"
#include "app/shell/app_hub.h"
#include "app/transfer/file_transfer_page.h"
#include "app/transfer/file_transfer_worker.h"

namespace {

constexpr unsigned long CANCEL_WAIT_MS = 2000;

} // namespace

FileTransferPage::~FileTransferPage()
{
    // A real close of the window: no transfer thread may outlive the page, and deleting a
    // running QThread would end the process. Each one was cancelled when its session closed;
    // the cancel here covers any that is still going.
    for (FileTransferWorker *worker : qAsConst(m_workers)) {
        worker->transfer()->cancel();
        worker->wait();
        delete worker;
    }
}

FileTransferWorker *FileTransferPage::running_transfer(RemoteSessionWidget *session) const
{
    return m_file_transfers.value(session);
}

void FileTransferPage::_show_box(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // Paths and error texts come from the far side: plain text, never markup.
    QMessageBox box(icon, title, text, QMessageBox::Ok, m_hub.dialog_parent());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QJsonObject> FileTransferPage::_selected_file(
    const QTableWidget *table, const QString &none_text, const QString &not_file_text)
{
    const int row = table->currentRow();
    if (row < 0) {
        _show_box(QMessageBox::Information, QStringLiteral("Dosya Seçin"), none_text);
        return std::nullopt;
    }
    const QJsonObject entry = _row_entry(table, row);
    if (entry.isEmpty() || entry.value(QStringLiteral("is_dir")).toBool()) {
        _show_box(QMessageBox::Warning, QStringLiteral("Uyarı"), not_file_text);
        return std::nullopt;
    }
    return entry;
}

void FileTransferPage::_upload_selected_local_file()
{
    RemoteSessionWidget *session = _active_file_session();
    if (!session) {
        _show_box(QMessageBox::Warning, QStringLiteral("Bağlantı Yok"),
            QStringLiteral("Önce karşı bilgisayara uzak masaüstü bağlantısı kurun."));
        return;
    }
    const std::optional<QJsonObject> entry = _selected_file(m_ui.tbl_local_files,
        QStringLiteral("Lütfen sol tablodan karşıya gönderilecek bir dosya seçin."),
        QStringLiteral("Lütfen gönderilecek bir dosya seçin."));
    if (!entry)
        return;
    _start_file_transfer(session,
        std::make_shared<file_transfer::AcknowledgedUpload>(session->channel(),
            entry->value(QStringLiteral("path")).toString(), m_remote.value(session).dir));
}

void FileTransferPage::_download_selected_remote_file()
{
    RemoteSessionWidget *session = _active_file_session();
    if (!session) {
        _show_box(QMessageBox::Warning, QStringLiteral("Bağlantı Yok"),
            QStringLiteral("Önce karşı bilgisayara bağlantı kurun."));
        return;
    }
    const std::optional<QJsonObject> entry = _selected_file(m_ui.tbl_remote_files,
        QStringLiteral("Lütfen sağ tablodan indirilecek uzak dosyayı seçin."),
        QStringLiteral("Lütfen indirilecek bir dosya seçin."));
    if (!entry)
        return;
    _start_file_transfer(session,
        std::make_shared<file_transfer::AcknowledgedDownload>(session->channel(),
            entry->value(QStringLiteral("path")).toString(), m_current_local_dir,
            entry->value(QStringLiteral("name")).toString()));
}

void FileTransferPage::_start_file_transfer(
    RemoteSessionWidget *session, std::shared_ptr<file_transfer::AcknowledgedTransfer> transfer)
{
    if (m_file_transfers.contains(session)) {
        _show_box(QMessageBox::Information, QStringLiteral("Aktarım Sürüyor"),
            QStringLiteral("Bu bağlantıda bir dosya aktarımı zaten devam ediyor."));
        return;
    }
    auto *worker =
        new FileTransferWorker(std::move(transfer), session->worker()->transfer_router());
    // Listed before the thread starts, so that a second request and the replies see it at once.
    m_file_transfers.insert(session, worker);
    m_workers.append(worker);
    // The completion keeps the channel, not the panel: a panel closed meanwhile may be gone.
    const QPointer<RemoteSessionWidget> guard(session);
    const crypto_protocol::ChannelPtr channel = session->channel();
    // Both are emitted on the transfer thread and queued here, the result before finished.
    connect(worker, &FileTransferWorker::result_ready, this,
        [this, guard, channel](const QJsonObject &result) {
            _on_transfer_completed(guard, channel, result);
        });
    connect(worker, &QThread::finished, this, [this, worker] {
        _forget_worker(worker);
    });
    worker->start();
}

void FileTransferPage::_forget_worker(FileTransferWorker *worker)
{
    for (auto it = m_file_transfers.begin(); it != m_file_transfers.end();) {
        if (it.value() == worker)
            it = m_file_transfers.erase(it);
        else
            ++it;
    }
    m_workers.removeAll(worker);
    worker->deleteLater();
}

void FileTransferPage::_on_transfer_completed(const QPointer<RemoteSessionWidget> &session,
    const crypto_protocol::ChannelPtr &channel, const QJsonObject &result)
{
    // A closed session's result (every cancelled transfer among them) touches nothing.
    if (channel->closed() || !session || !_is_open(session))
        return;
    if (!result.value(QStringLiteral("ok")).toBool()) {
        const QString error = result.value(QStringLiteral("error")).toString();
        _show_box(QMessageBox::Warning, QStringLiteral("Dosya Aktarım Hatası"),
            error.isEmpty() ? QStringLiteral("Dosya aktarılamadı.") : error);
        return;
    }
    _refresh_local_files(m_current_local_dir);
    if (session == _active_file_session())
        _request_remote_dir_list();
    _show_box(QMessageBox::Information, QStringLiteral("Şifreli Dosya Aktarımı Başarılı"),
        QStringLiteral("Dosya SHA-256 doğrulamasıyla kaydedildi:\n")
            + result.value(QStringLiteral("path")).toString());
}

void FileTransferPage::_cancel_file_transfer(RemoteSessionWidget *session)
{
    FileTransferWorker *worker = m_file_transfers.value(session);
    if (!worker)
        return;
    worker->transfer()->cancel();
    // Bounded: a transfer that does not stop in time is left to end on its own; it holds its
    // own share of the channel, and its late result is dropped.
    worker->wait(CANCEL_WAIT_MS);
}
