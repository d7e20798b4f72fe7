// DirectoryPage - page 1, the device and customer directory: saved machines by group with their
// online state, the machines heard on the local network, and the actions on them (add, edit,
// connect, delete, export). It also fills the connection centre's quick-access row, saves the
// target typed there and takes over the names that peers confirm. It connects through the
// hub's launcher. GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QPair>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include "app/directory/contacts_tree.h"
#include "app/directory/directory_ui.h"
#include "app/shell/shell_page.h"
#include "components/crypto_protocol.h"

class AppHub;
class QBoxLayout;
class ReachabilityProbe;
struct ContactEndpoint;

class DirectoryPage : public QWidget, public ShellPage
{
    Q_OBJECT
public:
    /// What tests replace; the application takes the defaults.
    struct Options
    {
        /// Makes the probe of the online column; a TcpReachabilityProbe when empty.
        std::function<ReachabilityProbe *(QObject *parent)> make_probe;
        /// Asks where to write the export; the save dialog when empty.
        std::function<QString()> ask_export_path;
    };

    DirectoryPage(AppHub &hub, QWidget *parent = nullptr);
    DirectoryPage(AppHub &hub, Options options, QWidget *parent);

    const DirectoryUi &ui() const { return m_ui; }
    /// The row the quick-access cards go into (the connection centre's); none: no cards.
    void set_quick_access_row(QBoxLayout *row) { m_quick_access_row = row; }

    /// Rebuilds the tree and the quick-access cards from the vault and the LAN; the online
    /// column fills in afterwards, as the probes answer.
    void _refresh_contacts_tree();
    /// The editor: a record edits it, no value adds a machine.
    void _show_add_contact_dialog(
        const std::optional<crypto_protocol::OrderedRecord> &existing = std::nullopt);
    void _rename_selected_contact();
    void _delete_selected_contact();
    void _connect_selected_contact();
    void _quick_save_target_to_list(const QString &typed_target);
    void _on_peer_renamed_or_updated(const QString &peer_device_id, const QString &new_name);
    /// Asks for a path and writes the directory backup there.
    void r17_export_user_data();
    /// Writes the backup to path; true when it was written.
    bool export_to(const QString &path);
    /// True while saved machines of the last refresh wait for their probe.
    bool probing() const { return !m_pending.isEmpty(); }

    // ShellPage
    QWidget *page_widget() override { return this; }
    void first_fill() override;
    void on_session_added(RemoteSessionWidget *panel) override;

signals:
    /// Every saved machine of the refresh has its online state.
    void online_states_known();
    /// A quick-access card's "Hızlı Bağlan": the connection centre puts the target into its
    /// form and connects as its button does.
    void quick_connect_requested(const QString &target);

private:
    void _build_tab_contacts_list();
    void _wire();
    void _rebuild_quick_access();
    void _on_probe_answered(quint64 batch, int index, bool online);
    void _on_probe_finished(quint64 batch);
    void _show_answers();
    /// The record of the current row; no value for none or a heading.
    std::optional<crypto_protocol::OrderedRecord> _selected_record() const;
    void _forget_pin_of_last_record(const QString &id);
    void _place_device_id(ContactEndpoint &e) const;

    AppHub &m_hub;
    Options m_options;
    DirectoryUi m_ui;
    ReachabilityProbe *m_probe = nullptr;
    QBoxLayout *m_quick_access_row = nullptr;
    quint64 m_batch = 0;
    /// The rows of the current batch, by probe index; emptied as the batch ends.
    QVector<ContactsTree::Pending> m_pending;
    /// Answers of the current batch not shown yet: (probe index, online).
    QVector<QPair<int, bool>> m_answers;
    QTimer m_apply_answers;
};
