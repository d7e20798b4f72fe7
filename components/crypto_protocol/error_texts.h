// The Turkish texts of this component's errors, kept in one place so that client, host and
// stores report the same failure the same way.
#pragma once

#include <QString>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

/// The standard text for a reason.
QString reason_text(ErrorReason reason);
/// An error with the reason's standard text.
SecurityError security_error(ErrorReason reason);

SecurityError protocol_error();
SecurityError tampered_frame_error();
SecurityError oversized_frame_error();
SecurityError channel_closed_error();
SecurityError bad_signature_error();
SecurityError bad_host_confirmation_error();
SecurityError approval_timeout_error();
SecurityError storage_error(const QString &path);

} // namespace crypto_protocol
