// The remote-screen canvas: where a widget point lands on the remote screen, which records the
// mouse, wheel and keyboard give, the thinning of moves on an injected clock, and the picture.
#include <deque>
#include <memory>

#include <QJsonDocument>
#include <QLineEdit>
#include <QRegion>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/session/interactive_remote_canvas.h"

namespace {

QString json_text(const QJsonObject &record)
{
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

QStringList records(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out.append(json_text(args.first().toJsonObject()));
    return out;
}

QString mouse(const char *action, int x, int y, const char *button = "left")
{
    return QStringLiteral(R"({"action":"%1","button":"%2","x":%3,"y":%4})")
        .arg(QLatin1String(action), QLatin1String(button))
        .arg(x)
        .arg(y);
}

void send_mouse(QWidget &w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
    Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent event(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// A solid frame, or a null image for QSize(0, 0); no frame at all for an invalid size.
void show_frame(InteractiveRemoteCanvas &canvas, QSize frame, QSize remote)
{
    if (!frame.isValid())
        return;
    QImage image;
    if (!frame.isEmpty()) {
        image = QImage(frame, QImage::Format_RGB888);
        image.fill(Qt::red);
    }
    canvas.update_frame(image, remote.width(), remote.height());
}

// A canvas of the given size that has painted once, so its picture rectangle is known.
std::unique_ptr<InteractiveRemoteCanvas> painted_canvas(
    QSize size, QSize frame = QSize(), QSize remote = QSize(1920, 1080))
{
    auto canvas = std::make_unique<InteractiveRemoteCanvas>();
    canvas->resize(size);
    canvas->show();
    show_frame(*canvas, frame, remote);
    canvas->grab();
    return canvas;
}

struct Move
{
    double clock;
    QPoint pos;
    QString expected; ///< empty: nothing is sent
};

} // namespace

Q_DECLARE_METATYPE(QVector<Move>)
Q_DECLARE_METATYPE(Qt::MouseButton)

class InteractiveRemoteCanvasTest : public QObject
{
    Q_OBJECT
private slots:
    void clicks_land_on_remote_pixels_data();
    void clicks_land_on_remote_pixels();
    void button_names_data();
    void button_names();
    void double_click_and_drag_sequences();
    void input_off_sends_nothing_but_a_press_takes_focus();
    void input_before_the_first_frame_sends_nothing();
    void moves_are_thinned_data();
    void moves_are_thinned();
    void wheel_data();
    void wheel();
    void keys_data();
    void keys();
    void tab_moves_focus_when_another_widget_takes_it();
    void picture_is_drawn_fitted_and_centred();
    void a_picture_of_the_canvas_size_lands_pixel_for_pixel();
    void only_the_changed_region_is_repainted_data();
    void only_the_changed_region_is_repainted();
};

void InteractiveRemoteCanvasTest::clicks_land_on_remote_pixels_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("remote");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QPoint>("expected"); // (-1, -1): nothing is sent

    const QSize none(-1, -1);
    const QPoint miss(-1, -1);
    const QSize hd(1920, 1080);
    // Before the first frame the remote size is unknown: nothing lands anywhere.
    QTest::newRow("no frame, origin") << QSize(800, 600) << none << hd << QPoint(0, 0) << miss;
    QTest::newRow("no frame, far edge") << QSize(800, 600) << none << hd << QPoint(1, 1) << miss;
    QTest::newRow("no frame, beyond") << QSize(800, 600) << none << hd << QPoint(2, 0) << miss;
    QTest::newRow("no frame, middle") << QSize(800, 600) << none << hd << QPoint(50, 50) << miss;
    // 1600x900 in 800x600 is drawn 800x450 at (0, 75).
    const QSize big(1600, 900);
    QTest::newRow("letterbox centre")
        << QSize(800, 600) << big << hd << QPoint(400, 300) << QPoint(960, 540);
    QTest::newRow("letterbox top-left")
        << QSize(800, 600) << big << hd << QPoint(0, 75) << QPoint(0, 0);
    QTest::newRow("letterbox inclusive far edges")
        << QSize(800, 600) << big << hd << QPoint(800, 525) << QPoint(1919, 1079);
    QTest::newRow("letterbox right of picture")
        << QSize(800, 600) << big << hd << QPoint(801, 300) << miss;
    QTest::newRow("letterbox top band") << QSize(800, 600) << big << hd << QPoint(400, 74) << miss;
    QTest::newRow("odd free space goes below")
        << QSize(800, 601) << big << hd << QPoint(400, 75) << QPoint(960, 0);
    // 1600x900 in 1000x500 is drawn 888x500 at (56, 0).
    QTest::newRow("pillarbox side band")
        << QSize(1000, 500) << big << hd << QPoint(55, 250) << miss;
    QTest::newRow("pillarbox left edge")
        << QSize(1000, 500) << big << hd << QPoint(56, 250) << QPoint(0, 540);
    QTest::newRow("pillarbox centre")
        << QSize(1000, 500) << big << hd << QPoint(500, 250) << QPoint(960, 540);
    QTest::newRow("scaled capture maps to the full screen")
        << QSize(1280, 720) << QSize(1280, 720) << hd << QPoint(1280, 720) << QPoint(1919, 1079);
    QTest::newRow("remote size raised to one")
        << QSize(800, 600) << big << QSize(0, -5) << QPoint(400, 300) << QPoint(0, 0);
    // A null image is a frame too: a 1x1 picture rectangle in the middle.
    QTest::newRow("null image") << QSize(800, 600) << QSize(0, 0) << QSize(100, 100)
                                << QPoint(401, 301) << QPoint(99, 99);
}

void InteractiveRemoteCanvasTest::clicks_land_on_remote_pixels()
{
    QFETCH(QSize, widget);
    QFETCH(QSize, frame);
    QFETCH(QSize, remote);
    QFETCH(QPoint, click);
    QFETCH(QPoint, expected);

    auto canvas = painted_canvas(widget, frame, remote);
    QCOMPARE(canvas->size(), widget);
    QCOMPARE(canvas->current_qimage().has_value(), frame.isValid());
    QSignalSpy spy(canvas.get(), &InteractiveRemoteCanvas::mouse_action);
    // QTest would move a click at (0, 0) to the widget's centre.
    send_mouse(*canvas, QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
    send_mouse(*canvas, QEvent::MouseButtonRelease, click, Qt::LeftButton);

    if (expected == QPoint(-1, -1)) {
        QCOMPARE(records(spy), QStringList());
    } else {
        QCOMPARE(records(spy),
            QStringList({mouse("down", expected.x(), expected.y()),
                mouse("up", expected.x(), expected.y())}));
    }
}

void InteractiveRemoteCanvasTest::button_names_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("right") << Qt::RightButton << QStringLiteral("right");
    QTest::newRow("middle") << Qt::MiddleButton << QStringLiteral("middle");
    QTest::newRow("left") << Qt::LeftButton << QStringLiteral("left");
    QTest::newRow("back") << Qt::BackButton << QStringLiteral("left");
    QTest::newRow("forward") << Qt::ForwardButton << QStringLiteral("left");
    QTest::newRow("none") << Qt::NoButton << QStringLiteral("left");
}

void InteractiveRemoteCanvasTest::button_names()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, name);

