#include "components/network_engine/web_console_assets.h"

#include <QFile>

// Resources of a static library must be registered by name before their first use.
static void init_web_console_resources()
{
    Q_INIT_RESOURCE(web_console);
}

namespace network_engine {

namespace {

struct AssetName
{
    const char *path;
    const char *file;
    const char *type;
};

constexpr AssetName ASSETS[] = {
    {"/", ":/web_console/index.html", "text/html; charset=utf-8"},
    {"/index.html", ":/web_console/index.html", "text/html; charset=utf-8"},
    {"/console.js", ":/web_console/console.js", "text/javascript; charset=utf-8"},
    {"/console.css", ":/web_console/console.css", "text/css; charset=utf-8"},
};

} // namespace

std::optional<WebResponse> web_console_asset(const QByteArray &path)
{
    static const bool registered = (init_web_console_resources(), true);
    Q_UNUSED(registered);
    for (const AssetName &a : ASSETS) {
        if (path != a.path)
            continue;
        QFile file(QString::fromLatin1(a.file));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        WebResponse r;
        r.content_type = a.type;
        r.body = file.readAll();
        return r;
    }
    return std::nullopt;
}

} // namespace network_engine
