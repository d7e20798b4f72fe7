// The package card's form turned into a build request, and a built package into the summary
// the card shows. Kept apart from the widgets so the text rules can be read on their own.
#pragma once

#include <stdexcept>

#include <QString>

#include "components/r17_remote_agent.h"

namespace package_form {

/// Organisation name used when the field is empty.
inline constexpr char DEFAULT_PACKAGE_ORGANIZATION[] = "Quorvel Müşterileri";

/// A port field that holds no decimal integer; ends the handler before anything is built.
class PortTextError : public std::invalid_argument
{
public:
    explicit PortTextError(const QString &text);
};

/// The trimmed relay text split at its last ":" into host and port; default_port when the
/// text has no port, host "127.0.0.1" when the text is empty. Throws PortTextError.
std::pair<QString, int> split_relay(const QString &relay_raw, int default_port);
/// The trimmed text as a decimal integer; fallback when it is empty. Throws PortTextError.
int port_or(const QString &text, int fallback);
/// The card's text after a successful build.
QString summary(const r17_remote_agent::AgentBundleResult &res, bool key_lock);

} // namespace package_form
