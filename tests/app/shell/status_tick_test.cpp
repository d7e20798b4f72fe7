// The status tick: the host server and the system service never serve together, the access
// badge tells how this machine is reached, incoming operators are listed and can be cut off;
// and what incoming operators share with this desktop (clipboard, chat), which never passes
// between sessions.
#include <algorithm>
#include <thread>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "app/connect/connection_center_page.h"
#include "app/session/remote_client_worker.h"
#include "app/shell/host_chat_window.h"
#include "app/shell/local_access_ui.h"
#include "app/shell/shell_page.h"
#include "app/shell/status_ticker.h"
#include "app/shell/system_service_watcher.h"
#include "tests/app/shell/shell_harness.h"

namespace {

const LocalAccessUi &access(ShellHarness &h)
{
    return *dynamic_cast<ConnectionCenterPage &>(*h.window->page(PAGE_CONNECT)).local_access();
}

} // namespace

class StatusTickTest : public QObject
{
    Q_OBJECT
private slots:
    void tick_arbitrates_and_shows_access_data();
    void tick_arbitrates_and_shows_access();
    void host_server_comes_back_when_the_service_goes();
    void hung_service_manager_does_not_stall_the_window();
    void incoming_operators_listed_and_cut();
    void remote_clipboard_lands_locally_without_echo();
    void clipboard_never_passes_between_sessions();
    void incoming_chat_shown_as_plain_line();
    void incoming_chat_opens_window_to_answer_in();
};

void StatusTickTest::tick_arbitrates_and_shows_access_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QStringList>("host_calls");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("green");
    QTest::newRow("service serves")
        << "running" << true << QStringList({"host stop"}) << "● Hizmet açık"
        << "Quorvel hizmeti bağlantıları karşılıyor (kilit ekranı ve "
           "UAC dahil)."
        << true;
    QTest::newRow("agent silent") << "running" << false << QStringList({"host stop"})
                                  << "○ Hizmet yanıt vermiyor"
                                  << "Quorvel hizmeti çalışıyor ama erişim ajanı yanıt vermiyor; "
                                     "birkaç saniye içinde yeniden başlatılır."
                                  << false;
    QTest::newRow("no service") << "inactive" << true << QStringList() << "● Erişim açık"
                                << "Yerel bağlantı sunucusu çalışıyor." << true;
}

void StatusTickTest::tick_arbitrates_and_shows_access()
{
    QFETCH(QString, state);
    QFETCH(bool, agent);
    QFETCH(QStringList, host_calls);
    QFETCH(QString, badge);
    QFETCH(QString, tooltip);
    QFETCH(bool, green);
    ShellHarness h;
    h.window->show();
    h.log->service_active_calls = 0;
    QVERIFY(h.read_service(state, agent));
    h.log->events.clear();

    h.window->_refresh_periodic_status();

    QCOMPARE(h.log->events.filter(QStringLiteral("host ")), host_calls);
    // The agent is asked only while the service runs.
    QCOMPARE(h.log->service_active_calls > 0, state == "running");
    const LocalAccessUi &ui = access(h);
    QCOMPARE(ui.local_access_badge->text(), badge);
    QCOMPARE(ui.local_access_badge->toolTip(), tooltip);
    QVERIFY(ui.local_access_badge->styleSheet().contains(
        green ? QStringLiteral("#15803D") : QStringLiteral("#64748B")));
    QCOMPARE(ui.local_password_box->isVisible(), state != "running");
    QCOMPARE(ui.local_access_help->text(),
        state == "running"
            ? QStringLiteral("Bağlanacak kişiyle cihaz ID’nizi paylaşın; "
                             "bağlanırken gözetimsiz erişim parolası sorulur.")
            : QStringLiteral("Bağlanacak kişiyle cihaz ID’nizi ve geçici parolanızı paylaşın."));
}

void StatusTickTest::host_server_comes_back_when_the_service_goes()
{
    ShellHarness h(false);
    h.log->set_service(QStringLiteral("running"));
    h.build();
    const int listen_port = h.window->identity().listen_port();
    QCOMPARE(h.window->bound_port(), listen_port);

    // The service goes, and the port is taken: no access, tried again at every tick.
    QVERIFY(h.read_service(QStringLiteral("failed")));
    h.log->host_start_fails = true;
    h.log->events.clear();
    h.window->_refresh_periodic_status();
    h.window->_refresh_periodic_status();
    QCOMPARE(h.log->events.filter(QStringLiteral("host start")).size(), 2);
    QCOMPARE(access(h).local_access_badge->text(), QStringLiteral("○ Erişim kapalı"));
    QCOMPARE(h.window->bound_port(), listen_port);

    h.log->host_start_fails = false;
    h.log->host_start_port = 52777;
    h.window->_refresh_periodic_status();
    QCOMPARE(h.window->bound_port(), 52777);
    QVERIFY(h.log->events.contains(QStringLiteral("lan port 52777")));
    QCOMPARE(access(h).local_access_badge->text(), QStringLiteral("● Erişim açık"));

    // The service is back: the host server stops, the service's port is the one to reach.
    QVERIFY(h.read_service(QStringLiteral("running")));
    h.window->_refresh_periodic_status();
    QVERIFY(!h.log->host_running);
    QCOMPARE(h.window->bound_port(), listen_port);
}

