// Capture and input injection against a real X server: a test window shows a known pattern,
// receives the injected clicks and keys.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "components/os_bridge.h"

using namespace os_bridge;

namespace {

const QPoint WINDOW_POS(300, 200);
const QSize WINDOW_SIZE(240, 160);

// Four flat quadrants, so a pixel's colour says where in the window it is.
QColor quadrant_colour(int x, int y)
{
    const bool right = x >= WINDOW_SIZE.width() / 2;
    const bool bottom = y >= WINDOW_SIZE.height() / 2;
    if (!right && !bottom) {
        return QColor(200, 30, 40);
    }
    if (right && !bottom) {
        return QColor(20, 180, 60);
    }
    if (!right) {
        return QColor(30, 60, 210);
    }
    return QColor(240, 220, 20);
}

class PatternWindow : public QWidget
{
public:
    PatternWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(QRect(WINDOW_POS, WINDOW_SIZE));
        setFocusPolicy(Qt::StrongFocus);
    }

    QList<QPair<QPoint, Qt::MouseButton>> presses;
    QList<Qt::MouseButton> releases;
    QString text;
    QList<int> keys;
    QList<Qt::KeyboardModifiers> modifiers;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int w = WINDOW_SIZE.width() / 2;
        const int h = WINDOW_SIZE.height() / 2;
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                p.fillRect(qx * w, qy * h, w, h, quadrant_colour(qx * w, qy * h));
            }
        }
    }
    void mousePressEvent(QMouseEvent *e) override { presses.append({e->pos(), e->button()}); }
    void mouseReleaseEvent(QMouseEvent *e) override { releases.append(e->button()); }
    void keyPressEvent(QKeyEvent *e) override
    {
        text += e->text();
        keys.append(e->key());
        modifiers.append(e->modifiers());
    }
};

QColor pixel(const CapturedFrame &frame, int x, int y)
{
    const std::uint8_t *p = frame.bgrx + std::size_t(y) * frame.stride + std::size_t(x) * 4;
    return QColor(p[2], p[1], p[0]);
}

MouseAction mouse(MouseAction::Kind kind, int x, int y, MouseButton button = MouseButton::Left)
{
    MouseAction a;
    a.kind = kind;
    a.x = x;
    a.y = y;
    a.button = button;
    return a;
}

} // namespace

