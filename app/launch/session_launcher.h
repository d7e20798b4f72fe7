// SessionLauncher - the one road of every outgoing session, which the hub hands to the pages:
// it opens the encrypted channel, checks the peer's key and hands the new session to the
// shell, and it asks for a missing password in its own prompt. GUI thread only.
#pragma once

#include <optional>

#include <QObject>
#include <QString>

/// What the password prompt was answered with.
struct ConnectPromptAnswer
{
    QString password;
    /// The name given to the machine, trimmed; may be empty.
    QString machine_name;
    QString mode;
};

class SessionLauncher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// Starts a session; a call while one attempt runs is dropped. Reports every failure itself.
    virtual void start_remote_connection(const QString &target_input, const QString &password,
        const QString &requested_mode = QStringLiteral("full")) = 0;
    /// Asks for the far machine's unattended-access password, a name and the mode, with
    /// `preset_mode` chosen when the prompt offers it; no value when the operator cancels.
    virtual std::optional<ConnectPromptAnswer> ask_connect_password(const QString &machine_name,
        const QString &device_id, const QString &endpoint,
        const QString &preset_mode = QString()) = 0;
    /// Whether an attempt runs.
    virtual bool connecting() const = 0;

signals:
    /// An attempt began (true) or ended, whichever way (false).
    void connecting_changed(bool connecting);
    /// A peer's key was pinned: saved machines changed.
    void contacts_changed();
};
