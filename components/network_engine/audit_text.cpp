#include "components/network_engine/audit_text.h"

#include <QStringList>

namespace network_engine {

namespace {

bool invisible(uint cp)
{
    switch (QChar::category(cp)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The escape of one character, or the character itself.
QString escaped(uint cp, AuditEscape mode)
{
    switch (cp) {
    case '\\':
        return QStringLiteral("\\\\");
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    case '|':
        return mode == AuditEscape::Separators ? QStringLiteral("\\|") : QStringLiteral("|");
    default:
        break;
    }
    if (invisible(cp)) {
        const bool wide = cp > 0xFFFF;
        return (wide ? QStringLiteral("\\U") : QStringLiteral("\\u"))
            + QString::number(cp, 16).toUpper().rightJustified(wide ? 8 : 4, QLatin1Char('0'));
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1);
}

// Code points of text; a lone surrogate is kept as itself so that it is escaped, not lost.
QVector<uint> code_points(const QString &text)
{
    QVector<uint> out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.append(c.unicode());
        }
    }
    return out;
}

} // namespace

QString audit_escape(const QString &text, AuditEscape mode, int max_chars, bool *cut)
{
    const QVector<uint> cps = code_points(text);
    QString out;
    int written = 0;
    for (; written < cps.size(); ++written) {
        const QString piece = escaped(cps.at(written), mode);
        if (out.size() + piece.size() > max_chars)
            break;
        out += piece;
    }
    if (written < cps.size())
        out += QStringLiteral("…(+%1)").arg(cps.size() - written);
    if (cut)
        *cut = written < cps.size();
    return out;
}

QJsonObject parse_audit_line(const QString &line)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("raw"), line);
    const QString separator = QString::fromLatin1(AUDIT_SEPARATOR);
    // Escaped text never holds the separator, so the first three are the record's own.
    const QStringList parts = line.split(separator);
    if (parts.size() >= 4) {
        entry.insert(QStringLiteral("time"), parts.at(0));
        entry.insert(QStringLiteral("kind"), parts.at(1));
        entry.insert(QStringLiteral("title"), parts.at(2));
        entry.insert(QStringLiteral("detail"), parts.mid(3).join(separator));
    }
    return entry;
}

} // namespace network_engine
