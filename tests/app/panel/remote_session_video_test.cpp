// Video settings, special keys, telemetry, the frame badge, input forwarding and the toolbar
// switches: what leaves on the channel and what the toolbar shows.
#include <QCheckBox>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/panel/remote_session_widget.h"
#include "app/session/interactive_remote_canvas.h"
#include "app/session/remote_client_worker.h"
#include "components/ui_components.h"
#include "tests/app/panel/panel_harness.h"

using crypto_protocol::MSG_INPUT_KEY;
using crypto_protocol::MSG_INPUT_MOUSE;
using crypto_protocol::MSG_VIDEO_CONFIG;

class RemoteSessionVideoTest : public QObject
{
    Q_OBJECT
private slots:
    void first_video_config_only_with_h264_data();
    void first_video_config_only_with_h264();
    void failing_channel_still_builds_a_wired_panel();
    void choices_send_the_full_settings();
    void monitors_are_filled_once_without_sending();
    void streamed_monitor_is_shown_data();
    void streamed_monitor_is_shown();
    void special_keys_data();
    void special_keys();
    void special_keys_on_closed_channel_reset_the_menu();
    void telemetry_shows_five_plain_lines();
    void frame_badge_data();
    void frame_badge();
    void input_events_are_forwarded_and_failures_dropped();
    void no_input_reaches_the_peer_before_the_first_frame();
    void toolbar_switches();
};

namespace {

QJsonObject full_config(int quality, double scale, int fps, int monitor, const QString &codec)
{
    return {{"quality", quality}, {"scale_factor", scale}, {"fps", fps}, {"monitor_index", monitor},
        {"force_keyframe", true}, {"codec", codec}};
}

QJsonArray monitors(std::initializer_list<int> indexes)
{
    QJsonArray out;
    for (int i : indexes)
        out.append(QJsonObject{{"index", i}});
    return out;
}

} // namespace

void RemoteSessionVideoTest::first_video_config_only_with_h264_data()
{
    QTest::addColumn<bool>("h264");
    QTest::newRow("h264 decoder") << true;
    QTest::newRow("no decoder") << false;
}

void RemoteSessionVideoTest::first_video_config_only_with_h264()
{
    QFETCH(bool, h264);
    HarnessOptions o;
    o.h264 = h264;
    PanelHarness h(o);
    const QVector<FakeChannel::Sent> sent = h.channel->sent();
    if (!h264) {
        QVERIFY(sent.isEmpty());
        return;
    }
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].type, MSG_VIDEO_CONFIG);
    QCOMPARE(sent[0].record, (QJsonObject{{"codec", "h264"}, {"force_keyframe", true}}));
}

void RemoteSessionVideoTest::failing_channel_still_builds_a_wired_panel()
{
    HarnessOptions o;
    o.h264 = true;
    o.fail_sends = true;
    PanelHarness h(o);
    QVERIFY(h.panel);
    QSignalSpy files(h.panel.data(), &RemoteSessionWidget::open_file_transfer_requested);
    h.ui().btn_files->click();
    QCOMPARE(files.count(), 1);
}

void RemoteSessionVideoTest::choices_send_the_full_settings()
{
    HarnessOptions o;
    o.h264 = true;
    PanelHarness h(o);
    h.channel->clear_sent();

    h.ui().cmb_quality->setCurrentIndex(3);
    QCOMPARE(h.channel->sent_of_type(MSG_VIDEO_CONFIG).size(), 1);
    QCOMPARE(h.channel->sent().last().record, full_config(92, 1.0, 12, 0, "h264"));

    // Re-selecting the current preset is no change and sends nothing.
    h.ui().cmb_quality->setCurrentIndex(3);
    QCOMPARE(h.channel->sent().size(), 1);

    emit h.worker->sys_info_ready({{"monitors", monitors({0, 1})}});
    PanelHarness::settle();
    h.ui().cmb_monitor->setCurrentIndex(1);
    QCOMPARE(h.channel->sent().last().record, full_config(92, 1.0, 12, 1, "h264"));

    // A machine without a decoder asks for JPEG in every full configuration.
    PanelHarness jpeg;
    jpeg.ui().cmb_quality->setCurrentIndex(0);
    QCOMPARE(jpeg.channel->sent().size(), 1);
    QCOMPARE(jpeg.channel->sent().last().record, full_config(50, 0.7, 22, 0, "jpeg"));

    // A closed channel: the send fails quietly and the choice stays as the operator set it.
    jpeg.channel->close();
    jpeg.ui().cmb_quality->setCurrentIndex(4);
    QCOMPARE(jpeg.ui().cmb_quality->currentText(), QStringLiteral("Akıcı 60 FPS"));
    QCOMPARE(jpeg.channel->sent().size(), 1);
}