    auto canvas = painted_canvas(QSize(800, 600), QSize(1600, 900));
    QSignalSpy spy(canvas.get(), &InteractiveRemoteCanvas::mouse_action);
    send_mouse(*canvas, QEvent::MouseButtonPress, QPoint(400, 300), button, button);
    QCOMPARE(records(spy), QStringList{mouse("down", 960, 540, qPrintable(name))});
}

void InteractiveRemoteCanvasTest::double_click_and_drag_sequences()
{
    auto canvas = painted_canvas(QSize(800, 600), QSize(1600, 900));
    canvas->set_move_clock([] {
        return 50.0;
    });
    QSignalSpy spy(canvas.get(), &InteractiveRemoteCanvas::mouse_action);
    const QPoint p(400, 300);

    // Qt gives the second press of a double click only as the double-click event.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, p);
    QCOMPARE(records(spy),
        QStringList({mouse("down", 960, 540), mouse("up", 960, 540), mouse("dblclick", 960, 540),
            mouse("up", 960, 540)}));

    // A right-button drag out of the picture: moves say "left", nothing outside is sent.
    spy.clear();
    send_mouse(*canvas, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    send_mouse(*canvas, QEvent::MouseMove, QPoint(0, 75), Qt::NoButton, Qt::RightButton);
    send_mouse(*canvas, QEvent::MouseMove, QPoint(400, 10), Qt::NoButton, Qt::RightButton);
    send_mouse(*canvas, QEvent::MouseButtonRelease, QPoint(400, 10), Qt::RightButton);
    QCOMPARE(records(spy), QStringList({mouse("down", 960, 540, "right"), mouse("move", 0, 0)}));
}

void InteractiveRemoteCanvasTest::input_off_sends_nothing_but_a_press_takes_focus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit;
    auto *canvas = new InteractiveRemoteCanvas;
    layout->addWidget(edit);
    layout->addWidget(canvas);
    window.show();
    show_frame(*canvas, QSize(160, 90), QSize(1920, 1080));
    canvas->grab();
    edit->setFocus();
    QCOMPARE(window.focusWidget(), edit);

    canvas->set_input_enabled(false);
    QSignalSpy mice(canvas, &InteractiveRemoteCanvas::mouse_action);
    QSignalSpy keys(canvas, &InteractiveRemoteCanvas::key_action);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(window.focusWidget(), canvas);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(1, 1));
    send_mouse(*canvas, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton);
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    QTest::keyClick(canvas, Qt::Key_A);
    QTest::keyClick(canvas, Qt::Key_Return);
    QCOMPARE(mice.size(), 0);
    QCOMPARE(keys.size(), 0);

    // Nothing was held back while forwarding was off.
    canvas->set_input_enabled(true);
    QTest::keyClick(canvas, Qt::Key_B);
    QCOMPARE(records(keys), QStringList{R"({"action":"text","text":"b"})"});
    QCOMPARE(mice.size(), 0);
}

