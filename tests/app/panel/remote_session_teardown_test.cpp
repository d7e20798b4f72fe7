// The one-shot end of a session from either side, with a real receive thread: one notice to
// the peer on a local close, one session_closed, the separate window gone without docking,
// and the panel deleted only once its thread has finished. Run under ASan for use-after-free.
#include <QElapsedTimer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "app/panel/detached_session_window.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/frame_decoder.h"
#include "app/session/remote_client_worker.h"
#include "app/session/seconds_clock.h"
#include "tests/app/panel/panel_harness.h"

using crypto_protocol::MSG_DISCONNECT;

class RemoteSessionTeardownTest : public QObject
{
    Q_OBJECT
private slots:
    void local_close_sends_one_notice_data();
    void local_close_sends_one_notice();
    void peer_end_closes_the_panel_cleanly_data();
    void peer_end_closes_the_panel_cleanly();
    void panel_outlives_finish_until_its_thread_ends();
    void panel_of_a_worker_that_never_ran_goes_on_the_next_pass();
    void closing_the_main_window_closes_every_session();
    void panel_destroyed_while_its_thread_runs_stops_it_data();
    void panel_destroyed_while_its_thread_runs_stops_it();
    void panel_destroyed_during_a_stuck_decode_does_not_wait_for_it();
};

namespace {

enum Place { Docked, Detached, FullscreenFromTab, FullscreenInWindow };

void put_panel(PanelHarness &h, Place place)
{
    h.host.show();
    if (place == Detached || place == FullscreenInWindow)
        h.presentation().btn_detach->click();
    if (place == FullscreenFromTab || place == FullscreenInWindow)
        h.presentation().btn_fullscreen->click();
}

void add_places()
{
    QTest::addColumn<int>("place");
    QTest::newRow("docked") << int(Docked);
    QTest::newRow("separate window") << int(Detached);
    QTest::newRow("fullscreen from tab") << int(FullscreenFromTab);
    QTest::newRow("fullscreen in window") << int(FullscreenInWindow);
}

const QJsonObject CLOSING_NOTICE{{"reason", "İstemci oturumu kapattı."}};

// A decoder that hangs on its first frame until the test lets it go (or ten seconds pass).
class StuckDecoder : public FrameDecoder
{
public:
    StuckDecoder(QSemaphore &entered, QSemaphore &release)
        : m_entered(entered)
        , m_release(release)
    {
    }
    std::optional<os_bridge::DecodedImage> decode_packet(const QByteArray &) override
    {
        m_entered.release();
        m_release.tryAcquire(1, 10000);
        return std::nullopt;
    }
    bool needs_keyframe() const override { return false; }
    void clear_needs_keyframe() override { }
    int orig_width() const override { return 0; }
    int orig_height() const override { return 0; }

private:
    QSemaphore &m_entered;
    QSemaphore &m_release;
};

} // namespace

void RemoteSessionTeardownTest::local_close_sends_one_notice_data()
{
    add_places();
}

void RemoteSessionTeardownTest::local_close_sends_one_notice()
{
    QFETCH(int, place);
    PanelHarness h;
    put_panel(h, Place(place));
    const int presentation_changes = h.host.presentation_detached.size();
    QPointer<DetachedSessionWindow> window = h.panel->detached_window();
    QPointer<RemoteClientWorker> worker = h.worker;
    QSignalSpy closed(h.panel.data(), &RemoteSessionWidget::session_closed);
    h.worker->start();

    QPushButton *button = place == FullscreenFromTab || place == FullscreenInWindow
        ? h.presentation().btn_fullscreen_disconnect
        : h.ui().btn_disconnect;
    button->click();
    button->click();

    const QVector<QJsonObject> notices = h.channel->notices_of_type(MSG_DISCONNECT);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0], CLOSING_NOTICE);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(h.host.closed_count, 1);
    QVERIFY(h.host.client_sessions.isEmpty());
    QCOMPARE(h.host.session_tabs->count(), 0);
    QVERIFY(h.host.detached_buttons.isEmpty());

    QTRY_VERIFY(h.panel.isNull());
    QVERIFY(worker.isNull());
    QVERIFY(window.isNull());
    // Closed from here: the window went without docking, and the worker ended silently.
    QCOMPARE(h.host.presentation_detached.size(), presentation_changes);
    QVERIFY(h.host.status_messages.isEmpty());
}

void RemoteSessionTeardownTest::peer_end_closes_the_panel_cleanly_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<QString>("status");
    const QString peer = QStringLiteral("● Uzak oturum kapandı: Kullanıcı ayrıldı.");
    const QString broken = QStringLiteral("● Uzak oturum kapandı: Bağlantı sonlandı: Soket hatası");
    QTest::newRow("peer closes, docked") << int(Docked) << false << peer;
    QTest::newRow("peer closes, separate window") << int(Detached) << false << peer;
    QTest::newRow("peer closes, fullscreen from tab") << int(FullscreenFromTab) << false << peer;
    QTest::newRow("channel breaks, docked") << int(Docked) << true << broken;
    QTest::newRow("channel breaks, fullscreen in window")
        << int(FullscreenInWindow) << true << broken;
}

