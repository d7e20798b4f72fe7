// PathRules - parent and join of file paths by the rules of the machine that owns them: the
// remote pane works on the far machine's paths, which need not follow this machine's rules
// (a Linux operator on a Windows host goes up from C:\Users\x to C:\Users).
#pragma once

#include <QString>
#include <QStringList>

class PathRules
{
public:
    enum class Style { Posix, Windows };

    /// The rules of the machine this program runs on.
    static Style local();
    /// The rules a path listed by another machine was written in: a drive letter, a share or
    /// a backslash means Windows.
    static Style style_of(const QString &path);

    /// The folder holding path; a root (and on Windows a drive or share root) is its own
    /// parent, and a single name under no root has "." as its parent.
    static QString parent(const QString &path, Style style);
    /// name inside base. A name that starts at a root replaces the base (on Windows the base's
    /// drive stays); a base of "." leaves the bare name.
    static QString join(const QString &base, const QString &name, Style style);

private:
    struct Split
    {
        QString root; ///< "/", "C:\", "C:", "\", "\\server\share\" or empty
        QStringList parts;
    };
    static Split split(const QString &path, Style style);
    static QString compose(const Split &split, Style style);
};
