// FileTransferPage - page 3: this machine's folder beside a folder of the remote machine of one
// open session, the choice of that session, and one upload or download per session on a
// transfer thread of its own. GUI thread only; replies of the sessions arrive queued from
// their receive threads.
#pragma once

#include <optional>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/shell/shell_page.h"
#include "app/transfer/file_transfer_ui.h"
#include "app/transfer/path_rules.h"
#include "components/file_transfer.h"

class AppHub;
class FileTransferWorker;
class QFrame;
class QTableWidget;

class FileTransferPage : public QWidget, public ShellPage
{
    Q_OBJECT
public:
    FileTransferPage(AppHub &hub, QWidget *parent = nullptr);
    /// Cancels every transfer still running and waits for its thread.
    ~FileTransferPage() override;

    const FileTransferUi &ui() const { return m_ui; }
    QString current_local_dir() const { return m_current_local_dir; }
    /// The remote folder shown for the chosen session; empty before its first listing.
    QString current_remote_dir() const;
    /// The session whose transfer runs, or null.
    FileTransferWorker *running_transfer(RemoteSessionWidget *session) const;

    // ShellPage
    QWidget *page_widget() override { return this; }
    QVector<QBoxLayout *> responsive_rows() const override { return {m_ui.file_panes_layout}; }
    void first_fill() override { _refresh_local_files(m_current_local_dir); }
    void on_session_added(RemoteSessionWidget *panel) override;
    void before_session_removed(RemoteSessionWidget *panel) override;
    void on_sessions_changed() override { _refresh_file_session_combo(); }

    // Session choice
    void _refresh_file_session_combo();
    RemoteSessionWidget *_active_file_session() const;
    void _on_file_session_changed();
    void _switch_to_file_transfer_for_session(RemoteSessionWidget *session_widget);
    void _refresh_both_file_panes();

    // Local pane
    void _refresh_local_files(const QString &path_str = QString());
    void _local_dir_up();
    void _on_local_file_dblclick(int row, int col);

    // Remote pane
    void _request_remote_dir_list(const std::optional<QString> &path = std::nullopt);
    void _remote_dir_up();
    void _on_remote_file_dblclick(int row, int col);
    void _mkdir_remote();
    void _on_remote_file_response(const QJsonObject &resp, RemoteSessionWidget *session);

    // Transfers
    void _upload_selected_local_file();
    void _download_selected_remote_file();
    void _start_file_transfer(RemoteSessionWidget *session,
        std::shared_ptr<file_transfer::AcknowledgedTransfer> transfer);
    void _cancel_file_transfer(RemoteSessionWidget *session);

private:
    /// What the page keeps of each open session: its remote folder and that folder's rules.
    struct RemoteState
    {
        QString dir;
        PathRules::Style style = PathRules::Style::Posix;
    };

    void _build_tab_file_transfer();
    QFrame *_build_session_bar();
    QFrame *_build_local_card();
    QFrame *_build_remote_card();
    static QTableWidget *_make_file_table();
    bool _has_file_rights(const RemoteSessionWidget *session) const;
    bool _is_open(const RemoteSessionWidget *session) const;
    void _show_remote_listing(RemoteSessionWidget *session, const QJsonObject &resp);
    void _send_file_request(RemoteSessionWidget *session, const QString &op, const QString &path);
    /// The entry a table row carries; empty for a row without one.
    static QJsonObject _row_entry(const QTableWidget *table, int row);
    /// The path of the folder a row shows (empty when its entry has none); none for a file.
    static std::optional<QString> _folder_in_row(const QTableWidget *table, int row);
    std::optional<QJsonObject> _selected_file(
        const QTableWidget *table, const QString &none_text, const QString &not_file_text);
    void _on_transfer_completed(const QPointer<RemoteSessionWidget> &session,
        const crypto_protocol::ChannelPtr &channel, const QJsonObject &result);
    void _forget_worker(FileTransferWorker *worker);
    void _show_box(QMessageBox::Icon icon, const QString &title, const QString &text);

    AppHub &m_hub;
    FileTransferUi m_ui;
    QString m_current_local_dir;
    QHash<RemoteSessionWidget *, RemoteState> m_remote;
    /// The session whose folder the remote table shows, or null.
    RemoteSessionWidget *m_shown_session = nullptr;
    /// The running transfer of each session; a session's entry goes when the session closes,
    /// so a new panel at a reused address never finds it.
    QHash<RemoteSessionWidget *, FileTransferWorker *> m_file_transfers;
    /// Every transfer thread not yet finished, also those of closed sessions.
    QList<FileTransferWorker *> m_workers;
};
