// The receive worker against a scripted channel and decoder: what each incoming message turns
// into (signals on the GUI thread, replies on the channel), and that every end of a session
// reaches the GUI except the operator's own close.
#include <deque>
#include <memory>
#include <thread>

#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "app/session/remote_client_worker.h"
#include "tests/support/fake_channel.h"

using namespace crypto_protocol;

namespace {

// Decodes payloads written as small commands, so a table row says what the decoder does:
//   "img W H OW OH [kf]"  a W x H picture of a remote screen OW x OH
//   "img W H OW OH part X Y PW PH"  the same, changed from the one before only there
//   "none [kf]"           no picture
//   "short W H"           a picture whose buffer lacks its last byte
//   "throw TEXT"          an unusable packet
// "kf" raises needs_keyframe. With a display box set, pictures come out as BGRX of the box's
// size, as a decoder that fits them for the screen gives them.
class ScriptedDecoder : public FrameDecoder
{
public:
    std::optional<os_bridge::DecodedImage> decode_packet(const QByteArray &payload) override
    {
        const QList<QByteArray> words = payload.split(' ');
        if (words.first() == "throw")
            throw std::runtime_error(payload.mid(6).toStdString());
        m_keyframe = m_keyframe || words.last() == "kf";
        if (words.first() == "none")
            return std::nullopt;
        os_bridge::DecodedImage image;
        image.width = m_box.isEmpty() ? words.at(1).toInt() : m_box.width();
        image.height = m_box.isEmpty() ? words.at(2).toInt() : m_box.height();
        image.bgrx = !m_box.isEmpty();
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (image.bgrx)
                    image.rgb.append(char(7))
                        .append(char(y * 10))
                        .append(char(x * 10))
                        .append(char(255));
                else
                    image.rgb.append(char(x * 10)).append(char(y * 10)).append(char(7));
            }
        }
        if (const int part = words.indexOf("part"); part > 0) {
            image.partial = true;
            image.changed = {QRect(words.at(part + 1).toInt(), words.at(part + 2).toInt(),
                words.at(part + 3).toInt(), words.at(part + 4).toInt())};
        }
        if (words.first() == "short") {
            image.rgb.chop(1);
        } else {
            m_orig_w = words.at(3).toInt();
            m_orig_h = words.at(4).toInt();
        }
        return image;
    }
    bool needs_keyframe() const override { return m_keyframe; }
    void clear_needs_keyframe() override { m_keyframe = false; }
    int orig_width() const override { return m_orig_w; }
    int orig_height() const override { return m_orig_h; }
    void set_display_box(const QSize &box) override { m_box = box; }

private:
    QSize m_box;
    bool m_keyframe = false;
    int m_orig_w = 0;
    int m_orig_h = 0;
};

// Hands out the scripted times in order, then keeps giving the last one.
struct ScriptedClock
{
    std::shared_ptr<std::deque<double>> times;
    double operator()() const
    {
        const double now = times->front();
        if (times->size() > 1)
            times->pop_front();
        return now;
    }
};

struct Step
{
    int type = 0;
    QByteArray payload;
    bool failure = false;
};

Step in(int type, const char *payload = "")
{
    return {type, QByteArray(payload), false};
}

Step broken(const char *text)
{
    return {0, QByteArray(text), true};
}

const Step BYE = in(MSG_DISCONNECT, R"({"reason":"bitti"})");

QString json_text(const QJsonObject &record)
{
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

} // namespace

Q_DECLARE_METATYPE(QVector<Step>)

