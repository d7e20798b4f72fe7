// file_transfer - acknowledged uploads and downloads over a session channel.
#pragma once

#include <QJsonObject>
#include <QString>

#include "components/crypto_protocol.h"

namespace file_transfer {

/// One transfer; run() executes on a transfer thread, accept_response() on the GUI thread.
class AcknowledgedTransfer
{
public:
    virtual ~AcknowledgedTransfer() = default;
    /// Runs the transfer to its end and returns the outcome record.
    virtual QJsonObject run() = 0;
    /// Offers a file reply; true when this transfer takes it.
    virtual bool accept_response(const QJsonObject &response) = 0;
    virtual void cancel() = 0;
};

/// Sends one local file into a remote folder.
class AcknowledgedUpload;
/// Fetches one remote file into a local folder under a given name.
class AcknowledgedDownload;

} // namespace file_transfer
