// Fuzzes what any local program or web page can send the web console before it logs in: the
// request checks and routes, the form parser of the login and the Cookie parser. The input is
// a request head ("METHOD PATH" and "name: value" lines) and, after an empty line, a body.
// Every answer must carry a status and the page's security policy; a parsed form must come
// back unchanged when encoded and parsed again.
#include <cstddef>
#include <cstdint>

#include <QTemporaryDir>
#include <QUrl>

#include "components/network_engine.h"
#include "components/network_engine/web_console_router.h"
#include "components/network_engine/web_request.h"

using namespace network_engine;

namespace {

constexpr int PORT = 47180;

struct Machine
{
    Machine()
        : identity(dir.filePath(QStringLiteral("id")))
        , audit(identity.config_dir())
        , host(identity, QStringLiteral("gecici12"), audit)
        , router(host)
    {
        router.set_port(PORT);
    }

    QTemporaryDir dir;
    crypto_protocol::DeviceIdentity identity;
    AuditLogger audit;
    R17HostServer host;
    WebConsoleRouter router;
};

Machine &machine()
{
    static Machine m;
    return m;
}

WebRequest request_of(const QByteArray &data)
{
    WebRequest r;
    const int split = data.indexOf("\n\n");
    const QList<QByteArray> lines = (split < 0 ? data : data.left(split)).split('\n');
    const QList<QByteArray> first = lines.value(0).split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            continue;
        ++r.header_count;
        const QByteArray name = lines.at(i).left(colon).toLower();
        if (!r.headers.contains(name))
            r.headers.insert(name, lines.at(i).mid(colon + 1).trimmed());
    }
    r.body = split < 0 ? QByteArray() : data.mid(split + 2);
    r.body_too_large = r.body.size() > R17WebGateway::MAX_BODY_BYTES;
    r.peer_ip = QStringLiteral("127.0.0.1");
    return r;
}

void check_form_round_trip(const QByteArray &body)
{
    const std::optional<QHash<QString, QString>> form = parse_form(body);
    if (!form)
        return;
    QByteArray again;
    for (auto it = form->cbegin(); it != form->cend(); ++it) {
        if (!again.isEmpty())
            again += '&';
        again += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    if (parse_form(again) != form)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const WebRequest request = request_of(input);
    check_form_round_trip(request.body);
    cookie_value(request.header("cookie"), WebConsoleRouter::COOKIE_NAME);
    // A login runs the password derivation, far too slow to fuzz; its form is fuzzed above.
    if (request.path == "/api/login" && !machine().router.refusal(request))
        return 0;
    const WebResponse response = machine().router.handle(request);
    if (response.status < 200 || response.status > 599)
        __builtin_trap();
    bool has_policy = false;
    for (const auto &h : response.headers)
        has_policy = has_policy || h.first == "Content-Security-Policy";
    if (!has_policy)
        __builtin_trap();
    return 0;
}