void RemoteSessionVideoTest::monitors_are_filled_once_without_sending()
{
    PanelHarness h;
    auto *combo = h.ui().cmb_monitor;
    emit h.worker->sys_info_ready({{"hostname", "pc"}});
    PanelHarness::settle();
    QCOMPARE(combo->count(), 1);

    QJsonArray list = monitors({0});
    list.append(QJsonObject{}); // no index: monitor 0
    list.append(QJsonObject{{"index", 1}});
    emit h.worker->sys_info_ready({{"monitors", list}});
    PanelHarness::settle();
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("Ekran 1"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Ekran 1"));
    QCOMPARE(combo->itemData(1).toInt(), 0);
    QCOMPARE(combo->itemText(2), QStringLiteral("Ekran 2"));
    QCOMPARE(combo->itemData(2).toInt(), 1);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(h.channel->sent().isEmpty());

    emit h.worker->sys_info_ready({{"monitors", monitors({0, 1, 2, 3})}});
    PanelHarness::settle();
    QCOMPARE(combo->count(), 3);
}

void RemoteSessionVideoTest::streamed_monitor_is_shown_data()
{
    QTest::addColumn<QJsonArray>("listed");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("streamed");
    // The host streams monitor 0 until asked otherwise, or its first monitor without one.
    QTest::newRow("monitor 0 first") << monitors({0, 1}) << 0 << 0;
    QTest::newRow("monitor 0 listed later") << monitors({1, 0, 2}) << 1 << 0;
    QTest::newRow("no monitor 0") << monitors({2, 3}) << 0 << 2;
}

void RemoteSessionVideoTest::streamed_monitor_is_shown()
{
    QFETCH(QJsonArray, listed);
    QFETCH(int, current);
    QFETCH(int, streamed);
    PanelHarness h;
    auto *combo = h.ui().cmb_monitor;
    emit h.worker->sys_info_ready({{"monitors", listed}});
    PanelHarness::settle();
    QCOMPARE(combo->count(), listed.size());
    QCOMPARE(combo->currentIndex(), current);
    QCOMPARE(combo->currentData().toInt(), streamed);
    QCOMPARE(combo->currentText(), QStringLiteral("Ekran %1").arg(streamed + 1));
    QVERIFY(h.channel->sent().isEmpty());

    // The operator's next change keeps the monitor on screen.
    h.ui().cmb_quality->setCurrentIndex(2);
    QCOMPARE(h.channel->sent().size(), 1);
    QCOMPARE(h.channel->sent().last().record, full_config(82, 1.0, 15, streamed, "jpeg"));
}

void RemoteSessionVideoTest::special_keys_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::addColumn<QJsonObject>("record");
    const auto combo = [](const QStringList &keys) {
        return QJsonObject{{"action", "combo"}, {"keys", QJsonArray::fromStringList(keys)}};
    };
    QTest::newRow("Alt + Tab") << 1 << MSG_INPUT_KEY << combo({"Alt", "Tab"});
    QTest::newRow("Win / Başlat") << 2 << MSG_INPUT_KEY
                                  << QJsonObject{{"action", "press"}, {"key", "Super_L"}};
    QTest::newRow("Ctrl + Alt + Del") << 3 << MSG_INPUT_KEY << combo({"Control", "Alt", "Delete"});
    QTest::newRow("Ctrl + C") << 4 << MSG_INPUT_KEY << combo({"Control", "c"});
    QTest::newRow("Ctrl + V") << 5 << MSG_INPUT_KEY << combo({"Control", "v"});
    QTest::newRow("Ekranı Yenile")
        << 6 << MSG_VIDEO_CONFIG << QJsonObject{{"force_keyframe", true}};
}