class X11Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_capturer.available(), qPrintable(m_capturer.error()));
        QVERIFY2(m_injector.available(), qPrintable(m_injector.error()));
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        m_window.activateWindow();
        QTRY_VERIFY(m_window.isActiveWindow());
    }

    void monitors_cover_the_screen()
    {
        const QVector<MonitorInfo> monitors = m_capturer.monitors();
        QVERIFY(!monitors.isEmpty());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(monitors[0].index, 0);
        QCOMPARE(
            QRect(monitors[0].x, monitors[0].y, monitors[0].width, monitors[0].height), screen);
    }

    void capture_shows_the_pattern()
    {
        // Keep the cursor away from the pattern.
        m_injector.inject(mouse(MouseAction::Kind::Move, 5, 5));
        QTRY_COMPARE(QCursor::pos(), QPoint(5, 5));
        QTRY_VERIFY(pattern_visible());
        const auto frame = m_capturer.capture(0);
        QVERIFY(frame.has_value());
        QCOMPARE(frame->monitor_index, 0);
        QVERIFY(frame->capture_time_us > 0);
        for (int y = 0; y < WINDOW_SIZE.height(); y += 7) {
            for (int x = 0; x < WINDOW_SIZE.width(); x += 7) {
                QCOMPARE(
                    pixel(*frame, WINDOW_POS.x() + x, WINDOW_POS.y() + y), quadrant_colour(x, y));
            }
        }
    }

    void capture_draws_the_cursor_in()
    {
        const QPoint inside = WINDOW_POS + QPoint(60, 40);
        m_injector.inject(mouse(MouseAction::Kind::Move, inside.x(), inside.y()));
        QTRY_COMPARE(QCursor::pos(), inside);
        const auto frame = m_capturer.capture(0);
        QVERIFY(frame.has_value());
        int changed = 0;
        for (int dy = -16; dy <= 16; ++dy) {
            for (int dx = -16; dx <= 16; ++dx) {
                const QPoint p = inside + QPoint(dx, dy);
                changed += pixel(*frame, p.x(), p.y())
                    != quadrant_colour(p.x() - WINDOW_POS.x(), p.y() - WINDOW_POS.y());
            }
        }
        QVERIFY2(changed > 10, "no cursor pixels around the pointer");
    }

    void drawing_wakes_the_capture_and_a_still_screen_does_not()
    {
        QApplication::processEvents();
        bool still = false;
        for (int i = 0; i < 100 && !still; ++i) {
            still = !m_capturer.wait_for_change(std::chrono::milliseconds(50));
        }
        QVERIFY2(still, "the screen never went quiet");
        m_window.repaint();
        QApplication::processEvents();
        QVERIFY(m_capturer.wait_for_change(std::chrono::seconds(5)));

        // The pointer is part of the picture: moving it counts as a change too.
        QVERIFY(!m_capturer.wait_for_change(std::chrono::milliseconds(50)));
        m_injector.inject(mouse(MouseAction::Kind::Move, 9, 11));
        QTRY_COMPARE(QCursor::pos(), QPoint(9, 11));
        QVERIFY(m_capturer.wait_for_change(std::chrono::milliseconds(50)));
    }

    // A patch shown, the pointer moved over it, the patch hidden: each capture names about what
    // changed (with the pointer's old and new place) rather than the whole screen, and its
    // picture equals a whole grab by a capturer of its own.
    void damage_is_grabbed_alone_and_equals_a_whole_grab()
    {
        QWidget patch;
        patch.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        patch.setGeometry(1000, 600, 50, 40);
        patch.setStyleSheet(QStringLiteral("background: #3a7"));
        const QRect patch_area = patch.geometry();
        m_capturer.capture(0);
        const std::function<void()> changes[] = {[&] {
                                                     patch.show();
                                                     QVERIFY(QTest::qWaitForWindowExposed(&patch));
                                                 },
            [&] {
                m_injector.inject(mouse(MouseAction::Kind::Move, 1010, 610));
                QTRY_COMPARE(QCursor::pos(), QPoint(1010, 610));
            },
            [&] {
                patch.hide();
            }};
        for (const auto &change : changes) {
            change();
            settle();
            const auto frame = m_capturer.capture(0);
            QVERIFY(frame.has_value());
            QVERIFY(frame->damage_known);
            qint64 area = 0;
            QRect box;
            for (const QRect &r : frame->damage) {
                area += qint64(r.width()) * r.height();
                box |= r;
            }
            QVERIFY2(box.intersects(patch_area), "the change is not in the damage");
            QVERIFY2(area < qint64(frame->width) * frame->height / 20,
                "the damage is most of the screen");
            ScreenCapturer whole;
            const auto reference = whole.capture(0);
            QVERIFY(reference.has_value());
            QVERIFY(!reference->damage.isEmpty());
            for (int y = 0; y < frame->height; ++y) {
                QVERIFY2(std::memcmp(frame->bgrx + std::size_t(y) * frame->stride,
                             reference->bgrx + std::size_t(y) * reference->stride,
                             std::size_t(frame->width) * 4)
                        == 0,
                    qPrintable(QStringLiteral("row %1 differs from a whole grab").arg(y)));
            }
        }
    }

    void clicks_arrive_where_sent()
    {
        m_window.presses.clear();
        m_window.releases.clear();
        const QPoint at = WINDOW_POS + QPoint(30, 50);
        m_injector.inject(mouse(MouseAction::Kind::Down, at.x(), at.y(), MouseButton::Right));
        m_injector.inject(mouse(MouseAction::Kind::Up, at.x(), at.y(), MouseButton::Right));
        QTRY_COMPARE(m_window.releases.size(), 1);
        QCOMPARE(m_window.presses.size(), 1);
        QCOMPARE(m_window.presses[0].first, QPoint(30, 50));
        QCOMPARE(m_window.presses[0].second, Qt::RightButton);
        QCOMPARE(m_window.releases[0], Qt::RightButton);
    }

    void text_and_keys_arrive()
    {
        const QPoint at = WINDOW_POS + QPoint(100, 100);
        m_injector.inject(mouse(MouseAction::Kind::Down, at.x(), at.y()));
        m_injector.inject(mouse(MouseAction::Kind::Up, at.x(), at.y()));
        m_window.setFocus();
        m_window.text.clear();
        m_window.keys.clear();

        const QString typed = QString::fromUtf8("aB 7,çğ€ж");
        KeyAction text;
        text.kind = KeyAction::Kind::Text;
        text.text = typed;
        m_injector.inject(text);
        QTRY_COMPARE(m_window.text, typed);

        m_window.keys.clear();
        m_window.modifiers.clear();
        KeyAction press;
        press.kind = KeyAction::Kind::Press;
        press.keys = QStringList{QStringLiteral("Return")};
        m_injector.inject(press);
        QTRY_VERIFY(m_window.keys.contains(Qt::Key_Return));

        m_window.keys.clear();
        m_window.modifiers.clear();
        KeyAction combo;
        combo.kind = KeyAction::Kind::Combo;
        combo.keys = QStringList{QStringLiteral("Control"), QStringLiteral("a")};
        m_injector.inject(combo);
        QTRY_VERIFY(m_window.keys.contains(Qt::Key_A));
        const int a = m_window.keys.indexOf(Qt::Key_A);
        QVERIFY(m_window.modifiers[a].testFlag(Qt::ControlModifier));
    }

    void pointer_is_clamped_to_the_monitor()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        m_injector.inject(mouse(MouseAction::Kind::Move, 50000, -40));
        QTRY_COMPARE(QCursor::pos(), QPoint(screen.right(), screen.top()));

        // Relative to a monitor that is not at the origin.
        MonitorInfo part{
            1, WINDOW_POS.x(), WINDOW_POS.y(), WINDOW_SIZE.width(), WINDOW_SIZE.height(), false};
        m_injector.set_monitor(part);
        m_injector.inject(mouse(MouseAction::Kind::Move, -10, 1000));
        QTRY_COMPARE(QCursor::pos(), WINDOW_POS + QPoint(0, WINDOW_SIZE.height() - 1));
        m_injector.inject(mouse(MouseAction::Kind::Move, 20, 30));
        QTRY_COMPARE(QCursor::pos(), WINDOW_POS + QPoint(20, 30));
        m_injector.set_monitor(m_capturer.monitors().front());
    }

private:
    // Waits until the screen has been still for a moment; the damage so far stays collected for
    // the next capture.
    void settle()
    {
        QApplication::processEvents();
        bool still = false;
        for (int i = 0; i < 100 && !still; ++i) {
            QApplication::processEvents();
            still = !m_capturer.wait_for_change(std::chrono::milliseconds(50));
        }
        QVERIFY2(still, "the screen never went quiet");
    }

    bool pattern_visible()
    {
        const auto frame = m_capturer.capture(0);
        return frame
            && pixel(*frame, WINDOW_POS.x() + 10, WINDOW_POS.y() + 10) == quadrant_colour(10, 10);
    }

    ScreenCapturer m_capturer;
    InputInjector m_injector;
    PatternWindow m_window;
};

QTEST_MAIN(X11Test)
#include "x11_test.moc"
