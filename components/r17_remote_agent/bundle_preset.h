// The preset an agent package carries: checking a build request and turning it into the
// preset file's object.
#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "components/r17_remote_agent.h"

namespace r17_remote_agent {

/// Why the request cannot make a package, in Turkish; std::nullopt when it can.
std::optional<QString> bundle_request_problem(const AgentBundleRequest &request);
/// Whether a relay host would make the far machine call itself (a loopback or any-address,
/// or "localhost").
bool names_this_machine(const QString &host);
/// The preset file's object for a checked request: never the password, only its verifier.
QJsonObject bundle_preset(const AgentBundleRequest &request);

} // namespace r17_remote_agent
