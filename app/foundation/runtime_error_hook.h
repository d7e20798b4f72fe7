// RuntimeErrorHook - where every error that escapes an event handler or a worker thread's run
// ends up: appended to "runtime_slot_error.log", never shown, and the program goes on.
#pragma once

#include <exception>
#include <functional>

#include <QByteArray>
#include <QObject>
#include <QString>

class RuntimeErrorHook
{
public:
    /// Appends one report (type, message, where it escaped) plus an empty line to the log.
    static void _quorvel_qt_excepthook(
        const QString &exc_type, const QString &exc_value, const QString &exc_tb);

    /// Reports the exception currently being handled; call only inside a catch block.
    static void report_current_exception(const QString &where);

    /// Runs body and reports anything it throws instead of letting it escape.
    static void guard(const QString &where, const std::function<void()> &body) noexcept;

    /// Connects signal to body (which takes none of the signal's arguments) through guard: an
    /// error ends the slot and goes to the log instead of unwinding into Qt's event loop.
    template <typename Sender, typename Signal, typename Body>
    static QMetaObject::Connection connect_guarded(
        QObject *context, Sender *sender, Signal signal, const char *where, Body body)
    {
        return QObject::connect(sender, signal, context, [where, body] {
            guard(QString::fromLatin1(where), body);
        });
    }

    /// The log folder: Windows rule or home-folder rule, from the given environment facts.
    static QString log_directory(
        bool windows, const QString &home, bool localappdata_present, const QString &localappdata);

    /// The log folder for this process.
    static QString current_log_directory();

    /// What one report adds to the log: the report and an empty line, in UTF-8, with every
    /// line break written as CR LF on Windows and as LF elsewhere.
    static QByteArray log_text(const QString &report, bool windows);

    /// The report text: the trace line, then "type: message", every line ending in a break.
    static QString format_report(
        const QString &exc_type, const QString &exc_value, const QString &exc_tb);
};
