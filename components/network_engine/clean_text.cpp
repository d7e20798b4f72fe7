#include "components/network_engine.h"

namespace network_engine {

namespace {

bool breaks_line(QChar::Category cat)
{
    return cat == QChar::Other_Control || cat == QChar::Separator_Line
        || cat == QChar::Separator_Paragraph;
}

} // namespace

QString clean_text(const QString &text, int max_chars)
{
    // Control characters and line breaks become blanks, invisible format characters (such as
    // direction overrides) are dropped, runs of blanks fold into one.
    QVector<uint> kept;
    for (const uint cp : text.toUcs4()) {
        const QChar::Category cat = QChar::category(cp);
        if (cat == QChar::Other_Format)
            continue;
        const uint c = breaks_line(cat) ? uint(' ') : cp;
        if (c == ' ' && (kept.isEmpty() || kept.last() == ' '))
            continue;
        kept.append(c);
    }
    while (!kept.isEmpty() && kept.last() == ' ')
        kept.removeLast();
    if (kept.size() > max_chars)
        kept.resize(std::max(0, max_chars));
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

} // namespace network_engine