void StatusTickTest::hung_service_manager_does_not_stall_the_window()
{
    ShellHarness h;
    h.window->show();
    QVERIFY(h.read_service(QStringLiteral("inactive")));
    // Every answer of the service manager now takes 2 s.
    h.log->set_service(QStringLiteral("running"), true, 2000);
    h.log->events.clear();

    // Ticks and the event loop go on while a reading hangs; each tick acts on the last one.
    QElapsedTimer clock;
    qint64 longest = 0;
    for (int tick = 0; tick < 3; ++tick) {
        clock.start();
        h.window->_refresh_periodic_status();
        longest = std::max(longest, clock.elapsed());
        clock.start();
        QTest::qWait(20);
        longest = std::max(longest, clock.elapsed() - 20);
    }
    QVERIFY2(longest <= 50, qPrintable(QStringLiteral("stalled %1 ms").arg(longest)));
    QCOMPARE(access(h).local_access_badge->text(), QStringLiteral("● Erişim açık"));
    QVERIFY(h.log->events.filter(QStringLiteral("host stop")).isEmpty());

    // The slow answer arrives, and the next tick hands the machine to the service.
    QTRY_COMPARE_WITH_TIMEOUT(h.window->status_ticker()->service_watcher()->cached().state,
        QStringLiteral("running"), 10000);
    h.window->_refresh_periodic_status();
    QCOMPARE(h.log->events.filter(QStringLiteral("host ")), QStringList{"host stop"});
    QCOMPARE(access(h).local_access_badge->text(), QStringLiteral("● Hizmet açık"));
}

void StatusTickTest::incoming_operators_listed_and_cut()
{
    ShellHarness h;
    h.window->show();
    h.open_session(QStringLiteral("Dış"), QStringLiteral("111222333"));
    h.log->incoming.insert(QStringLiteral("10.0.0.5:5000"),
        {QStringLiteral("129453341"), QStringLiteral("Ayşe <b>PC</b>"), QStringLiteral("view")});
    h.log->incoming.insert(QStringLiteral("10.0.0.6:6000"),
        {QStringLiteral("987654321"), QStringLiteral("Mehmet"), QStringLiteral("garip_mod")});

    h.window->_refresh_periodic_status();

    const LocalAccessUi &ui = access(h);
    QVERIFY(ui.incoming_container->isVisible());
    QTableWidget *table = ui.tbl_incoming;
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("129 453 341"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Ayşe <b>PC</b>"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("view"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("garip_mod"));
    auto *kick = qobject_cast<QPushButton *>(table->cellWidget(1, 3));
    QVERIFY(kick);
    QCOMPARE(kick->text(), QStringLiteral("Bağlantıyı Kes"));
    QCOMPARE(kick->objectName(), QStringLiteral("DangerBtn"));
    QCOMPARE(h.window->frame().session_count_badge->text(), QStringLiteral("3 aktif oturum"));

    kick->click();
    QCOMPARE(h.log->disconnected_peers, QStringList({"10.0.0.6:6000"}));

    // The row goes at the first tick after the server dropped the session.
    h.log->incoming.remove(QStringLiteral("10.0.0.6:6000"));
    h.log->incoming.remove(QStringLiteral("10.0.0.5:5000"));
    h.window->_refresh_periodic_status();
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!ui.incoming_container->isVisible());
    QCOMPARE(h.window->frame().session_count_badge->text(), QStringLiteral("1 aktif oturum"));
}

void StatusTickTest::remote_clipboard_lands_locally_without_echo()
{
    ShellHarness h;
    QClipboard *clipboard = QGuiApplication::clipboard();
    std::thread server([&h] {
        h.log->on_clipboard(QStringLiteral("10.0.0.5:5000"), QStringLiteral("uzak metin"));
    });
    server.join();
    QTRY_COMPARE(clipboard->text(), QStringLiteral("uzak metin"));
    QTest::qWait(20);
    // The change it caused locally is not sent back.
    QCOMPARE(h.log->clipboard_sent, QStringList());

    clipboard->setText(QStringLiteral("yerel kopya"));
    QTRY_COMPARE(h.log->clipboard_sent, QStringList({"yerel kopya"}));
}

