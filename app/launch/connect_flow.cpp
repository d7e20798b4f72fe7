#include "app/launch/connect_flow.h"

#include <exception>
#include <memory>
#include <tuple>

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include "app/launch/unattended_password_prompt_dialog.h"
#include "app/session/remote_client_worker.h"
#include "app/session/session_messages.h"
#include "app/shell/app_hub.h"
#include "app/shell/lan_service.h"
#include "components/ui_components.h"

using crypto_protocol::ChannelPtr;
using ui_components::PlainTextBox;

namespace {

const char *const PEER_HOST = "127.0.0.1";

QString failure_title()
{
    return QStringLiteral("Şifreli Bağlantı Hatası");
}

/// What a refused changed key means, and the one way to trust a new key deliberately.
QString pin_mismatch_text(const QString &device_id)
{
    return QStringLiteral("Cihaz: ") + crypto_protocol::format_device_id(device_id)
        + QStringLiteral(
            "\n\nKarşı cihazın anahtarı (parmak izi) bu cihaz için daha önce güvendiğiniz "
            "anahtardan farklı. Bu bir saldırı olabilir: araya başka bir makine girmiş olabilir. "
            "Bağlantı kesildi ve parola gönderilmedi.\n\nKarşı cihaz yeniden kurulduysa veya "
            "anahtarı değiştiyse: karşı taraftaki kişiden, telefon gibi güvenilir bir yoldan, "
            "ekranındaki parmak izini öğrenin. Sonra «Cihazlarım» sayfasında bu cihazın kaydını "
            "seçip «Kaydı Sil» ile silin (kayıtlı değilse önce «Cihaz Listeme Kaydet» ile "
            "kaydedin) ve yeniden bağlanın. Bağlanırken gösterilen yeni parmak izini yalnız "
            "karşı taraftakiyle aynıysa onaylayın.");
}

/// Restores the normal cursor when the connect step ends, whichever way.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
    void release()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
        m_set = false;
    }

private:
    bool m_set = true;
};

} // namespace

ConnectFlow::ConnectFlow(AppHub &hub, QObject *parent)
    : ConnectFlow(hub, Options(), parent)
{
}

ConnectFlow::ConnectFlow(AppHub &hub, Options options, QObject *parent)
    : SessionLauncher(parent)
    , m_hub(hub)
    , m_connector(options.connector ? std::move(options.connector)
                                    : Connector(&network_engine::connect_to_remote_device))
    , m_panel_options(std::move(options.panel))
{
}

std::optional<ConnectPromptAnswer> ConnectFlow::ask_connect_password(const QString &machine_name,
    const QString &device_id, const QString &endpoint, const QString &preset_mode)
{
    UnattendedPasswordPromptDialog dialog(machine_name, device_id, endpoint, m_hub.dialog_parent());
    const int preset = dialog.cmb_mode->findData(preset_mode);
    if (preset >= 0)
        dialog.cmb_mode->setCurrentIndex(preset);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    ConnectPromptAnswer answer;
    std::tie(answer.password, answer.machine_name, answer.mode) = dialog.get_values();
    return answer;
}

void ConnectFlow::start_remote_connection(
    const QString &target_input, const QString &password, const QString &requested_mode)
{
    // A request that arrives through a nested event loop (progress painting, the trust
    // question) finds the flag set and is dropped.
    if (m_connecting)
        return;
    m_connecting = true;
    emit connecting_changed(true);
    struct Unlock
    {
        ConnectFlow *flow;
        ~Unlock()
        {
            flow->m_connecting = false;
            emit flow->connecting_changed(false);
        }
    } unlock{this};
    _start_remote_connection_impl(target_input, password, requested_mode);
}

void ConnectFlow::_start_remote_connection_impl(
    const QString &target_input, const QString &password, const QString &requested_mode)
{
    const ChannelPtr channel = _open_channel(target_input, password, requested_mode);
    if (channel)
        _open_session(channel);
}

ChannelPtr ConnectFlow::_open_channel(
    const QString &target_input, const QString &password, const QString &requested_mode)
{
    ChannelPtr channel;
    WaitCursor cursor;
    m_mismatched_id.clear();
    try {
        channel = m_connector(_request(target_input, password, requested_mode));
    } catch (const std::exception &e) {
        // The cursor goes before the box opens; the progress line stays while it is open.
        cursor.release();
        _show_failure(_failure_text(e, target_input));
        _clear_progress_line();
        return nullptr;
    }
    cursor.release();
    _clear_progress_line();
    if (!channel)
        _show_failure(QStringLiteral("Bağlantı kurulamadı."));
    return channel;
}

network_engine::ConnectRequest ConnectFlow::_request(
    const QString &target_input, const QString &password, const QString &requested_mode)
{
    network_engine::ConnectRequest r;
    // The pin of an ID target is checked by the connector; an address target's peer is
    // checked in _trust, once the connector knows which device answered.
    const QString pinned =
        m_hub.vault().get_pinned_fingerprint(crypto_protocol::normalize_device_id(target_input));
    r.identity = &m_hub.identity();
    r.target_input = target_input;
    r.password = password;
    r.requested_mode = requested_mode;
    r.lan_discovery = m_hub.lan_discovery().engine();
    r.saved_contacts = m_hub.vault().contacts();
    if (!pinned.isEmpty())
        r.expected_fingerprint = pinned;
    r.status_callback = [this](const QString &text) {
        _show_connect_status(text);
    };
    r.trust_callback = [this](const QString &device_id, const QString &fingerprint) {
        return _trust(device_id, fingerprint);
    };
    return r;
}