void RemoteSessionVideoTest::special_keys()
{
    QFETCH(int, index);
    QFETCH(int, type);
    QFETCH(QJsonObject, record);
    PanelHarness h;
    auto *menu = h.ui().cmb_special_key;
    for (int round = 1; round <= 2; ++round) {
        menu->setCurrentIndex(index);
        QCOMPARE(menu->currentIndex(), 0);
        QCOMPARE(menu->currentText(), QStringLiteral("Tuş Gönder"));
        const QVector<FakeChannel::Sent> sent = h.channel->sent();
        QCOMPARE(sent.size(), round);
        QCOMPARE(sent.last().type, type);
        QCOMPARE(sent.last().record, record);
    }
}

void RemoteSessionVideoTest::special_keys_on_closed_channel_reset_the_menu()
{
    PanelHarness h;
    h.channel->close();
    h.ui().cmb_special_key->setCurrentIndex(3);
    QCOMPARE(h.ui().cmb_special_key->currentIndex(), 0);
    QVERIFY(h.channel->sent().isEmpty());
}

void RemoteSessionVideoTest::telemetry_shows_five_plain_lines()
{
    PanelHarness h;
    QLabel *label = h.drawer().lbl_telemetry;
    QCOMPARE(label->textFormat(), Qt::PlainText);

    emit h.worker->sys_info_ready({{"hostname", "<b>muhasebe</b>"}, {"username", "ayse"},
        {"os_name", "Windows 11"}, {"arch", "AMD64"}, {"cpu_percent", 12.5}, {"ram_percent", 40},
        {"ram_total_gb", 16.0}, {"disk_percent", 71}, {"uptime", "3 gün"},
        {"local_ips", QJsonArray{"10.0.0.5", "192.168.1.2"}}});
    PanelHarness::settle();
    QCOMPARE(label->text(),
        QStringLiteral("• Bilgisayar: <b>muhasebe</b> (ayse)\n"
                       "• İşletim Sistemi: Windows 11 (AMD64)\n"
                       "• CPU Kullanımı: %12.5 | RAM: %40 (16 GB)\n"
                       "• Disk Doluluk: %71 | Açık Süre: 3 gün\n"
                       "• Yerel IP: 10.0.0.5"));

    emit h.worker->sys_info_ready({});
    PanelHarness::settle();
    QCOMPARE(label->text(),
        QStringLiteral("• Bilgisayar: - (-)\n"
                       "• İşletim Sistemi: - (-)\n"
                       "• CPU Kullanımı: %0 | RAM: %0 (0 GB)\n"
                       "• Disk Doluluk: %0 | Açık Süre: -\n"
                       "• Yerel IP: -"));
}

void RemoteSessionVideoTest::frame_badge_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("remote");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QString>("badge");
    QTest::newRow("no encoder") << "" << QSize(1920, 1080) << QSize(1920, 1080) << 30.0
                                << "● 1920x1080 | 30.0 FPS";
    QTest::newRow("jpeg") << "jpeg" << QSize(1280, 720) << QSize(1280, 720) << 12.0
                          << "● 1280x720 | 12.0 FPS | JPEG";
    QTest::newRow("scaled frame shows full size")
        << "h264_nvenc" << QSize(1344, 756) << QSize(1920, 1080) << 59.8
        << "● 1920x1080 | 59.8 FPS | H.264 NVIDIA";
    QTest::newRow("zero fps, qsv")
        << "h264_qsv" << QSize(64, 32) << QSize(64, 32) << 0.0 << "● 64x32 | 0.0 FPS | H.264 Intel";
    QTest::newRow("amf") << "h264_amf" << QSize(8, 8) << QSize(8, 8) << 1.0
                         << "● 8x8 | 1.0 FPS | H.264 AMD";
    QTest::newRow("libx264") << "libx264" << QSize(8, 8) << QSize(8, 8) << 1.0
                             << "● 8x8 | 1.0 FPS | H.264 yazılım";
    QTest::newRow("unknown encoder")
        << "H264_NVENC" << QSize(8, 8) << QSize(8, 8) << 1.0 << "● 8x8 | 1.0 FPS";
}