// Lives on the GUI thread and notes every signal in arrival order, and where it ran.
class Recorder : public QObject
{
    Q_OBJECT
public:
    explicit Recorder(RemoteClientWorker &worker)
    {
        const auto q = Qt::QueuedConnection;
        connect(
            &worker, &RemoteClientWorker::frame_ready, this,
            [this](const QImage &img, int ow, int oh, double fps) {
                frames.append(img);
                note(QStringLiteral("frame %1x%2 %3x%4 %5")
                         .arg(img.width())
                         .arg(img.height())
                         .arg(ow)
                         .arg(oh)
                         .arg(fps));
            },
            q);
        connect(
            &worker, &RemoteClientWorker::sys_info_ready, this,
            [this](const QJsonObject &r) {
                note(QStringLiteral("sys_info ") + json_text(r));
            },
            q);
        connect(
            &worker, &RemoteClientWorker::chat_received, this,
            [this](const QString &s, const QString &t, const QString &time) {
                note(QStringLiteral("chat %1|%2|%3").arg(s, t, time));
            },
            q);
        connect(
            &worker, &RemoteClientWorker::file_resp_ready, this,
            [this](const QJsonObject &r) {
                note(QStringLiteral("file_resp ") + json_text(r));
            },
            q);
        connect(
            &worker, &RemoteClientWorker::cmd_resp_ready, this,
            [this](const QJsonObject &r) {
                note(QStringLiteral("cmd_resp ") + json_text(r));
            },
            q);
        connect(
            &worker, &RemoteClientWorker::unattended_resp_ready, this,
            [this](const QJsonObject &r) {
                note(QStringLiteral("unattended ") + json_text(r));
            },
            q);
        connect(
            &worker, &RemoteClientWorker::clipboard_received, this,
            [this](const QString &t) {
                note(QStringLiteral("clipboard ") + t);
            },
            q);
        connect(
            &worker, &RemoteClientWorker::disconnected, this,
            [this](const QString &r) {
                note(QStringLiteral("disconnected ") + r);
            },
            q);
    }

    /// Stands in for a running transfer that takes every chunk; each is noted, in arrival order
    /// with the signals, on the GUI thread.
    void take_chunks(RemoteClientWorker &worker)
    {
        chunk_route = worker.transfer_router().add(
            {{}, [this](const QByteArray &payload) {
                 QMetaObject::invokeMethod(
                     this,
                     [this, payload] {
                         note(QStringLiteral("file_data ")
                             + QString::fromLatin1(payload.toHex(' ')));
                     },
                     Qt::QueuedConnection);
                 return true;
             }});
    }

    void note(const QString &event)
    {
        events.append(event);
        on_gui_thread = on_gui_thread && QThread::currentThread() == thread();
    }

    QStringList events;
    QVector<QImage> frames;
    bool on_gui_thread = true;
    TransferRouter::Registration chunk_route;
};

class RemoteClientWorkerTest : public QObject
{
    Q_OBJECT
private slots:
    void incoming_messages_data();
    void incoming_messages();
    void frame_rate_data();
    void frame_rate();
    void a_flood_leaves_one_frame_waiting_and_the_newest_wins();
    void a_replaced_picture_hands_its_changes_on();
    void frames_own_their_pixels_data();
    void frames_own_their_pixels();
    void every_end_but_the_operators_is_reported_data();
    void every_end_but_the_operators_is_reported();
    void running_transfers_take_their_replies_and_chunks_on_the_receive_thread();
    void destroying_a_running_worker_stops_it();
    void the_bridge_decoder_refuses_a_bad_frame_header();

private:
    struct Session
    {
        std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
        std::unique_ptr<RemoteClientWorker> worker;
        std::unique_ptr<Recorder> recorder;
    };
    static std::unique_ptr<Session> make_session(
        const QVector<Step> &script, std::deque<double> times = {0.0});
    static void finish(Session &session);
    QVector<QRegion> regions_emitted(const QVector<Step> &flood);
};

std::unique_ptr<RemoteClientWorkerTest::Session> RemoteClientWorkerTest::make_session(
    const QVector<Step> &script, std::deque<double> times)
{
    auto session = std::make_unique<Session>();
    for (const Step &step : script) {
        if (step.failure)
            session->channel->push_failure(QString::fromUtf8(step.payload));
        else
            session->channel->push(step.type, step.payload);
    }
    session->worker =
        std::make_unique<RemoteClientWorker>(session->channel, std::make_unique<ScriptedDecoder>(),
            ScriptedClock{std::make_shared<std::deque<double>>(std::move(times))});
    session->recorder = std::make_unique<Recorder>(*session->worker);
    return session;
}

void RemoteClientWorkerTest::finish(Session &session)
{
    QVERIFY(session.worker->wait(5000));
    QCoreApplication::sendPostedEvents();
    QVERIFY(session.recorder->on_gui_thread);
}