void ConnectFlow::_show_connect_status(const QString &text)
{
    m_connect_msg = QStringLiteral("⏳ ") + text;
    m_hub.show_status(*m_connect_msg, 0);
    // The connector holds the GUI thread: paint, run timers and queued work, but leave the
    // user's input queued so that nothing else starts meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool ConnectFlow::_trust(const QString &device_id, const QString &fingerprint)
{
    // Looked up by the device that answered, not by what was typed: an address target
    // reaches a pinned device too, and a changed fingerprint is refused without asking.
    const QString pinned =
        m_hub.vault().get_pinned_fingerprint(crypto_protocol::normalize_device_id(device_id));
    if (!pinned.isEmpty()) {
        if (pinned != fingerprint)
            m_mismatched_id = device_id;
        return pinned == fingerprint;
    }
    // A busy cursor does not belong over a question the operator must read with care.
    QApplication::restoreOverrideCursor();
    const bool trusted = _confirm_device_fingerprint(device_id, fingerprint);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return trusted;
}

bool ConnectFlow::_confirm_device_fingerprint(const QString &device_id, const QString &fingerprint)
{
    const QString text = QStringLiteral("Cihaz: ") + crypto_protocol::format_device_id(device_id)
        + QStringLiteral("\n\nTam parmak izi:\n") + fingerprint
        + QStringLiteral("\n\nBu değeri karşı cihazda gösterilen parmak iziyle güvenilir bir "
                         "yoldan karşılaştırdınız mı? Yalnız eşleşiyorsa kabul edin.");
    return PlainTextBox::question(
        m_hub.dialog_parent(), QStringLiteral("Karşı Cihaz Kimliğini Doğrulayın"), text);
}

void ConnectFlow::_clear_progress_line()
{
    auto *window = qobject_cast<QMainWindow *>(m_hub.dialog_parent());
    if (!window || !m_connect_msg)
        return;
    // Only the progress line goes; a message that replaced it meanwhile stays.
    if (window->statusBar()->currentMessage() == *m_connect_msg)
        window->statusBar()->clearMessage();
}

void ConnectFlow::_show_failure(const QString &text)
{
    PlainTextBox::critical(m_hub.dialog_parent(), failure_title(), text);
}

QString ConnectFlow::_failure_text(const std::exception &e, const QString &target_input) const
{
    const auto *security = dynamic_cast<const crypto_protocol::SecurityError *>(&e);
    if (security && security->reason() == crypto_protocol::ErrorReason::FingerprintMismatch)
        return pin_mismatch_text(m_mismatched_id.isEmpty()
                ? crypto_protocol::normalize_device_id(target_input)
                : m_mismatched_id);
    if (!m_mismatched_id.isEmpty())
        return pin_mismatch_text(m_mismatched_id);
    return QString::fromUtf8(e.what());
}

void ConnectFlow::_open_session(const ChannelPtr &channel)
{
    RemoteSessionWidget *panel = nullptr;
    try {
        _pin(channel);
        const QString name =
            m_hub.vault().get_custom_name(channel->peer_device_id(), channel->peer_name());
        if (!name.isEmpty())
            channel->set_peer_name(name);
        const bool is_loopback = channel->peer_device_id() == m_hub.identity().device_id();
        auto worker = std::make_unique<RemoteClientWorker>(channel);
        panel = new RemoteSessionWidget(
            channel, worker.get(), m_hub.identity().device_name(), is_loopback, m_panel_options);
        worker.release(); // the panel owns it now
        // Wires the panel to the shell and the pages, lists it and makes its tab current; the
        // worker starts only afterwards, so that every one of its signals has a receiver.
        m_hub.add_client_session(panel);
        panel->worker()->start();
        m_hub.show_page(
            channel->session_mode() == QLatin1String("file_only") ? PAGE_FILES : PAGE_SESSIONS);
    } catch (const std::exception &e) {
        // An authenticated channel must not stay open with nobody reading it: the far side
        // would show a connected operator. The panel's teardown sends the closing notice,
        // leaves the list and frees the worker; without a panel the channel goes here.
        if (panel)
            panel->close_session();
        else
            channel->close(crypto_protocol::MSG_DISCONNECT, session_messages::disconnect_notice());
        _show_failure(_failure_text(e, channel->peer_device_id()));
    }
}

void ConnectFlow::_pin(const ChannelPtr &channel)
{
    const QString peer_id = channel->peer_device_id();
    const QString fingerprint = channel->peer_fingerprint();
    if (peer_id.isEmpty() || fingerprint.isEmpty())
        return;
    // The connector checks the pin it was given; this catches a peer that answered under a
    // pinned device ID with another key without the connector having asked.
    const QString pinned = m_hub.vault().get_pinned_fingerprint(peer_id);
    if (!pinned.isEmpty() && pinned != fingerprint)
        throw crypto_protocol::SecurityError(crypto_protocol::ErrorReason::FingerprintMismatch,
            QStringLiteral("Karşı cihazın parmak izi kayıtlı parmak iziyle eşleşmiyor. Bağlantı "
                           "iptal edildi."));
    m_hub.vault().pin_fingerprint(
        peer_id, fingerprint, channel->peer_name(), QString::fromLatin1(PEER_HOST));
    emit contacts_changed();
}
