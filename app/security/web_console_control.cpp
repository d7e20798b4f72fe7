#include "app/security/web_console_control.h"

#include <exception>

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/shell/app_hub.h"
#include "app/shell/web_gateway_service.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"

WebConsoleControl::WebConsoleControl(AppHub &hub, const WebConsoleCardUi &ui, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_ui(ui)
    , m_open_url([](const QUrl &url) {
        QDesktopServices::openUrl(url);
    })
{
    QWidget *box_parent = m_hub.dialog_parent();
    m_error_box = [box_parent](const QString &title, const QString &text) {
        QMessageBox::critical(box_parent, title, text);
    };
    _set_box(false);
    connect(m_ui.chk_enable_web_gateway, &QCheckBox::toggled, this,
        &WebConsoleControl::_on_toggle_web_gateway);
    if (m_ui.btn_open_web)
        connect(m_ui.btn_open_web, &QPushButton::clicked, this,
            &WebConsoleControl::_open_web_gateway_in_browser);
}

QString WebConsoleControl::_address() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_hub.web_port());
}

void WebConsoleControl::_set_box(bool ticked)
{
    const QSignalBlocker blocker(m_ui.chk_enable_web_gateway);
    m_ui.chk_enable_web_gateway->setChecked(ticked);
}

void WebConsoleControl::_on_toggle_web_gateway(bool checked)
{
    if (checked)
        _switch_on();
    else
        _switch_off();
}

void WebConsoleControl::_switch_on()
{
    // The toggled signal fires only on a change, so a console is held here only when an
    // earlier stop failed: it still runs, and nothing changed that the log should record.
    const bool created = m_hub.web_gateway() == nullptr;
    if (created) {
        try {
            WebGatewayService &gateway =
                m_hub.create_web_gateway(m_hub.identity().web_port(), QStringLiteral("127.0.0.1"));
            m_hub.set_web_port(gateway.start());
        } catch (const std::exception &e) {
            // Nothing runs: the box, the status text and the log must not say otherwise.
            m_hub.clear_web_gateway();
            _set_box(false);
            m_error_box(QStringLiteral("Web Konsolu Başlatılamadı"),
                QStringLiteral("Yerel HTML5 Web Konsolu başlatılamadı: ")
                    + QString::fromUtf8(e.what())
                    + QStringLiteral(
                        "\nKutucuk yeniden kapatıldı; sorunu giderip tekrar deneyin."));
            return;
        }
    }
    m_ui.lbl_web_status->setText(QStringLiteral("● Yerel HTML5 Web Konsolu AKTİF: ") + _address()
        + QStringLiteral("\nTarayıcıdan girişte Oturum veya Gözetimsiz Parola doğrulanır ve "
                         "256-bit HttpOnly oturum jetonu atanır."));
    if (created)
        m_hub.audit().record(QStringLiteral("SECURITY"),
            QStringLiteral("Yerel Web Konsolu Etkinleştirildi"),
            QStringLiteral("Adres: ") + _address());
}

void WebConsoleControl::_switch_off()
{
    WebGatewayService *gateway = m_hub.web_gateway();
    if (gateway) {
        try {
            gateway->stop();
        } catch (const std::exception &e) {
            // The console may still answer: the box keeps saying so.
            _set_box(true);
            m_error_box(QStringLiteral("Web Konsolu Kapatılamadı"),
                QStringLiteral("Yerel HTML5 Web Konsolu kapatılamadı: ")
                    + QString::fromUtf8(e.what()));
            return;
        }
        m_hub.clear_web_gateway();
    }
    m_ui.lbl_web_status->setText(
        QStringLiteral("Güvenlik gereği yerel HTML5 Web Konsolu şu an kapalıdır.\nKutucuğu "
                       "işaretleyerek ")
        + _address() + QStringLiteral(" adresinde Web Konsolunu açabilirsiniz."));
    if (gateway)
        m_hub.audit().record(QStringLiteral("SECURITY"),
            QStringLiteral("Yerel Web Konsolu Kapatıldı"),
            QStringLiteral("Web konsolu devre dışı bırakıldı."));
}

void WebConsoleControl::_open_web_gateway_in_browser()
{
    // Ticking runs the switch-on handler at once, on this thread.
    if (!m_ui.chk_enable_web_gateway->isChecked())
        m_ui.chk_enable_web_gateway->setChecked(true);
    if (!m_hub.web_gateway())
        return; // switching on failed and said so; there is nothing to open
    m_open_url(QUrl(_address()));
}
