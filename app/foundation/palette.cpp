#include "app/foundation/palette.h"

namespace palette {

namespace {

struct Named
{
    const char *name;
    const char *value;
};

const Named COLOURS[] = {
    {"window", WINDOW},
    {"surface", SURFACE},
    {"surface_subtle", SURFACE_SUBTLE},
    {"surface_hover", SURFACE_HOVER},
    {"focus_fill", FOCUS_FILL},
    {"line", LINE},
    {"line_strong", LINE_STRONG},
    {"text", TEXT},
    {"text_strong", TEXT_STRONG},
    {"text_secondary", TEXT_SECONDARY},
    {"text_muted", TEXT_MUTED},
    {"text_faint", TEXT_FAINT},
    {"accent", ACCENT},
    {"accent_dark", ACCENT_DARK},
    {"accent_soft", ACCENT_SOFT},
    {"accent_tint", ACCENT_TINT},
    {"accent_line", ACCENT_LINE},
    {"info", INFO},
    {"info_dark", INFO_DARK},
    {"info_soft", INFO_SOFT},
    {"warn", WARN},
    {"warn_dark", WARN_DARK},
    {"danger", DANGER},
    {"danger_dark", DANGER_DARK},
};

bool is_name_char(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

} // namespace

QString colour(QStringView name)
{
    for (const Named &c : COLOURS) {
        if (name == QLatin1String(c.name))
            return QString::fromLatin1(c.value);
    }
    return {};
}

QString qss(const char *sheet)
{
    const QString in = QString::fromUtf8(sheet);
    QString out;
    out.reserve(in.size());
    int i = 0;
    while (i < in.size()) {
        if (in.at(i) != QLatin1Char('$')) {
            out += in.at(i++);
            continue;
        }
        // The longest name wins: "$accent_dark" is never "$accent" followed by "_dark".
        int end = i + 1;
        while (end < in.size() && is_name_char(in.at(end)))
            ++end;
        const QString value = colour(QStringView(in).mid(i + 1, end - i - 1));
        out += value.isEmpty() ? in.mid(i, end - i) : value;
        i = end;
    }
    return out;
}

} // namespace palette
