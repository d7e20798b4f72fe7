// The local web console's page, script and style, built into the program: the browser loads
// nothing from anywhere else.
#pragma once

#include <optional>

#include <QByteArray>

#include "components/network_engine/web_request.h"

namespace network_engine {

/// The asset at a request path ("/" is the page), or no value for any other path.
std::optional<WebResponse> web_console_asset(const QByteArray &path);

} // namespace network_engine