void StatusTickTest::clipboard_never_passes_between_sessions()
{
    ShellHarness h;
    h.window->show();
    RemoteSessionWidget *panel =
        h.open_session(QStringLiteral("Müşteri"), QStringLiteral("111222333"));
    auto channel = std::static_pointer_cast<FakeChannel>(panel->channel());
    const auto sent_out = [&channel] {
        QStringList out;
        for (const FakeChannel::Sent &m : channel->sent_of_type(crypto_protocol::MSG_CLIPBOARD))
            out << m.record.value(QStringLiteral("text")).toString();
        return out;
    };
    QClipboard *clipboard = QGuiApplication::clipboard();

    // An incoming operator's text is not sent on to the machine this one controls...
    std::thread server([&h] {
        h.log->on_clipboard(QStringLiteral("10.0.0.5:5000"), QStringLiteral("operatörden"));
    });
    server.join();
    QTRY_COMPARE(clipboard->text(), QStringLiteral("operatörden"));
    // ...and the controlled machine's text is not handed to the incoming operators.
    emit panel->worker()->clipboard_received(QStringLiteral("müşteriden"));
    QTRY_COMPARE(clipboard->text(), QStringLiteral("müşteriden"));
    ShellHarness::settle();
    QCOMPARE(sent_out(), QStringList());
    QCOMPARE(h.log->clipboard_sent, QStringList());

    // A copy made here goes to both.
    clipboard->setText(QStringLiteral("yerel"));
    QTRY_COMPARE(h.log->clipboard_sent, QStringList({"yerel"}));
    QCOMPARE(sent_out(), QStringList({"yerel"}));
}

void StatusTickTest::incoming_chat_shown_as_plain_line()
{
    ShellHarness h;
    std::thread server([&h] {
        h.log->on_chat(QStringLiteral("10.0.0.5:5000"), QStringLiteral("Ayşe"),
            QStringLiteral("merhaba\n<b>dünya</b>"));
    });
    server.join();
    QTRY_VERIFY(!h.window->statusBar()->currentMessage().isEmpty());
    const QString line = h.window->statusBar()->currentMessage();
    QVERIFY(line.startsWith(QStringLiteral("Sohbet · Ayşe: merhaba")));
    QVERIFY(!line.contains(QLatin1Char('\n')));
}

void StatusTickTest::incoming_chat_opens_window_to_answer_in()
{
    ShellHarness h;
    const auto chat_windows = [] {
        QList<HostChatWindow *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *chat = qobject_cast<HostChatWindow *>(w))
                out << chat;
        return out;
    };
    const auto from = [&h](const QString &client_id, const QString &text) {
        std::thread server([&] {
            h.log->on_chat(client_id, QStringLiteral("Ayşe"), text);
        });
        server.join();
    };
    from(QStringLiteral("10.0.0.5:5000"), QStringLiteral("<b>merhaba</b>"));
    QTRY_COMPARE(chat_windows().size(), 1);
    HostChatWindow *chat = chat_windows().first();
    QVERIFY(chat->isVisible());
    QCOMPARE(chat->windowTitle(), QStringLiteral("Sohbet — Ayşe"));
    QVERIFY(chat->txt_history()->toPlainText().endsWith(QStringLiteral("] Ayşe: <b>merhaba</b>")));

    // A closed window comes back with the operator's next line; another operator gets one of
    // its own.
    chat->close();
    from(QStringLiteral("10.0.0.5:5000"), QStringLiteral("orada mısın?"));
    QTRY_VERIFY(chat->isVisible());
    QCOMPARE(chat->txt_history()->toPlainText().count(QLatin1Char('\n')), 1);
    from(QStringLiteral("10.0.0.6:5001"), QStringLiteral("selam"));
    QTRY_COMPARE(chat_windows().size(), 2);

    QTest::keyClicks(chat->inp_reply(), QStringLiteral("evet, geldim"));
    QTest::mouseClick(chat->btn_send(), Qt::LeftButton);
    QCOMPARE(h.log->chat_sent, QStringList{QStringLiteral("10.0.0.5:5000|evet, geldim")});
    QVERIFY(chat->txt_history()->toPlainText().endsWith(QStringLiteral("] Ben: evet, geldim")));
    QVERIFY(chat->inp_reply()->text().isEmpty());

    // A line that cannot leave stays in the field and says so.
    h.log->chat_send_fails = true;
    QTest::keyClicks(chat->inp_reply(), QStringLiteral("kayboldu mu?"));
    QTest::keyClick(chat->inp_reply(), Qt::Key_Return);
    QCOMPARE(chat->inp_reply()->text(), QStringLiteral("kayboldu mu?"));
    QVERIFY(chat->txt_history()->toPlainText().endsWith(
        QStringLiteral("Mesaj gönderilemedi: bu operatörün oturumu kapalı.")));
}

QTEST_MAIN(StatusTickTest)
#include "status_tick_test.moc"
