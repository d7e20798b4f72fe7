// Clipboard exchange: each text crosses once, is never echoed back, and is cut at 65,536 code
// points in both directions; only "full" sessions take part, a local copy goes only to the
// session the user works in, and a host's text never reaches another session.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/panel/detached_session_window.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"
#include "tests/app/panel/panel_harness.h"

using crypto_protocol::MSG_CLIPBOARD;

class RemoteSessionClipboardTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void local_copy_is_sent_once();
    void remote_text_is_applied_once_without_echo();
    void limit_counts_code_points_data();
    void limit_counts_code_points();
    void closed_or_failing_channel_sends_nothing_more();
    void modes_and_sessions_data();
    void modes_and_sessions();
};

namespace {

QClipboard *clipboard()
{
    return QApplication::clipboard();
}

QStringList sent_texts(const PanelHarness &h)
{
    QStringList out;
    for (const FakeChannel::Sent &m : h.channel->sent_of_type(MSG_CLIPBOARD))
        out << m.record.value("text").toString();
    return out;
}

void copy_locally(const QString &text)
{
    clipboard()->setText(text);
    PanelHarness::settle();
}

// A text of `points` code points whose last one lies outside the Basic Multilingual Plane.
QString text_of_code_points(int points)
{
    QString s(points - 1, QLatin1Char('a'));
    s += QString::fromUcs4(U"😀", 1);
    return s;
}

} // namespace

void RemoteSessionClipboardTest::init()
{
    copy_locally(QStringLiteral("önceki metin"));
}

void RemoteSessionClipboardTest::local_copy_is_sent_once()
{
    PanelHarness h;
    // What was on the clipboard when the session was wired is not sent.
    copy_locally(QStringLiteral("önceki metin"));
    QVERIFY(sent_texts(h).isEmpty());

    copy_locally(QStringLiteral("abc"));
    copy_locally(QStringLiteral("abc"));
    QCOMPARE(sent_texts(h), QStringList{"abc"});
    QCOMPARE(h.channel->sent_of_type(MSG_CLIPBOARD).first().record, (QJsonObject{{"text", "abc"}}));

    // A clipboard without text (an image only) sends nothing.
    auto *image_only = new QMimeData;
    image_only->setImageData(QImage(4, 4, QImage::Format_RGB32));
    clipboard()->setMimeData(image_only);
    PanelHarness::settle();
    QCOMPARE(sent_texts(h).size(), 1);
}

void RemoteSessionClipboardTest::remote_text_is_applied_once_without_echo()
{
    PanelHarness h;
    int changes = 0;
    connect(clipboard(), &QClipboard::dataChanged, this, [&changes] {
        ++changes;
    });

    emit h.worker->clipboard_received(QStringLiteral("uzak metin"));
    PanelHarness::settle();
    QCOMPARE(clipboard()->text(), QStringLiteral("uzak metin"));
    QCOMPARE(changes, 1);
    QVERIFY(sent_texts(h).isEmpty());

    emit h.worker->clipboard_received(QStringLiteral("uzak metin"));
    emit h.worker->clipboard_received(QString());
    PanelHarness::settle();
    QCOMPARE(changes, 1);

    // A text this side sent is not taken back when the peer echoes it.
    copy_locally(QStringLiteral("yerel"));
    QCOMPARE(sent_texts(h), QStringList{"yerel"});
    copy_locally(QStringLiteral("başka"));
    const int before = changes;
    emit h.worker->clipboard_received(QStringLiteral("başka"));
    PanelHarness::settle();
    QCOMPARE(changes, before);
    disconnect(clipboard(), nullptr, this, nullptr);
}

void RemoteSessionClipboardTest::limit_counts_code_points_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("kept_points");
    QTest::newRow("65,536 whole, astral last") << 65536 << 65536;
    QTest::newRow("65,537 cut") << 65537 << 65536;
    QTest::newRow("70,000 cut") << 70000 << 65536;
}

void RemoteSessionClipboardTest::limit_counts_code_points()
{
    QFETCH(int, points);
    QFETCH(int, kept_points);
    const QString text = text_of_code_points(points);
    const QString expected = QString::fromUcs4(text.toUcs4().constData(), kept_points);

    PanelHarness h;
    copy_locally(text);
    QCOMPARE(sent_texts(h).size(), 1);
    QCOMPARE(sent_texts(h).first().toUcs4().size(), kept_points);
    QCOMPARE(sent_texts(h).first(), expected);

    copy_locally(QStringLiteral("ara"));
    emit h.worker->clipboard_received(text);
    PanelHarness::settle();
    QCOMPARE(clipboard()->text(), expected);
}