void RemoteSessionTeardownTest::peer_end_closes_the_panel_cleanly()
{
    QFETCH(int, place);
    QFETCH(bool, broken);
    QFETCH(QString, status);
    PanelHarness h;
    put_panel(h, Place(place));
    const int presentation_changes = h.host.presentation_detached.size();
    QPointer<DetachedSessionWindow> window = h.panel->detached_window();
    h.worker->start();

    if (broken)
        h.channel->push_failure(QStringLiteral("Soket hatası"));
    else
        h.channel->push_json(MSG_DISCONNECT, {{"reason", "Kullanıcı ayrıldı."}});

    QTRY_VERIFY(h.panel.isNull());
    QVERIFY(window.isNull());
    QCOMPARE(h.host.status_messages, QStringList{status});
    QCOMPARE(h.host.closed_count, 1);
    QVERIFY(h.host.client_sessions.isEmpty());
    QCOMPARE(h.host.presentation_detached.size(), presentation_changes);
    QVERIFY(h.channel->notices_of_type(MSG_DISCONNECT).isEmpty());
    QVERIFY(h.channel->closed());
}

void RemoteSessionTeardownTest::panel_outlives_finish_until_its_thread_ends()
{
    PanelHarness h;
    h.worker->start();
    h.panel->_finish_session();
    h.panel->_finish_session();
    QCOMPARE(h.host.closed_count, 1);
    // The thread still blocks in its receive: the hidden panel must stay a whole object.
    PanelHarness::settle();
    QVERIFY(h.panel);
    QVERIFY(h.worker->isRunning());
    emit h.worker->chat_received("Ayşe", "geç kalan satır", "10:00:00");
    PanelHarness::settle();

    h.channel->push_failure(QStringLiteral("Soket hatası"));
    QTRY_VERIFY(h.panel.isNull());
    // No longer listed: the late end report changes nothing.
    QVERIFY(h.host.status_messages.isEmpty());
    QCOMPARE(h.host.closed_count, 1);
}

void RemoteSessionTeardownTest::panel_of_a_worker_that_never_ran_goes_on_the_next_pass()
{
    PanelHarness h;
    h.ui().btn_disconnect->click();
    QCOMPARE(h.channel->notices_of_type(MSG_DISCONNECT).size(), 1);
    QVERIFY(h.panel);
    PanelHarness::settle();
    QVERIFY(h.panel.isNull());
}

void RemoteSessionTeardownTest::closing_the_main_window_closes_every_session()
{
    FakeSessionHost host;
    QList<std::shared_ptr<FakeChannel>> channels;
    QList<QPointer<RemoteSessionWidget>> panels;
    for (int i = 0; i < 3; ++i) {
        auto channel = std::make_shared<FakeChannel>();
        channel->set_peer_name(QStringLiteral("PC %1").arg(i));
        channel->set_peer_device_id(QStringLiteral("10000000%1").arg(i));
        auto *worker = new RemoteClientWorker(channel);
        auto *panel = new RemoteSessionWidget(channel, worker, QStringLiteral("Operatör"));
        host.add_session(panel);
        worker->start();
        channels << channel;
        panels << panel;
    }
    host.show();
    panels[1]->presentation().ui().btn_detach->click();

    host.close_all_sessions();
    QCOMPARE(host.closed_count, 3);
    QVERIFY(host.client_sessions.isEmpty());
    for (const auto &channel : channels) {
        QCOMPARE(channel->notices_of_type(MSG_DISCONNECT).size(), 1);
        QCOMPARE(channel->notices_of_type(MSG_DISCONNECT)[0], CLOSING_NOTICE);
    }
    for (const auto &panel : panels)
        QTRY_VERIFY(panel.isNull());
}

void RemoteSessionTeardownTest::panel_destroyed_while_its_thread_runs_stops_it_data()
{
    QTest::addColumn<bool>("finished_first");
    QTest::addColumn<int>("notices");
    QTest::newRow("without a teardown") << false << 1;
    QTest::newRow("after a teardown that left the thread running") << true << 0;
}

void RemoteSessionTeardownTest::panel_destroyed_while_its_thread_runs_stops_it()
{
    QFETCH(bool, finished_first);
    QFETCH(int, notices);
    auto h = std::make_unique<PanelHarness>();
    QPointer<RemoteClientWorker> worker = h->worker;
    h->worker->start();
    QTRY_VERIFY(h->channel->receiver_waiting());
    if (finished_first)
        h->panel->_finish_session();
    std::shared_ptr<FakeChannel> channel = h->channel;
    h.reset(); // deletes the panel while its thread blocks in a receive
    QVERIFY(worker.isNull());
    QVERIFY(channel->closed());
    QCOMPARE(channel->notices_of_type(MSG_DISCONNECT).size(), notices);
}

void RemoteSessionTeardownTest::panel_destroyed_during_a_stuck_decode_does_not_wait_for_it()
{
    QSemaphore entered;
    QSemaphore release;
    FakeSessionHost host;
    auto channel = std::make_shared<FakeChannel>();
    QPointer<RemoteClientWorker> worker = new RemoteClientWorker(
        channel, std::make_unique<StuckDecoder>(entered, release), steady_seconds);
    auto *panel = new RemoteSessionWidget(channel, worker, QStringLiteral("Operatör"));
    host.add_session(panel);
    worker->start();
    channel->push(crypto_protocol::MSG_VIDEO_FRAME, "kare");
    QVERIFY(entered.tryAcquire(1, 5000));

    QElapsedTimer timer;
    timer.start();
    delete panel;
    // Generous: the point is that the GUI thread is not held until the decode ends.
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(worker);
    QVERIFY(channel->closed());

    // The worker ends once its frame does, and releases itself; nothing of the panel is touched.
    release.release();
    QTRY_VERIFY(worker.isNull());
    QCOMPARE(channel->notices_of_type(MSG_DISCONNECT).size(), 1);
}

QTEST_MAIN(RemoteSessionTeardownTest)
#include "remote_session_teardown_test.moc"