void InteractiveRemoteCanvasTest::input_before_the_first_frame_sends_nothing()
{
    auto canvas = painted_canvas(QSize(800, 600));
    canvas->set_move_clock([] {
        return 50.0;
    });
    QSignalSpy mice(canvas.get(), &InteractiveRemoteCanvas::mouse_action);
    QSignalSpy keys(canvas.get(), &InteractiveRemoteCanvas::key_action);
    const QPoint p(400, 300);
    const auto use_everything = [&] {
        send_mouse(*canvas, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send_mouse(*canvas, QEvent::MouseButtonRelease, p, Qt::LeftButton);
        send_mouse(*canvas, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        send_mouse(*canvas, QEvent::MouseMove, QPoint(0, 0), Qt::NoButton);
        QWheelEvent wheel(QPointF(0, 0), QPointF(canvas->mapToGlobal(QPoint(0, 0))), QPoint(),
            QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas.get(), &wheel);
        QTest::keyClick(canvas.get(), Qt::Key_A);
        QTest::keyClick(canvas.get(), Qt::Key_Return);
    };
    use_everything();
    QCOMPARE(mice.size(), 0);
    QCOMPARE(keys.size(), 0);

    // The first frame gives the remote size; from then on everything is forwarded.
    show_frame(*canvas, QSize(1600, 900), QSize(1920, 1080));
    canvas->grab();
    use_everything();
    QCOMPARE(records(mice),
        QStringList({mouse("down", 960, 540), mouse("up", 960, 540), mouse("dblclick", 960, 540)}));
    QCOMPARE(records(keys),
        QStringList({R"({"action":"text","text":"a"})", R"({"action":"press","key":"Return"})"}));
}

void InteractiveRemoteCanvasTest::moves_are_thinned_data()
{
    QTest::addColumn<QVector<Move>>("moves");
    const QPoint inside(400, 300);
    const QPoint outside(400, 10);
    const QString sent = mouse("move", 960, 540);

    QTest::newRow("one move per interval") << QVector<Move>{
        {100.0, inside, sent}, {100.02, inside, {}}, {100.04, inside, sent}, {100.06, inside, {}}};
    QTest::newRow("interval boundary lets through")
        << QVector<Move>{{0.035, inside, sent}, {0.07, inside, sent}};
    QTest::newRow("a move outside does not restart the interval")
        << QVector<Move>{{100.0, inside, sent}, {100.04, outside, {}}, {100.041, inside, sent}};
}

void InteractiveRemoteCanvasTest::moves_are_thinned()
{
    QFETCH(QVector<Move>, moves);

    auto canvas = painted_canvas(QSize(800, 600), QSize(1600, 900));
    auto now = std::make_shared<double>(0.0);
    canvas->set_move_clock([now] {
        return *now;
    });
    QSignalSpy spy(canvas.get(), &InteractiveRemoteCanvas::mouse_action);
    for (const Move &move : moves) {
        *now = move.clock;
        spy.clear();
        send_mouse(*canvas, QEvent::MouseMove, move.pos, Qt::NoButton);
        QCOMPARE(
            records(spy), move.expected.isEmpty() ? QStringList() : QStringList{move.expected});
    }
}

void InteractiveRemoteCanvasTest::wheel_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QString>("expected");
    const auto scroll = [](int delta) {
        return QStringLiteral(R"({"action":"scroll","delta":%1,"x":960,"y":540})").arg(delta);
    };
    QTest::newRow("notch away") << QPoint(400, 300) << QPoint(0, 120) << scroll(120);
    QTest::newRow("notch towards") << QPoint(400, 300) << QPoint(0, -120) << scroll(-120);
    QTest::newRow("touchpad step") << QPoint(400, 300) << QPoint(0, 3) << scroll(3);
    QTest::newRow("horizontal only") << QPoint(400, 300) << QPoint(120, 0) << scroll(0);
    QTest::newRow("outside picture") << QPoint(400, 10) << QPoint(0, 120) << QString();
}

void InteractiveRemoteCanvasTest::wheel()
{
    QFETCH(QPoint, pos);
    QFETCH(QPoint, angle);
    QFETCH(QString, expected);

    auto canvas = painted_canvas(QSize(800, 600), QSize(1600, 900));
    QSignalSpy spy(canvas.get(), &InteractiveRemoteCanvas::mouse_action);
    QWheelEvent event(pos, canvas->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas.get(), &event);
    QCOMPARE(records(spy), expected.isEmpty() ? QStringList() : QStringList{expected});
}

void InteractiveRemoteCanvasTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const auto press = [](const char *name) {
        return QStringLiteral(R"({"action":"press","key":"%1"})").arg(QLatin1String(name));
    };
    const auto typed = [](const QString &t) {
        return json_text(
            {{QStringLiteral("action"), QStringLiteral("text")}, {QStringLiteral("text"), t}});
    };
    const Qt::KeyboardModifiers no = Qt::NoModifier;
    QTest::newRow("return") << int(Qt::Key_Return) << no << "\r" << press("Return");
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << "\r" << press("Return");
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << no << "\b" << press("BackSpace");
    QTest::newRow("tab alone") << int(Qt::Key_Tab) << no << "\t" << press("Tab");
    QTest::newRow("page down") << int(Qt::Key_PageDown) << no << "" << press("PageDown");
    QTest::newRow("f11") << int(Qt::Key_F11) << no << "" << press("F11");
    QTest::newRow("shift home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                << "" << press("Home");
    QTest::newRow("letter") << int(Qt::Key_A) << no << "a" << typed("a");
    QTest::newRow("shift letter") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << "A" << typed("A");
    QTest::newRow("space") << int(Qt::Key_Space) << no << " " << typed(" ");
    QTest::newRow("turkish letter") << int(Qt::Key_unknown) << no << "ğ" << typed("ğ");
    QTest::newRow("emoji (surrogate pair)") << int(Qt::Key_unknown) << no << "😀" << typed("😀");
    QTest::newRow("composed text") << int(Qt::Key_unknown) << no << "ab" << typed("ab");
    QTest::newRow("ctrl c") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << "\x03" << QString();
    QTest::newRow("no-break space") << int(Qt::Key_unknown) << no << "\u00a0" << QString();
    QTest::newRow("private use") << int(Qt::Key_unknown) << no << "\ue000" << QString();
    QTest::newRow("text with a control") << int(Qt::Key_unknown) << no << "a\x01" << QString();
    QTest::newRow("insert") << int(Qt::Key_Insert) << no << "" << QString();
    QTest::newRow("lone shift") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                << "" << QString();
    QTest::newRow("caps lock") << int(Qt::Key_CapsLock) << no << "" << QString();
    QTest::newRow("f13") << int(Qt::Key_F13) << no << "" << QString();
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                             << "" << QString();
}

void InteractiveRemoteCanvasTest::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    InteractiveRemoteCanvas canvas;
    canvas.show();
    show_frame(canvas, QSize(160, 90), QSize(1920, 1080));
    QSignalSpy spy(&canvas, &InteractiveRemoteCanvas::key_action);
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(&canvas, &event);
    QCOMPARE(records(spy), expected.isEmpty() ? QStringList() : QStringList{expected});
}