void RemoteSessionClipboardTest::closed_or_failing_channel_sends_nothing_more()
{
    PanelHarness failing;
    failing.channel->fail_sends(QStringLiteral("Bağlantı koptu."));
    copy_locally(QStringLiteral("bir"));
    failing.channel->fail_sends({});
    // The text that failed stays the last one and is not retried.
    clipboard()->clear();
    copy_locally(QStringLiteral("bir"));
    QVERIFY(sent_texts(failing).isEmpty());

    PanelHarness closed;
    closed.channel->close();
    copy_locally(QStringLiteral("iki"));
    QVERIFY(sent_texts(closed).isEmpty());
    // A text the worker still delivers is applied as usual.
    emit closed.worker->clipboard_received(QStringLiteral("üç"));
    PanelHarness::settle();
    QCOMPARE(clipboard()->text(), QStringLiteral("üç"));
}

void RemoteSessionClipboardTest::modes_and_sessions_data()
{
    QTest::addColumn<QString>("mode_a");
    QTest::addColumn<QString>("mode_b");
    QTest::addColumn<QString>("working"); ///< "a" or "b" on top of the tabs, "b window", "a tab"
    QTest::addColumn<QString>("local_to"); ///< the session a local copy goes to, if any
    QTest::addColumn<bool>("applied_from_a");
    QTest::addColumn<bool>("applied_from_b");
    QTest::newRow("full, first tab") << "full"
                                     << "full"
                                     << "a"
                                     << "a" << true << true;
    QTest::newRow("full, second tab") << "full"
                                      << "full"
                                      << "b"
                                      << "b" << true << true;
    QTest::newRow("full, active separate window") << "full"
                                                  << "full"
                                                  << "b window"
                                                  << "b" << true << true;
    QTest::newRow("full, separate window in the background") << "full"
                                                             << "full"
                                                             << "a tab"
                                                             << "a" << true << true;
    QTest::newRow("view") << "view"
                          << "view"
                          << "a"
                          << "" << false << false;
    QTest::newRow("file_only") << "file_only"
                               << "file_only"
                               << "a"
                               << "" << false << false;
    QTest::newRow("view in front of full") << "view"
                                           << "full"
                                           << "a"
                                           << "" << false << true;
    QTest::newRow("file_only in front of full") << "full"
                                                << "file_only"
                                                << "b"
                                                << "" << true << false;
}

void RemoteSessionClipboardTest::modes_and_sessions()
{
    QFETCH(QString, mode_a);
    QFETCH(QString, mode_b);
    QFETCH(QString, working);
    QFETCH(QString, local_to);
    QFETCH(bool, applied_from_a);
    QFETCH(bool, applied_from_b);
    HarnessOptions a_options;
    a_options.mode = mode_a;
    HarnessOptions b_options;
    b_options.mode = mode_b;
    b_options.peer_id = QStringLiteral("222333444");
    PanelHarness a(a_options);
    PanelHarness b(b_options, &a.host);
    a.host.show();
    if (working == QLatin1String("a"))
        a.host.session_tabs->setCurrentWidget(a.panel);
    if (working.endsWith(QLatin1String("window")) || working.endsWith(QLatin1String("tab")))
        b.presentation().btn_detach->click();
    PanelHarness::settle();
    QWidget *active = working == QLatin1String("b window")
        ? static_cast<QWidget *>(b.panel->detached_window())
        : &a.host;
    QApplication::setActiveWindow(active);
    QCOMPARE(QApplication::activeWindow(), active);

    const auto sent_to = [&](const QString &to, const QStringList &texts) {
        return local_to == to ? texts : QStringList();
    };
    copy_locally(QStringLiteral("yerel"));
    QCOMPARE(sent_texts(a), sent_to("a", {"yerel"}));
    QCOMPARE(sent_texts(b), sent_to("b", {"yerel"}));

    // A host's text lands here only in "full", and goes to no session: not back, not across.
    emit a.worker->clipboard_received(QStringLiteral("A'dan"));
    PanelHarness::settle();
    QCOMPARE(
        clipboard()->text(), applied_from_a ? QStringLiteral("A'dan") : QStringLiteral("yerel"));
    emit b.worker->clipboard_received(QStringLiteral("B'den"));
    PanelHarness::settle();
    QCOMPARE(clipboard()->text(),
        applied_from_b ? QStringLiteral("B'den")
                       : (applied_from_a ? QStringLiteral("A'dan") : QStringLiteral("yerel")));
    QCOMPARE(sent_texts(a), sent_to("a", {"yerel"}));
    QCOMPARE(sent_texts(b), sent_to("b", {"yerel"}));

    // The next real local copy goes out again.
    copy_locally(QStringLiteral("yeni yerel"));
    QCOMPARE(sent_texts(a), sent_to("a", {"yerel", "yeni yerel"}));
    QCOMPARE(sent_texts(b), sent_to("b", {"yerel", "yeni yerel"}));
}

QTEST_MAIN(RemoteSessionClipboardTest)
#include "remote_session_clipboard_test.moc"
