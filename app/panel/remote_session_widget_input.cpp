// Input forwarding, the special-key menu and the toolbar switches.
#include <QCheckBox>
#include <QFrame>

#include "app/panel/remote_session_widget.h"
#include "app/session/interactive_remote_canvas.h"
#include "app/session/session_messages.h"
#include "components/ui_components.h"

void RemoteSessionWidget::_send_mouse_event(const QJsonObject &ev)
{
    // A lost input event is not worth a word: the next one follows within milliseconds.
    _send(crypto_protocol::MSG_INPUT_MOUSE, ev);
}

void RemoteSessionWidget::_send_key_event(const QJsonObject &ev)
{
    _send(crypto_protocol::MSG_INPUT_KEY, ev);
}

using session_messages::key_combo;

void RemoteSessionWidget::_on_send_special_key(int idx)
{
    if (idx <= 0)
        return;
    const QString code = m_ui.cmb_special_key->currentData().toString();
    // The menu is a list of one-shot actions: back to its prompt before anything is sent.
    // The reset re-enters this slot with index 0, which returns above.
    m_ui.cmb_special_key->setCurrentIndex(0);

    int type = crypto_protocol::MSG_INPUT_KEY;
    QJsonObject record;
    if (code == QLatin1String("alt_tab")) {
        record = key_combo({QStringLiteral("Alt"), QStringLiteral("Tab")});
    } else if (code == QLatin1String("win")) {
        record = session_messages::key_press(QStringLiteral("Super_L"));
    } else if (code == QLatin1String("cad")) {
        record =
            key_combo({QStringLiteral("Control"), QStringLiteral("Alt"), QStringLiteral("Delete")});
    } else if (code == QLatin1String("ctrl_c")) {
        record = key_combo({QStringLiteral("Control"), QStringLiteral("c")});
    } else if (code == QLatin1String("ctrl_v")) {
        record = key_combo({QStringLiteral("Control"), QStringLiteral("v")});
    } else if (code == QLatin1String("keyframe")) {
        type = crypto_protocol::MSG_VIDEO_CONFIG;
        record = session_messages::keyframe_request();
    } else {
        return;
    }
    _send(type, record);
}

void RemoteSessionWidget::_on_toggle_input(bool checked)
{
    m_ui.canvas->set_input_enabled(checked);
}

void RemoteSessionWidget::_on_files_btn_clicked()
{
    emit open_file_transfer_requested(this);
}
