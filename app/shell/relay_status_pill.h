// RelayStatusPill - shows in the sidebar whether this machine is registered at the relay.
#pragma once

#include <QString>

class QLabel;

class RelayStatusPill
{
public:
    /// status: "registered", "rejected", "unreachable"; anything else means still connecting.
    static void apply(QLabel *pill, const QString &status, const QString &detail = QString());
};
