#include "app/connect/host_access_policy.h"

#include <QLineEdit>

#include "app/connect/incoming_approval.h"
#include "app/shell/app_hub.h"
#include "app/shell/host_service.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"

namespace {

QString yes_no(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

HostAccessPolicy::HostAccessPolicy(AppHub &hub, IncomingApproval &approval)
    : m_hub(hub)
    , m_approval(approval)
{
}

void HostAccessPolicy::_on_host_security_policy_changed(const HostAccessChoice &choice)
{
    const QString mode = choice.mode.isEmpty() ? QStringLiteral("full") : choice.mode;
    HostService &host = m_hub.host_server();
    host.set_host_allowed_mode(mode);
    host.set_allow_remote_shell(choice.allow_remote_shell);
    host.set_allow_remote_unattended_setup(choice.allow_unattended_setup);
    host.set_on_approval_request(choice.require_approval
            ? m_approval.callback()
            : network_engine::R17HostServer::ApprovalCallback());
    // The permanent-access flag goes into the record too: letting an operator change this
    // machine's permanent password is as much a security change as the other three.
    m_hub.audit().record(QStringLiteral("SECURITY"),
        QStringLiteral("Gelen Bağlantı Güvenlik Politikası Güncellendi"),
        QStringLiteral("İzin=") + mode + QStringLiteral(" | Onay=")
            + yes_no(choice.require_approval) + QStringLiteral(" | UzakKomut=")
            + yes_no(host.allow_remote_shell()) + QStringLiteral(" | KalıcıAyar=")
            + yes_no(host.allow_remote_unattended_setup()));
}

void HostAccessPolicy::_regenerate_session_password(QLineEdit *field)
{
    // The hub gives the host server the same password; sessions already open stay.
    m_hub.set_session_password(crypto_protocol::generate_random_session_password());
    field->setText(m_hub.session_password());
    m_hub.audit().record(QStringLiteral("INFO"), QStringLiteral("Geçici Oturum Parolası Yenilendi"),
        QStringLiteral("Yeni tek kullanımlık parola üretildi."));
}
