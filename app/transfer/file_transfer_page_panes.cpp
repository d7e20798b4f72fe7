// The two panes of page 3: this machine's folder, the chosen session's remote folder, and the
// routing of every file reply of the open sessions.
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTableWidget>

#include "app/panel/remote_session_widget.h"
#include "app/session/session_messages.h"
#include "app/transfer/directory_rows.h"
#include "app/transfer/file_transfer_page.h"
#include "components/crypto_protocol.h"
#include "components/os_bridge.h"

namespace msg = session_messages;

Q_LOGGING_CATEGORY(lc_transfer, "qv.transfer")

namespace {

bool is_transfer_op(const QString &op)
{
    return op == QLatin1String("upload") || op == QLatin1String("upload_chunk")
        || op == QLatin1String("download") || op == QLatin1String("download_chunk");
}

} // namespace

QJsonObject FileTransferPage::_row_entry(const QTableWidget *table, int row)
{
    const QTableWidgetItem *item = table->item(row, 0);
    return item ? item->data(Qt::UserRole).toJsonObject() : QJsonObject();
}

void FileTransferPage::_refresh_local_files(const QString &path_str)
{
    // Typed paths are used as typed, blanks included.
    const QString folder = path_str.isEmpty() ? m_current_local_dir : path_str;
    const os_bridge::DirectoryListing listing = os_bridge::list_directory_entries(folder);
    if (!listing.error.isEmpty()) {
        // An unreadable folder is not shown as an empty one: the pane keeps the folder it had
        // and says why the other could not be opened.
        m_ui.local_files_error->setText(listing.error);
        m_ui.local_files_error->show();
        m_ui.inp_local_path->setText(m_current_local_dir);
        return;
    }
    m_ui.local_files_error->hide();
    m_current_local_dir = listing.path.isEmpty() ? QDir::homePath() : listing.path;
    m_ui.inp_local_path->setText(m_current_local_dir);
    QVector<msg::FileEntry> entries;
    entries.reserve(listing.entries.size());
    for (const os_bridge::DirectoryEntry &e : listing.entries)
        entries.append({e.name, e.path, e.is_dir, e.size});
    DirectoryRows::fill(m_ui.tbl_local_files, entries);
}

void FileTransferPage::_local_dir_up()
{
    _refresh_local_files(QDir::toNativeSeparators(
        PathRules::parent(QDir::fromNativeSeparators(m_current_local_dir), PathRules::local())));
}

std::optional<QString> FileTransferPage::_folder_in_row(const QTableWidget *table, int row)
{
    const QJsonObject entry = _row_entry(table, row);
    if (!entry.value(QStringLiteral("is_dir")).toBool())
        return std::nullopt;
    return entry.value(QStringLiteral("path")).toString();
}

void FileTransferPage::_on_local_file_dblclick(int row, int col)
{
    Q_UNUSED(col)
    if (const std::optional<QString> folder = _folder_in_row(m_ui.tbl_local_files, row))
        _refresh_local_files(*folder);
}

void FileTransferPage::_send_file_request(
    RemoteSessionWidget *session, const QString &op, const QString &path)
{
    try {
        session->channel()->send_json(crypto_protocol::MSG_FILE_REQ, msg::file_request(op, path));
    } catch (const std::exception &e) {
        // A broken channel ends its session through the receive thread; the pane keeps what
        // it shows until then.
        qCWarning(lc_transfer, "file request not sent: %s", e.what());
    }
}

void FileTransferPage::_request_remote_dir_list(const std::optional<QString> &path)
{
    // A session without file rights is never sent a file request.
    RemoteSessionWidget *session = _active_file_session();
    if (!_has_file_rights(session))
        return;
    _send_file_request(session, QStringLiteral("list"), path ? *path : m_remote.value(session).dir);
}

void FileTransferPage::_remote_dir_up()
{
    RemoteSessionWidget *session = _active_file_session();
    const RemoteState state = m_remote.value(session);
    if (state.dir.isEmpty())
        return;
    _request_remote_dir_list(PathRules::parent(state.dir, state.style));
}

void FileTransferPage::_on_remote_file_dblclick(int row, int col)
{
    Q_UNUSED(col)
    if (const std::optional<QString> folder = _folder_in_row(m_ui.tbl_remote_files, row))
        _request_remote_dir_list(*folder);
}

void FileTransferPage::_mkdir_remote()
{
    RemoteSessionWidget *session = _active_file_session();
    if (!_has_file_rights(session))
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Yeni Klasör"),
        QStringLiteral("Karşı bilgisayarda oluşturulacak klasör adı:"), QLineEdit::Normal,
        QString(), &ok)
                             .trimmed();
    // The dialog ran an event loop: the session may have closed or lost the choice meanwhile.
    if (!ok || name.isEmpty() || session != _active_file_session())
        return;
    const RemoteState state = m_remote.value(session);
    const QString base = state.dir.isEmpty() ? QStringLiteral(".") : state.dir;
    _send_file_request(session, QStringLiteral("mkdir"), PathRules::join(base, name, state.style));
}

void FileTransferPage::_on_remote_file_response(
    const QJsonObject &resp, RemoteSessionWidget *session)
{
    // A running transfer's replies were taken by it on the receive thread; one of a transfer
    // that has ended finds nothing to do here.
    if (!_is_open(session))
        return;
    const QString op = resp.value(QStringLiteral("op")).toString();
    if (is_transfer_op(op) || session != _active_file_session() || !_has_file_rights(session))
        return;
    if (op == QLatin1String("list"))
        _show_remote_listing(session, resp);
    else if (op == QLatin1String("mkdir") || op == QLatin1String("delete"))
        _request_remote_dir_list();
}

void FileTransferPage::_show_remote_listing(RemoteSessionWidget *session, const QJsonObject &resp)
{
    const msg::FileResponse listing = msg::read_file_response(resp);
    if (!listing.ok)
        return;
    RemoteState &state = m_remote[session];
    state.dir = listing.path;
    // The far machine's own rules, read off the folder it says it listed.
    state.style = PathRules::style_of(listing.path);
    m_shown_session = session;
    m_ui.inp_remote_path->setText(state.dir);
    DirectoryRows::fill(m_ui.tbl_remote_files, listing.entries);
}