void RemoteSessionVideoTest::frame_badge()
{
    QFETCH(QString, encoder);
    QFETCH(QSize, image);
    QFETCH(QSize, remote);
    QFETCH(double, fps);
    QFETCH(QString, badge);
    PanelHarness h;
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Turkish)); // decimal comma must not leak in
    emit h.worker->sys_info_ready({{"video_encoder", encoder}});
    QImage frame(image, QImage::Format_RGB888);
    frame.fill(Qt::blue);
    emit h.worker->frame_ready(frame, remote.width(), remote.height(), fps);
    PanelHarness::settle();
    QLocale::setDefault(previous);
    QCOMPARE(h.ui().lbl_stats->text(), badge);
    QCOMPARE(h.ui().canvas->current_qimage()->size(), image);

    // A later report without a known encoder drops the suffix from the next frame on.
    emit h.worker->sys_info_ready({});
    emit h.worker->frame_ready(frame, 10, 20, 5.0);
    PanelHarness::settle();
    QCOMPARE(h.ui().lbl_stats->text(), QStringLiteral("● 10x20 | 5.0 FPS"));
}

void RemoteSessionVideoTest::input_events_are_forwarded_and_failures_dropped()
{
    PanelHarness h;
    const QJsonObject move{{"action", "move"}, {"x", 10}, {"y", 20}};
    const QJsonObject key{{"action", "type"}, {"text", "a"}};
    emit h.ui().canvas->mouse_action(move);
    emit h.ui().canvas->key_action(key);
    QVector<FakeChannel::Sent> sent = h.channel->sent();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].type, MSG_INPUT_MOUSE);
    QCOMPARE(sent[0].record, move);
    QCOMPARE(sent[1].type, MSG_INPUT_KEY);
    QCOMPARE(sent[1].record, key);

    h.channel->fail_sends(QStringLiteral("Bağlantı koptu."));
    emit h.ui().canvas->mouse_action(move);
    h.channel->fail_sends({});
    emit h.ui().canvas->key_action(key);
    sent = h.channel->sent();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[2].type, MSG_INPUT_KEY);
}

void RemoteSessionVideoTest::no_input_reaches_the_peer_before_the_first_frame()
{
    PanelHarness h;
    h.host.show();
    InteractiveRemoteCanvas *canvas = h.ui().canvas;
    QVERIFY(QTest::qWaitForWindowExposed(&h.host));
    const QPoint centre = canvas->rect().center();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::keyClick(canvas, Qt::Key_A);
    QVERIFY(h.channel->sent_of_type(MSG_INPUT_MOUSE).isEmpty());
    QVERIFY(h.channel->sent_of_type(MSG_INPUT_KEY).isEmpty());

    // A frame the size of the canvas fills it: a widget point scales straight to the screen.
    QImage frame(canvas->size(), QImage::Format_RGB888);
    frame.fill(Qt::red);
    emit h.worker->frame_ready(frame, 1920, 1080, 30.0);
    PanelHarness::settle();
    canvas->grab();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre);
    QTest::keyClick(canvas, Qt::Key_A);
    const QVector<FakeChannel::Sent> mice = h.channel->sent_of_type(MSG_INPUT_MOUSE);
    QCOMPARE(mice.size(), 2);
    QCOMPARE(mice[0].record,
        (QJsonObject{{"action", "down"}, {"button", "left"},
            {"x", centre.x() * 1920 / canvas->width()},
            {"y", centre.y() * 1080 / canvas->height()}}));
    QCOMPARE(h.channel->sent_of_type(MSG_INPUT_KEY).size(), 1);
}

void RemoteSessionVideoTest::toolbar_switches()
{
    PanelHarness h;
    h.host.show();
    QFrame *drawer = h.drawer().side_drawer;
    h.drawer().btn_toggle_drawer->click();
    QVERIFY(!drawer->isVisible());
    h.drawer().btn_toggle_drawer->click();
    QVERIFY(drawer->isVisible());

    h.ui().chk_input->click();
    QVERIFY(!h.ui().canvas->input_enabled());
    h.ui().chk_input->click();
    QVERIFY(h.ui().canvas->input_enabled());

    h.ui().btn_files->click();
    QCOMPARE(h.host.file_page_requests, 1);
    QVERIFY(h.channel->sent().isEmpty());
}

QTEST_MAIN(RemoteSessionVideoTest)
#include "remote_session_video_test.moc"
