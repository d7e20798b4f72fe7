// WebRequest, WebResponse - one request of the local web console as the HTTP library hands it
// over, the answer to it, and the parsers for what a browser sends inside: form bodies and the
// Cookie header. Everything here is bounded and never throws on hostile input.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>

namespace network_engine {

struct WebRequest
{
    QByteArray method;
    /// The path without its query.
    QByteArray path;
    /// Header names in lower case; a repeated header keeps its first value.
    QHash<QByteArray, QByteArray> headers;
    int header_count = 0;
    QByteArray body;
    bool body_too_large = false;
    QString peer_ip;

    QByteArray header(const char *lower_case_name) const;
};

struct WebResponse
{
    int status = 200;
    QByteArray content_type;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};

/// Fields of an application/x-www-form-urlencoded body. No value when it is malformed: a bad
/// escape, text that is not UTF-8, a repeated name, or more than max_fields fields.
std::optional<QHash<QString, QString>> parse_form(const QByteArray &body, int max_fields = 8);

/// The value of one cookie in a Cookie header; empty when it is absent.
QByteArray cookie_value(const QByteArray &cookie_header, const QByteArray &name);

} // namespace network_engine
