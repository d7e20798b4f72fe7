#include "components/r17_remote_agent/autostart_entries.h"

namespace r17_remote_agent {

namespace {

// C0 and C1 controls and DEL: neither format can carry them inside one line of its own.
bool has_control(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> desktop_exec_quote(const QString &program)
{
    if (has_control(program))
        return std::nullopt;
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    // Desktop entry values are themselves escaped strings: every backslash of the quoted
    // argument is written twice.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<QString> systemd_exec_quote(const QString &program)
{
    if (has_control(program))
        return std::nullopt;
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%') || c == QLatin1Char('$'))
            quoted += c;
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<QByteArray> desktop_entry(const QString &program)
{
    const std::optional<QString> exec = desktop_exec_quote(program);
    if (!exec)
        return std::nullopt;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quorvel\n"
                          "Comment=Quorvel uzak erişim ajanı\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(*exec)
        .toUtf8();
}

std::optional<QByteArray> systemd_unit(const QString &program)
{
    const std::optional<QString> exec = systemd_exec_quote(program);
    if (!exec)
        return std::nullopt;
    // Bound to the graphical session: the agent shows and serves that session's screen.
    return QStringLiteral("[Unit]\n"
                          "Description=Quorvel uzak erişim ajanı\n"
                          "PartOf=graphical-session.target\n"
                          "After=graphical-session.target\n"
                          "\n"
                          "[Service]\n"
                          "ExecStart=%1\n"
                          "Restart=on-failure\n"
                          "RestartSec=5\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=graphical-session.target\n")
        .arg(*exec)
        .toUtf8();
}

} // namespace r17_remote_agent