void InteractiveRemoteCanvasTest::tab_moves_focus_when_another_widget_takes_it()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *canvas = new InteractiveRemoteCanvas;
    auto *edit = new QLineEdit;
    layout->addWidget(canvas);
    layout->addWidget(edit);
    window.show();
    show_frame(*canvas, QSize(160, 90), QSize(1920, 1080));
    canvas->setFocus();
    QSignalSpy spy(canvas, &InteractiveRemoteCanvas::key_action);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(canvas, &tab);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(window.focusWidget(), edit);
}

void InteractiveRemoteCanvasTest::picture_is_drawn_fitted_and_centred()
{
    const QColor background(QStringLiteral("#F8FAFC"));
    InteractiveRemoteCanvas canvas;
    QCOMPARE(canvas.sizeHint(), QSize(360, 220));
    QCOMPARE(canvas.minimumSize(), QSize(160, 100));
    canvas.resize(800, 600);

    // Loading text on the background until the first frame.
    const QImage loading = canvas.grab().toImage();
    QCOMPARE(loading.pixelColor(0, 0), background);
    bool text_drawn = false;
    for (int x = 100; x < 700 && !text_drawn; ++x)
        text_drawn =
            loading.pixelColor(x, 290) != background || loading.pixelColor(x, 310) != background;
    QVERIFY(text_drawn);

    QImage frame(1600, 900, QImage::Format_RGB888);
    frame.fill(Qt::red);
    canvas.update_frame(frame, 1920, 1080);
    const QImage drawn = canvas.grab().toImage();
    QCOMPARE(drawn.pixelColor(400, 74), background);
    QCOMPARE(drawn.pixelColor(400, 75), QColor(Qt::red));
    QCOMPARE(drawn.pixelColor(400, 524), QColor(Qt::red));
    QCOMPARE(drawn.pixelColor(400, 525), background);
    QCOMPARE(canvas.current_qimage()->constBits(), frame.constBits());
}

