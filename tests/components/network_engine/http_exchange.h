// A bare HTTP/1.1 exchange with a server on 127.0.0.1: the request goes out byte for byte as
// given, so tests can send what no browser would. Bounded by a receive time-out.
#pragma once

#include <QByteArray>
#include <QMultiMap>

struct HttpReply
{
    int status = 0; ///< 0 when no status line came back
    QMultiMap<QByteArray, QByteArray> headers; ///< names in lower case
    QByteArray body;
};

/// Sends raw to 127.0.0.1:port and reads until the server closes the connection.
HttpReply http_exchange(int port, const QByteArray &raw);
