// LocalMachineSettings - this machine's visible name and its permanent (unattended) access
// password, as set from the connection centre: stored by the identity, announced on the LAN,
// recorded in the audit log. The password itself is never shown back, logged or recorded.
#pragma once

#include <functional>

class AppHub;
class QString;
struct ConnectionCenterUi;

class LocalMachineSettings
{
public:
    /// contacts_changed runs after this machine's own directory entry changed.
    LocalMachineSettings(
        AppHub &hub, const ConnectionCenterUi &ui, std::function<void()> contacts_changed);

    void _save_my_device_name();
    void _toggle_my_unattended_pwd_echo();
    void _generate_my_unattended_pwd();
    void _save_my_unattended_password();

private:
    void _rename_this_machine(const QString &name);
    void _contacts_changed();

    AppHub &m_hub;
    const ConnectionCenterUi &m_ui;
    std::function<void()> m_contacts_changed;
};