void InteractiveRemoteCanvasTest::a_picture_of_the_canvas_size_lands_pixel_for_pixel()
{
    InteractiveRemoteCanvas canvas;
    QSignalSpy sizes(&canvas, &InteractiveRemoteCanvas::display_size_changed);
    canvas.resize(300, 200);
    canvas.show();
    const qreal ratio = canvas.devicePixelRatioF();
    const QSize device(qRound(300 * ratio), qRound(200 * ratio));
    QCOMPARE(canvas.device_size(), device);
    QVERIFY(!sizes.isEmpty());
    QCOMPARE(sizes.last().first().toSize(), device);

    // One-pixel stripes: any scaling or offset would blur or shift them.
    QImage frame(device, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    canvas.update_frame(frame, 1920, 1080);
    const QImage drawn = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), device);
    QCOMPARE(drawn, frame);
    // Input still maps over the whole canvas.
    QCOMPARE(canvas._map_to_remote(QPoint(0, 0)), std::make_optional(std::make_pair(0, 0)));
    QCOMPARE(
        canvas._map_to_remote(QPoint(300, 200)), std::make_optional(std::make_pair(1919, 1079)));
}

void InteractiveRemoteCanvasTest::only_the_changed_region_is_repainted_data()
{
    QTest::addColumn<QVector<QRect>>("changed");
    QTest::newRow("a patch") << QVector<QRect>{QRect(40, 30, 64, 48)};
    QTest::newRow("one pixel") << QVector<QRect>{QRect(299, 199, 1, 1)};
    QTest::newRow("corners") << QVector<QRect>{QRect(0, 0, 16, 16), QRect(284, 184, 16, 16)};
    QTest::newRow("a full band") << QVector<QRect>{QRect(0, 96, 300, 16)};
}

// What a frame changed lands pixel for pixel in the window's backing store, and nothing else is
// painted again: the new picture also differs outside the region it names, and there the
// window still shows the picture before.
void InteractiveRemoteCanvasTest::only_the_changed_region_is_repainted()
{
    QFETCH(QVector<QRect>, changed);
    InteractiveRemoteCanvas canvas;
    canvas.resize(300, 200);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QCOMPARE(canvas.devicePixelRatioF(), 1.0);
    QImage first(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            first.setPixel(x, y, qRgb(x % 256, y, (x + y) % 2 * 255));
    canvas.update_frame(first, 1920, 1080);
    const auto shown = [&] {
        return canvas.screen()
            ->grabWindow(canvas.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    QTRY_COMPARE(shown(), first);

    QImage second = first.copy();
    QRegion region;
    for (const QRect &r : changed) {
        region += r;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                second.setPixel(x, y, qRgb(20, 40, 250));
    }
    QImage expected = second.copy();
    second.setPixel(150, 5, qRgb(0, 255, 0)); // outside every region: not repainted
    canvas.update_frame(second, 1920, 1080, region);
    QTRY_COMPARE(shown(), expected);
    QCOMPARE(canvas.current_qimage()->constBits(), second.constBits());
}

QTEST_MAIN(InteractiveRemoteCanvasTest)
#include "interactive_remote_canvas_test.moc"
