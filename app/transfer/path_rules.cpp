#include "app/transfer/path_rules.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool is_separator(QChar c, PathRules::Style style)
{
    return c == QLatin1Char('/') || (style == PathRules::Style::Windows && c == QLatin1Char('\\'));
}

bool has_drive(const QString &path)
{
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter()
        && path.at(0).unicode() < 128;
}

} // namespace

PathRules::Style PathRules::local()
{
#ifdef Q_OS_WIN
    return Style::Windows;
#else
    return Style::Posix;
#endif
}

PathRules::Style PathRules::style_of(const QString &path)
{
    if (has_drive(path) || path.contains(QLatin1Char('\\')))
        return Style::Windows;
    return Style::Posix;
}

PathRules::Split PathRules::split(const QString &path, Style style)
{
    Split out;
    int pos = 0;
    if (style == Style::Windows) {
        if (has_drive(path)) {
            pos = 2;
            out.root = path.left(2).toUpper();
            if (path.size() > 2 && is_separator(path.at(2), style)) {
                out.root += QLatin1Char('\\');
                pos = 3;
            }
        } else if (path.size() >= 2 && is_separator(path.at(0), style)
            && is_separator(path.at(1), style)) {
            // \\server\share is the root of a network share, as a drive is.
            static const QRegularExpression share(
                QStringLiteral("^[\\\\/]{2}([^\\\\/]+)[\\\\/]+([^\\\\/]+)"));
            const QRegularExpressionMatch m = share.match(path);
            if (m.hasMatch()) {
                out.root = QStringLiteral("\\\\%1\\%2\\").arg(m.captured(1), m.captured(2));
                pos = m.capturedEnd();
            } else {
                out.root = QStringLiteral("\\");
                pos = 2;
            }
        } else if (!path.isEmpty() && is_separator(path.at(0), style)) {
            out.root = QStringLiteral("\\");
            pos = 1;
        }
    } else if (path.startsWith(QLatin1Char('/'))) {
        out.root = QStringLiteral("/");
        pos = 1;
    }
    QString part;
    for (int i = pos; i <= path.size(); ++i) {
        if (i == path.size() || is_separator(path.at(i), style)) {
            if (!part.isEmpty() && part != QLatin1String("."))
                out.parts.append(part);
            part.clear();
        } else {
            part += path.at(i);
        }
    }
    return out;
}

QString PathRules::compose(const Split &split, Style style)
{
    const QChar sep = style == Style::Windows ? QLatin1Char('\\') : QLatin1Char('/');
    const QString tail = split.parts.join(sep);
    if (split.root.isEmpty())
        return tail.isEmpty() ? QStringLiteral(".") : tail;
    return split.root + tail;
}

QString PathRules::parent(const QString &path, Style style)
{
    Split s = split(path, style);
    if (!s.parts.isEmpty())
        s.parts.removeLast();
    return compose(s, style);
}

QString PathRules::join(const QString &base, const QString &name, Style style)
{
    const Split b = split(base, style);
    const Split n = split(name, style);
    Split out = b;
    if (!n.root.isEmpty()) {
        out = n;
        // "\x" on Windows starts at the root of the base's drive.
        if (style == Style::Windows && n.root == QLatin1String("\\") && has_drive(b.root))
            out.root = b.root.left(2) + QLatin1Char('\\');
    } else {
        out.parts += n.parts;
    }
    return compose(out, style);
}
