// QuickAccessCards - what the directory puts into the connection centre's quick-access row: up
// to three saved machines (never this one) with a "Hızlı Bağlan" button each, or an empty state
// with an add button. The row itself belongs to the connection centre.
#pragma once

#include <functional>

#include <QString>
#include <QVector>

#include "components/crypto_protocol.h"

class QBoxLayout;

class QuickAccessCards
{
public:
    struct Actions
    {
        /// Connects to a card's target, as the connect form would with it typed in.
        std::function<void(const QString &target)> connect;
        /// Opens the editor for a new machine.
        std::function<void()> add_machine;
    };

    /// Empties row (its widgets are deleted later: a card's own click may be running) and
    /// fills it from the saved records.
    static void rebuild(QBoxLayout *row, const QVector<crypto_protocol::OrderedRecord> &contacts,
        const QString &own_id, int bound_port, const Actions &actions);
};