// An expected event may end in "*" (any rest) and hold <TIME> (a local HH:MM:SS).
static bool matches(const QString &expected, const QString &actual)
{
    QString pattern = QRegularExpression::escape(expected);
    pattern.replace(QRegularExpression::escape(QStringLiteral("<TIME>")),
        QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    if (pattern.endsWith(QStringLiteral("\\*")))
        pattern.replace(pattern.size() - 2, 2, QStringLiteral(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
        .match(actual)
        .hasMatch();
}

void RemoteClientWorkerTest::incoming_messages_data()
{
    QTest::addColumn<QVector<Step>>("script");
    QTest::addColumn<bool>("sends_fail");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("replies");

    const QString bye = QStringLiteral("disconnected bitti");
    const QString ended = QStringLiteral("disconnected Bağlantı sonlandı: *");
    const QString keyframe = QStringLiteral(R"(json 2 {"force_keyframe":true})");
    auto row = [](const char *name, QVector<Step> script, QStringList events,
                   QStringList replies = {}, bool sends_fail = false) {
        QTest::newRow(name) << script << sends_fail << events << replies;
    };

    row("system info", {in(MSG_SYS_INFO, R"({"hostname":"pc","cpu_percent":12})"), BYE},
        {R"(sys_info {"cpu_percent":12,"hostname":"pc"})", bye});
    row("system info empty", {in(MSG_SYS_INFO, "{}"), BYE}, {"sys_info {}", bye});
    row("system info bad json", {in(MSG_SYS_INFO, "{\"hostname\":"), BYE}, {ended});
    row("system info not an object", {in(MSG_SYS_INFO, "[1,2]"), BYE}, {ended});
    row("system info bad utf-8", {in(MSG_SYS_INFO, "{\"hostname\":\"\xff\xfe\"}"), BYE},
        {"disconnected Bağlantı sonlandı: geçersiz UTF-8 verisi"});
    row("system info empty payload", {in(MSG_SYS_INFO), BYE}, {ended});
    row("chat", {in(MSG_CHAT, R"({"sender":"Ali","text":"merhaba","time":"10:00:00"})"), BYE},
        {"chat Ali|merhaba|10:00:00", bye});
    row("chat empty object", {in(MSG_CHAT, "{}"), BYE}, {"chat Uzak Makine||<TIME>", bye});
    row("chat null sender", {in(MSG_CHAT, R"({"sender":null,"text":"selam"})"), BYE},
        {"chat Uzak Makine|selam|<TIME>", bye});
    row("chat text not text", {in(MSG_CHAT, R"({"text":5})"), BYE},
        {"disconnected Bağlantı sonlandı: 'text' alanı metin değil"});
    row("chat not an object", {in(MSG_CHAT, "\"merhaba\""), BYE}, {ended});
    row("file response", {in(MSG_FILE_RESP, R"({"op":"list","ok":true,"entries":[]})"), BYE},
        {R"(file_resp {"entries":[],"ok":true,"op":"list"})", bye});
    row("file data, passed on as it came",
        {in(MSG_FILE_DATA,
             "\x01"
             "a\xff"),
            BYE},
        {"file_data 01 61 ff", bye});
    row("command response", {in(MSG_CMD_RESP, R"({"op":"exec","output":"tamam"})"), BYE},
        {R"(cmd_resp {"op":"exec","output":"tamam"})", bye});
    row("unattended response", {in(MSG_SET_UNATTENDED_RESP, "{}"), BYE}, {"unattended {}", bye});
    row("clipboard", {in(MSG_CLIPBOARD, R"({"text":"kopya"})"), BYE}, {"clipboard kopya", bye});
    row("clipboard empty object", {in(MSG_CLIPBOARD, "{}"), BYE}, {"clipboard ", bye});
    row("clipboard not an object", {in(MSG_CLIPBOARD, "7"), BYE}, {ended});
    row("ping", {in(MSG_PING, "\x01\x02z"), in(MSG_PING), BYE}, {bye},
        {"packet 13 01 02 7a", "packet 13 "});
    row("pong failing to send", {in(MSG_PING, "a"), BYE},
        {"disconnected Bağlantı sonlandı: gönderilemedi"}, {}, true);
    row("types not read here",
        {in(MSG_VIDEO_CONFIG, "{}"), in(MSG_PONG, "x"), in(MSG_INPUT_KEY, "{}"), in(999, "x"), BYE},
        {bye});
    row("peer closes with reason", {in(MSG_DISCONNECT, R"({"reason":"Sunucu kapandı"})")},
        {"disconnected Sunucu kapandı"});
    row("peer closes with empty payload", {in(MSG_DISCONNECT)},
        {"disconnected Karşı taraf bağlantıyı kapattı."});
    row("peer closes without reason", {in(MSG_DISCONNECT, "{}")},
        {"disconnected Karşı taraf bağlantıyı kapattı."});
    row("peer closes with bad json", {in(MSG_DISCONNECT, "{")}, {ended});
    row("nothing read after the notice", {BYE, in(MSG_SYS_INFO, "{}")}, {bye});
    row("broken connection", {in(MSG_CHAT, R"({"text":"a","time":"t"})"), broken("koptu")},
        {"chat Uzak Makine|a|t", "disconnected Bağlantı sonlandı: koptu"});
    row("frame", {in(MSG_VIDEO_FRAME, "img 4 2 1920 1080"), BYE}, {"frame 4x2 1920x1080 15", bye});
    row("frame smaller than the screen with keyframe asked",
        {in(MSG_VIDEO_FRAME, "img 4 2 8 4 kf"), BYE}, {"frame 4x2 8x4 15", bye}, {keyframe});
    row("frame without picture", {in(MSG_VIDEO_FRAME, "none"), BYE}, {bye});
    row("frame without picture needing a keyframe",
        {in(MSG_VIDEO_FRAME, "none kf"), in(MSG_VIDEO_FRAME, "none"), BYE}, {bye}, {keyframe});
    row("frame with short buffer", {in(MSG_VIDEO_FRAME, "short 4 2"), BYE}, {bye}, {keyframe});
    row("frame decoder fails", {in(MSG_VIDEO_FRAME, "throw bozuk paket"), BYE},
        {"disconnected Bağlantı sonlandı: bozuk paket"});
    row("keyframe request failing to send", {in(MSG_VIDEO_FRAME, "none kf"), BYE},
        {"disconnected Bağlantı sonlandı: gönderilemedi"}, {}, true);
    // A record far beyond what its kind needs is refused before it is parsed.
    QByteArray many = "{\"hostname\":\"pc\",\"x\":[{}";
    while (many.size() <= 64 * 1024)
        many += ",{}";
    many += "]}";
    row("system info too large", {{MSG_SYS_INFO, many, false}, BYE},
        {QStringLiteral("disconnected Bağlantı sonlandı: 3 türündeki kayıt %1 bayt; en çok "
                        "65536 bayt olabilir")
                .arg(many.size())});
}

void RemoteClientWorkerTest::incoming_messages()
{
    QFETCH(QVector<Step>, script);
    QFETCH(bool, sends_fail);
    QFETCH(QStringList, events);
    QFETCH(QStringList, replies);

    auto session = make_session(script);
    session->recorder->take_chunks(*session->worker);
    if (sends_fail)
        session->channel->fail_sends(QStringLiteral("gönderilemedi"));
    session->worker->start();
    finish(*session);

    const QStringList &got = session->recorder->events;
    QCOMPARE(got.size(), events.size());
    for (int i = 0; i < events.size(); ++i)
        QVERIFY2(matches(events.at(i), got.at(i)), qPrintable(got.at(i)));

    QStringList sent;
    for (const FakeChannel::Sent &s : session->channel->sent()) {
        QCOMPARE(s.thread, static_cast<QThread *>(session->worker.get()));
        sent.append(s.json ? QStringLiteral("json %1 %2").arg(s.type).arg(json_text(s.record))
                           : QStringLiteral("packet %1 %2")
                                 .arg(s.type)
                                 .arg(QString::fromLatin1(s.payload.toHex(' '))));
    }
    QCOMPARE(sent, replies);

    // The worker always leaves the channel closed, without a notice of its own.
    const auto closes = session->channel->closes();
    QCOMPARE(closes.size(), 1);
    QVERIFY(!closes.last().with_notice);
}

void RemoteClientWorkerTest::frame_rate_data()
{
    QTest::addColumn<QVector<Step>>("frames");
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QStringList>("rates");

    const Step frame = in(MSG_VIDEO_FRAME, "img 2 2 2 2");
    const Step empty = in(MSG_VIDEO_FRAME, "none");
    QTest::newRow("before the first window closes") << QVector<Step>{frame,
        frame} << QVector<double>{10.0, 10.1, 10.79} << QStringList{"15", "15"};
    QTest::newRow("first frame two seconds in")
        << QVector<Step>{frame} << QVector<double>{10.0, 12.0} << QStringList{"0.5"};

    // 49 counted frames over exactly 4 s: 12.25 must show as 12.2 (ties to even); frames
    // without a picture in between are not counted.
    QVector<Step> frames;
    QVector<double> times{100.0};
    QStringList rates;
    for (int i = 0; i < 48; ++i) {
        frames << frame << empty;
        times << 100.5;
        rates << QStringLiteral("15");
    }
    frames << frame << frame;
    times << 104.0 << 104.1;
    rates << QStringLiteral("12.2") << QStringLiteral("12.2");
    QTest::newRow("ties go to even") << frames << times << rates;
}

void RemoteClientWorkerTest::frame_rate()
{
    QFETCH(QVector<Step>, frames);
    QFETCH(QVector<double>, times);
    QFETCH(QStringList, rates);

    // Fed one at a time, each picture taken by the GUI thread before the next arrives, as a
    // panel that keeps up takes them: every one is shown.
    auto session = make_session({}, std::deque<double>(times.begin(), times.end()));
    session->worker->start();
    int pictures = 0;
    for (const Step &step : frames) {
        session->channel->push(step.type, step.payload);
        if (step.payload.startsWith("none"))
            continue;
        ++pictures;
        QTRY_COMPARE(session->recorder->frames.size(), pictures);
    }
    session->channel->push(BYE.type, BYE.payload);
    finish(*session);

    QStringList got;
    for (const QString &event : session->recorder->events) {
        if (event.startsWith(QStringLiteral("frame ")))
            got.append(event.section(QLatin1Char(' '), 3));
    }
    QCOMPARE(got, rates);
}

void RemoteClientWorkerTest::a_flood_leaves_one_frame_waiting_and_the_newest_wins()
{
    // The GUI thread is busy (here: blocked in wait) while the host sends 40 pictures.
    QVector<Step> flood;
    for (int i = 1; i <= 40; ++i)
        flood << Step{MSG_VIDEO_FRAME, QByteArray("img ") + QByteArray::number(i) + " 1 64 1"};
    flood << BYE;
    auto session = make_session(flood);
    int emitted = 0;
    connect(
        session->worker.get(), &RemoteClientWorker::frame_ready, session->worker.get(),
        [&emitted] {
            ++emitted;
        },
        Qt::DirectConnection);
    session->worker->start();
    QVERIFY(session->worker->wait(5000));
    QCOMPARE(emitted, 1);

    // Each pass of the GUI thread takes what is on its way; then the newest waiting picture
    // follows, and nothing after it.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents();
    QCOMPARE(emitted, 2);
    QCOMPARE(session->recorder->frames.size(), 2);
    QCOMPARE(session->recorder->frames[0].width(), 1);
    QCOMPARE(session->recorder->frames[1].width(), 40);
    QVERIFY(session->recorder->on_gui_thread);
}

// The changes each emitted picture names, for pictures decoded while the GUI thread is busy.
QVector<QRegion> RemoteClientWorkerTest::regions_emitted(const QVector<Step> &flood)
{
    auto session = make_session(flood);
    QVector<QRegion> regions;
    connect(
        session->worker.get(), &RemoteClientWorker::frame_ready, session->worker.get(),
        [&regions](const QImage &, int, int, double, const QRegion &changed) {
            regions.append(changed);
        },
        Qt::DirectConnection);
    session->worker->start();
    if (!session->worker->wait(5000))
        return {};
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents();
    return regions;
}

void RemoteClientWorkerTest::a_replaced_picture_hands_its_changes_on()
{
    // Pictures that each change one column.
    QVector<Step> flood;
    for (int x = 1; x <= 40; ++x)
        flood << Step{MSG_VIDEO_FRAME, "img 64 1 64 1 part " + QByteArray::number(x) + " 0 1 1"};
    // Of one size all along, the changes of the 39 replaced pictures add up.
    QCOMPARE(regions_emitted(flood + QVector<Step>{BYE}),
        (QVector<QRegion>{QRegion(1, 0, 1, 1), QRegion(2, 0, 39, 1)}));
    // The newest of another size is all changed.
    flood << Step{MSG_VIDEO_FRAME, "img 32 1 32 1 part 3 0 1 1"} << BYE;
    QCOMPARE(regions_emitted(flood), (QVector<QRegion>{QRegion(1, 0, 1, 1), QRegion(0, 0, 32, 1)}));
}

void RemoteClientWorkerTest::frames_own_their_pixels_data()
{
    QTest::addColumn<QSize>("display");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::newRow("as sent") << QSize() << QSize(4, 3) << int(QImage::Format_RGB888);
    // Fitted for the canvas: the worker takes the decoder's buffer over instead of copying it.
    QTest::newRow("for the screen") << QSize(6, 5) << QSize(6, 5) << int(QImage::Format_RGB32);
}

void RemoteClientWorkerTest::frames_own_their_pixels()
{
    QFETCH(QSize, display);
    QFETCH(QSize, size);
    QFETCH(int, format);
    auto session = make_session({in(MSG_VIDEO_FRAME, "img 4 3 4 3"), BYE});
    session->worker->set_display_size(display);
    session->worker->start();
    finish(*session);

    // The decoder's buffer is gone by now; reading it would trip the address sanitizer.
    QCOMPARE(session->recorder->frames.size(), 1);
    const QImage &img = session->recorder->frames.first();
    QCOMPARE(int(img.format()), format);
    QCOMPARE(img.size(), size);
    QCOMPARE(img.pixel(0, 0), qRgb(0, 0, 7));
    QCOMPARE(img.pixel(3, 2), qRgb(30, 20, 7));
    QCOMPARE(session->recorder->events.first(),
        QStringLiteral("frame %1x%2 4x3 15").arg(size.width()).arg(size.height()));
}

enum class Ending { PeerReason, PeerNoReason, Broken, OtherThreadClose, ClosedBeforeStart, Stop };
Q_DECLARE_METATYPE(Ending)

void RemoteClientWorkerTest::every_end_but_the_operators_is_reported_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<int>("closes");

    QTest::newRow("peer with reason") << Ending::PeerReason << QStringLiteral("Oturum bitti") << 1;
    QTest::newRow("peer without reason")
        << Ending::PeerNoReason << QStringLiteral("Karşı taraf bağlantıyı kapattı.") << 1;
    QTest::newRow("broken channel")
        << Ending::Broken << QStringLiteral("Bağlantı sonlandı: soket koptu") << 1;
    // A transfer thread that fails, or the channel itself, may close it while the worker waits.
    QTest::newRow("closed from another thread")
        << Ending::OtherThreadClose << QStringLiteral("Bağlantı sonlandı: *") << 2;
    QTest::newRow("closed before the worker ran")
        << Ending::ClosedBeforeStart << QStringLiteral("Bağlantı sonlandı: *") << 2;
    QTest::newRow("operator's own close") << Ending::Stop << QString() << 2;
}

void RemoteClientWorkerTest::every_end_but_the_operators_is_reported()
{
    QFETCH(Ending, ending);
    QFETCH(QString, reported);
    QFETCH(int, closes);

    auto session = make_session({in(MSG_SYS_INFO, "{}")});
    FakeChannel &channel = *session->channel;
    if (ending == Ending::ClosedBeforeStart)
        channel.close();
    session->worker->start();
    if (ending != Ending::ClosedBeforeStart)
        QTRY_COMPARE(channel.pending(), 0);
    switch (ending) {
    case Ending::PeerReason:
        channel.push(MSG_DISCONNECT, R"({"reason":"Oturum bitti"})");
        break;
    case Ending::PeerNoReason:
        channel.push(MSG_DISCONNECT);
        break;
    case Ending::Broken:
        channel.push_failure(QStringLiteral("soket koptu"));
        break;
    case Ending::OtherThreadClose:
        std::thread([&channel] {
            channel.close();
        }).join();
        break;
    case Ending::ClosedBeforeStart:
        break;
    case Ending::Stop:
        session->worker->stop_session();
        break;
    }
    finish(*session);

    QStringList ends = session->recorder->events.filter(QStringLiteral("disconnected "));
    if (reported.isNull()) {
        QCOMPARE(ends, QStringList());
    } else {
        QCOMPARE(ends.size(), 1);
        QVERIFY2(matches(QStringLiteral("disconnected ") + reported, ends.first()),
            qPrintable(ends.first()));
    }
    const auto seen = channel.closes();
    QCOMPARE(seen.size(), closes);
    QCOMPARE(seen.last().thread, static_cast<QThread *>(session->worker.get()));
    QVERIFY(!seen.last().with_notice);
    if (ending == Ending::Stop) {
        QVERIFY(seen.first().with_notice);
        QCOMPARE(seen.first().notify_type, MSG_DISCONNECT);
        QCOMPARE(json_text(seen.first().notify),
            QStringLiteral(R"({"reason":"İstemci oturumu kapattı."})"));
    }
}

void RemoteClientWorkerTest::running_transfers_take_their_replies_and_chunks_on_the_receive_thread()
{
    // Two transfers of one session, each taking what carries its id (the first byte of a chunk
    // here). The receive thread hands them their replies and chunks in arrival order; replies
    // that no transfer takes, and nothing else, reach the GUI thread.
    struct Taken
    {
        QString what;
        QThread *thread = nullptr;
    };
    QMutex mutex;
    QVector<Taken> taken;
    const auto route_for = [&](const QString &id) {
        const auto take = [&, id](const QString &what) {
            QMutexLocker lock(&mutex);
            taken.append({id + QLatin1Char(' ') + what, QThread::currentThread()});
            return true;
        };
        return TransferRouter::Route{
            [id, take](const QJsonObject &reply) {
                return reply.value(QStringLiteral("transfer_id")).toString() == id
                    && take(reply.value(QStringLiteral("op")).toString());
            },
            [id, take](const QByteArray &chunk) {
                return chunk.startsWith(id.toLatin1()) && take(QString::fromLatin1(chunk));
            }};
    };
    auto session = make_session({in(MSG_FILE_RESP, R"({"op":"download","transfer_id":"a"})"),
        in(MSG_FILE_DATA, "a1"), in(MSG_FILE_RESP, R"({"op":"list","ok":true})"),
        in(MSG_FILE_DATA, "b1"), in(MSG_FILE_DATA, "c1"),
        in(MSG_FILE_RESP, R"({"op":"upload","transfer_id":"b"})"), in(MSG_FILE_DATA, "a2"),
        in(MSG_FILE_RESP, R"({"op":"upload","transfer_id":"gone"})"), BYE});
    TransferRouter::Registration a = session->worker->transfer_router().add(route_for("a"));
    TransferRouter::Registration b = session->worker->transfer_router().add(route_for("b"));
    {
        // A transfer that has ended takes nothing more.
        TransferRouter::Registration gone =
            session->worker->transfer_router().add(route_for("gone"));
    }
    session->worker->start();
    finish(*session);

    QStringList what;
    for (const Taken &t : qAsConst(taken)) {
        what << t.what;
        QCOMPARE(t.thread, static_cast<QThread *>(session->worker.get()));
    }
    QCOMPARE(what, QStringList({"a download", "a a1", "b b1", "b upload", "a a2"}));
    QCOMPARE(session->recorder->events,
        QStringList({R"(file_resp {"ok":true,"op":"list"})",
            R"(file_resp {"op":"upload","transfer_id":"gone"})", "disconnected bitti"}));
}

void RemoteClientWorkerTest::destroying_a_running_worker_stops_it()
{
    auto session = make_session({});
    QSignalSpy finished(session->worker.get(), &QThread::finished);
    session->worker->start();
    QTRY_VERIFY(session->worker->isRunning());
    session->worker.reset();
    QVERIFY(session->channel->closed());
    QCOMPARE(finished.size(), 1);
}

void RemoteClientWorkerTest::the_bridge_decoder_refuses_a_bad_frame_header()
{
    // The worker as the connect flow makes it, with the os_bridge decoder behind it.
    auto channel = std::make_shared<FakeChannel>();
    channel->push(MSG_VIDEO_FRAME, "QV");
    RemoteClientWorker worker(channel);
    Recorder recorder(worker);
    worker.start();
    QVERIFY(worker.wait(5000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(recorder.events.size(), 1);
    QVERIFY2(recorder.events.first().startsWith(QStringLiteral("disconnected Bağlantı sonlandı: ")),
        qPrintable(recorder.events.first()));
}

QTEST_GUILESS_MAIN(RemoteClientWorkerTest)
#include "remote_client_worker_test.moc"
