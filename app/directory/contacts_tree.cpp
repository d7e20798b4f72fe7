#include "app/directory/contacts_tree.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>

#include "app/directory/contact_endpoint.h"
#include "app/directory/directory_log.h"
#include "components/crypto_protocol.h"

using crypto_protocol::OrderedRecord;
using network_engine::LanPeer;

namespace {

QString fallback_group()
{
    return QStringLiteral("Müşteriler");
}

QTreeWidgetItem *add_heading(QTreeWidget *tree, const QString &title)
{
    auto *node = new QTreeWidgetItem(tree, QStringList{title});
    node->setExpanded(true);
    return node;
}

/// Discovery records by normalised ID, in first-heard order; a later record of the same ID
/// replaces the earlier one in its place.
QVector<LanPeer> unique_peers(const QVector<LanPeer> &peers)
{
    QVector<LanPeer> out;
    QHash<QString, int> at;
    for (LanPeer p : peers) {
        p.id = crypto_protocol::normalize_device_id(p.id);
        if (p.id.isEmpty()) {
            qCWarning(lc_directory, "a LAN announcement without a device ID was left out");
            continue;
        }
        const auto it = at.constFind(p.id);
        if (it != at.constEnd()) {
            out[*it] = p;
        } else {
            at.insert(p.id, out.size());
            out.append(p);
        }
    }
    return out;
}

class TreeFiller
{
public:
    TreeFiller(QTreeWidget *tree, const ContactsTree::Sources &s)
        : m_tree(tree)
        , m_s(s)
    {
    }

    QVector<ContactsTree::Pending> run()
    {
        m_tree->clear();
        for (const QString &g : m_s.vault->groups())
            m_groups.insert(g, add_heading(m_tree, QStringLiteral("▸ ") + g));
        m_lan = add_heading(m_tree, QStringLiteral("▸ Yerel Ağda (LAN) Otomatik Bulunan Cihazlar"));
        const QVector<LanPeer> peers = unique_peers(m_s.peers);
        for (const LanPeer &p : peers)
            m_on_lan.insert(p.id);
        int index = 0;
        for (const OrderedRecord &r : m_s.vault->contacts())
            add_saved(r, index++);
        for (const LanPeer &p : peers)
            add_peer(p);
        return m_pending;
    }

private:
    QTreeWidgetItem *group_node(const OrderedRecord &r, int index)
    {
        QString group = r.text(QStringLiteral("group"));
        if (group.isEmpty())
            group = fallback_group();
        if (QTreeWidgetItem *node = m_groups.value(group))
            return node;
        if (r.contains(QStringLiteral("group")))
            qCWarning(lc_directory, "saved machine %d names an unknown group; shown under %s",
                index, qUtf8Printable(fallback_group()));
        QTreeWidgetItem *node = m_groups.value(fallback_group());
        if (!node) {
            // A vault without the fallback group still shows every machine, above the LAN node.
            node = new QTreeWidgetItem(QStringList{QStringLiteral("▸ ") + fallback_group()});
            m_tree->insertTopLevelItem(m_tree->indexOfTopLevelItem(m_lan), node);
            node->setExpanded(true);
            m_groups.insert(fallback_group(), node);
        }
        return node;
    }

    /// Online and offline without a probe where the answer is known or no probe can tell;
    /// the pending text for the rest.
    QString status_of(const ContactEndpoint &e, int index) const
    {
        if (m_on_lan.contains(e.id) || (!e.id.isEmpty() && e.id == m_s.own_id))
            return ContactsTree::online_text();
        if (!e.port || e.host.isEmpty()) {
            if (!e.by_id())
                qCWarning(lc_directory, "saved machine %d has no usable host and port", index);
            return ContactsTree::offline_text();
        }
        // This machine's own server would answer in the other machine's place.
        if (e.by_id() && e.is_own_endpoint(m_s.bound_port))
            return ContactsTree::offline_text();
        return ContactsTree::pending_text();
    }

    void add_saved(const OrderedRecord &r, int index)
    {
        const ContactEndpoint e = ContactEndpoint::of(r, m_s.bound_port);
        const QString status = status_of(e, index);
        const QString name =
            r.contains(QStringLiteral("name")) ? r.text(QStringLiteral("name")) : e.id;
        const QString os = r.contains(QStringLiteral("os")) ? r.text(QStringLiteral("os"))
                                                            : QStringLiteral("Linux/Win");
        auto *item = new QTreeWidgetItem(group_node(r, index),
            QStringList{QStringLiteral("★ ") + name, status,
                crypto_protocol::format_device_id(e.id),
                e.host.isEmpty() ? ContactEndpoint::no_address_text()
                                 : e.host + QLatin1Char(':') + e.port_text,
                os, r.text(QStringLiteral("notes"))});
        item->setData(0, Qt::UserRole, QVariant::fromValue(r));
        if (status == ContactsTree::pending_text())
            m_pending.append({item, {e.host, *e.port}});
    }

    void add_peer(const LanPeer &p)
    {
        const QString name = m_s.vault->get_custom_name(p.id, p.name.isEmpty() ? p.id : p.name);
        const QString port = p.port > 0 ? QString::number(p.port) : QString();
        auto *item = new QTreeWidgetItem(m_lan,
            QStringList{QStringLiteral("◆ ") + name, QStringLiteral("● Çevrimiçi (LAN)"),
                crypto_protocol::format_device_id(p.id), p.host + QLatin1Char(':') + port,
                p.os.isEmpty() ? QStringLiteral("Linux") : p.os,
                QStringLiteral("Kurum: ")
                    + (p.organization.isEmpty() ? QStringLiteral("-") : p.organization)
                    + QStringLiteral(" | Bağlanırken karşı makine parolası sorulur")});
        const OrderedRecord lan{{QStringLiteral("id"), p.id}, {QStringLiteral("name"), name},
            {QStringLiteral("host"), p.host.isEmpty() ? QStringLiteral("127.0.0.1") : p.host},
            {QStringLiteral("port"), p.port > 0 ? p.port : m_s.bound_port},
            {QStringLiteral("password"), QString()}};
        item->setData(0, Qt::UserRole, QVariant::fromValue(lan));
    }

    QTreeWidget *m_tree;
    const ContactsTree::Sources &m_s;
    QHash<QString, QTreeWidgetItem *> m_groups;
    QTreeWidgetItem *m_lan = nullptr;
    QSet<QString> m_on_lan;
    QVector<ContactsTree::Pending> m_pending;
};

} // namespace

QString ContactsTree::pending_text()
{
    return QStringLiteral("… Denetleniyor");
}

QString ContactsTree::online_text()
{
    return QStringLiteral("● Çevrimiçi");
}

QString ContactsTree::offline_text()
{
    return QStringLiteral("○ Çevrimdışı");
}

QVector<ContactsTree::Pending> ContactsTree::fill(QTreeWidget *tree, const Sources &sources)
{
    return TreeFiller(tree, sources).run();
}
