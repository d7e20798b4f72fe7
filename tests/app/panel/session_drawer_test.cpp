// The side drawer on its own, on a scripted channel with no panel and no receive worker around
// it: its switch and fullscreen's hold decide whether it shows, what its services put on the
// channel, and how the peer's answers come back into it.
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "app/panel/session_drawer.h"
#include "tests/app/panel/modal_recorder.h"
#include "tests/support/fake_channel.h"

using crypto_protocol::MSG_CHAT;
using crypto_protocol::MSG_CMD_REQ;
using crypto_protocol::MSG_SET_UNATTENDED;

namespace {

struct Alone
{
    Alone()
        : channel(std::make_shared<FakeChannel>())
    {
        channel->set_peer_name(QStringLiteral("Ayşe PC"));
        channel->set_peer_device_id(QStringLiteral("129453341"));
        drawer = std::make_unique<SessionDrawer>(channel, QStringLiteral("Operatör"));
    }

    QStringList sent() const
    {
        QStringList out;
        for (const FakeChannel::Sent &s : channel->sent())
            out << QString::number(s.type) + QLatin1Char(' ')
                    + QString::fromUtf8(QJsonDocument(s.record).toJson(QJsonDocument::Compact));
        return out;
    }

    std::shared_ptr<FakeChannel> channel;
    std::unique_ptr<SessionDrawer> drawer;
};

} // namespace

class SessionDrawerTest : public QObject
{
    Q_OBJECT
private slots:
    void switch_and_fullscreen_hold_decide_what_shows();
    void chat_and_command_go_out_and_come_back();
    void answers_are_judged_by_their_own_request();
};

void SessionDrawerTest::switch_and_fullscreen_hold_decide_what_shows()
{
    Alone a;
    QWidget host;
    auto *drawer = a.drawer.release();
    drawer->setParent(&host);
    host.show();
    QPushButton *toggle = drawer->ui().btn_toggle_drawer;
    QVERIFY(toggle->isCheckable() && toggle->isChecked());
    QCOMPARE(drawer->ui().side_drawer, drawer);
    QSignalSpy shown_changed(drawer, &SessionDrawer::shown_changed);

    const struct
    {
        bool switch_on;
        bool held;
        bool visible;
    } rows[] = {{true, false, true}, {false, false, false}, {true, true, false},
        {false, true, false}, {true, false, true}};
    for (const auto &r : rows) {
        if (toggle->isChecked() != r.switch_on)
            toggle->click();
        drawer->set_held_hidden(r.held);
        QCOMPARE(drawer->isVisible(), r.visible);
    }
    // Each click of the switch, and nothing else, asks the splitter to share its space out
    // again.
    QCOMPARE(shown_changed.size(), 4);
}

void SessionDrawerTest::chat_and_command_go_out_and_come_back()
{
    Alone a;
    const SessionDrawerUi &ui = a.drawer->ui();

    ui.inp_chat_msg->setText(QStringLiteral("  <b>selam</b> "));
    ui.btn_chat_send->click();
    QCOMPARE(a.channel->sent().size(), 1);
    const FakeChannel::Sent chat = a.channel->sent().first();
    QCOMPARE(chat.type, MSG_CHAT);
    QCOMPARE(chat.record.value(QStringLiteral("sender")).toString(), QStringLiteral("Operatör"));
    QCOMPARE(chat.record.value(QStringLiteral("text")).toString(), QStringLiteral("<b>selam</b>"));
    QVERIFY(ui.inp_chat_msg->text().isEmpty());
    a.drawer->_on_chat_received(
        QStringLiteral("Ayşe"), QStringLiteral("<i>merhaba</i>"), QStringLiteral("10:00:00"));
    const QString history = ui.txt_chat_history->toPlainText();
    QVERIFY2(history.contains(QStringLiteral("Ben: <b>selam</b>")), qPrintable(history));
    QVERIFY2(
        history.contains(QStringLiteral("[10:00:00] Ayşe: <i>merhaba</i>")), qPrintable(history));

    ui.inp_remote_cmd->setText(QStringLiteral("whoami"));
    ui.btn_remote_cmd_run->click();
    QCOMPARE(a.channel->sent().last().type, MSG_CMD_REQ);
    a.drawer->_on_cmd_resp_ready(QJsonObject{{"op", "exec"}, {"output", "ayse"}});
    a.drawer->_on_cmd_resp_ready(QJsonObject{{"op", "other"}, {"output", "yok"}});
    QCOMPARE(ui.txt_cmd_output->toPlainText(), QStringLiteral("$ whoami\nayse"));

    a.drawer->show_telemetry(QJsonObject{{"hostname", "<pc>"}});
    QCOMPARE(ui.lbl_telemetry->textFormat(), Qt::PlainText);
    QVERIFY(ui.lbl_telemetry->text().startsWith(QStringLiteral("• Bilgisayar: <pc> (-)")));
}

void SessionDrawerTest::answers_are_judged_by_their_own_request()
{
    Alone a;
    ModalRecorder boxes;
    const SessionDrawerUi &ui = a.drawer->ui();
    QSignalSpy renamed(a.drawer.get(), &SessionDrawer::peer_renamed_or_updated);

    // An answer nobody asked for changes nothing.
    a.drawer->_on_unattended_resp_ready(QJsonObject{{"ok", true}, {"device_name", "Sahte"}});
    QCOMPARE(a.channel->peer_name(), QStringLiteral("Ayşe PC"));

    // Two requests, the first with a password, the second with a name only; the answers come
    // in their order, the field changed meanwhile.
    ui.inp_remote_set_name->setText(QStringLiteral("Muhasebe"));
    ui.inp_remote_set_pwd->setText(QStringLiteral("uzun-parola-1"));
    ui.btn_remote_save->click();
    ui.inp_remote_set_pwd->clear();
    ui.inp_remote_set_name->setText(QStringLiteral("Kasa"));
    ui.btn_remote_save->click();
    QCOMPARE(a.channel->sent_of_type(MSG_SET_UNATTENDED).size(), 2);

    a.drawer->_on_unattended_resp_ready(QJsonObject{{"ok", true}});
    QCOMPARE(a.channel->peer_name(), QStringLiteral("Muhasebe"));
    a.drawer->_on_unattended_resp_ready(QJsonObject{{"ok", false}, {"error", "<reddedildi>"}});
    QCOMPARE(a.channel->peer_name(), QStringLiteral("Muhasebe"));

    QCOMPARE(renamed.size(), 1);
    QCOMPARE(renamed.first().at(0).toString(), QStringLiteral("129453341"));
    QCOMPARE(renamed.first().at(1).toString(), QStringLiteral("Muhasebe"));
    QCOMPARE(boxes.boxes.size(), 2);
    QVERIFY(boxes.boxes.at(0).text.contains(QStringLiteral("parola sorulacaktır")));
    QCOMPARE(boxes.boxes.at(1).title, QStringLiteral("Karşı Makine Hatası"));
    QCOMPARE(boxes.boxes.at(1).text, QStringLiteral("<reddedildi>"));
    QCOMPARE(boxes.boxes.at(1).format, Qt::PlainText);
}

QTEST_MAIN(SessionDrawerTest)
#include "session_drawer_test.moc"
