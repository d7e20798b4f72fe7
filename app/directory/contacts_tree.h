// ContactsTree - fills the directory tree: one node per group with its saved machines, then the
// machines heard on the local network. A record that cannot be shown as it is (an unknown
// group, an unusable port, no ID and no host) is shown as far as it goes and logged; it never
// stops the rest of the tree.
#pragma once

#include <QString>
#include <QVector>

#include "app/directory/reachability_probe.h"
#include "components/network_engine.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace crypto_protocol {
class EncryptedContactVault;
}

class ContactsTree
{
public:
    /// Column 1 of a saved machine whose probe has not answered yet.
    static QString pending_text();
    static QString online_text();
    static QString offline_text();

    /// A saved machine the tree could not decide about without probing.
    struct Pending
    {
        QTreeWidgetItem *item = nullptr;
        ProbeTarget target;
    };

    struct Sources
    {
        const crypto_protocol::EncryptedContactVault *vault = nullptr;
        QVector<network_engine::LanPeer> peers;
        QString own_id;
        int bound_port = 0;
    };

    /// Clears the tree and fills it again; returns the rows to probe, in tree order.
    static QVector<Pending> fill(QTreeWidget *tree, const Sources &sources);
};
