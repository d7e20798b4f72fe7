// Docked, separate window and fullscreen: every move between them, the controls fullscreen
// hides and restores, the exit shortcuts and the top-edge bar.
#include <memory>

#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "app/foundation/global_light_stylesheet.h"
#include "app/panel/detached_session_window.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/interactive_remote_canvas.h"
#include "tests/app/panel/panel_harness.h"

class RemoteSessionPresentationTest : public QObject
{
    Q_OBJECT
private slots:
    void detach_and_dock_by_button();
    void fullscreen_from_tab_left_by_the_bar_button();
    void fullscreen_from_maximised_window_left_by_shortcut_data();
    void fullscreen_from_maximised_window_left_by_shortcut();
    void shortcuts_do_nothing_outside_fullscreen();
    void window_closed_by_the_system_in_fullscreen_docks();
    void drawer_follows_its_button_after_fullscreen_data();
    void drawer_follows_its_button_after_fullscreen();
    void entering_fullscreen_twice_keeps_the_first_state();
    void top_edge_bar_follows_the_pointer();
    void keyboard_goes_to_the_canvas_only_with_control_data();
    void keyboard_goes_to_the_canvas_only_with_control();
    void detached_window_is_brought_forward();
};

namespace {

QList<QShortcut *> shortcuts_of(QWidget *window)
{
    return window->findChildren<QShortcut *>();
}

bool shortcuts_enabled(QWidget *window, bool enabled)
{
    const QList<QShortcut *> list = shortcuts_of(window);
    if (list.size() != 2)
        return false;
    for (QShortcut *s : list) {
        if (s->isEnabled() != enabled || s->autoRepeat())
            return false;
    }
    return true;
}

// A clock whose readings lie so far apart that the canvas thins out none of the moves.
void space_out_moves(InteractiveRemoteCanvas *canvas)
{
    auto now = std::make_shared<double>(0.0);
    canvas->set_move_clock([now] {
        return *now += 1.0;
    });
}

// A frame of the canvas's present size, painted once, so that every point of it is a remote pixel.
void fill_with_frame(InteractiveRemoteCanvas *canvas)
{
    canvas->update_frame(
        QImage(canvas->size(), QImage::Format_RGB888), canvas->width(), canvas->height());
    canvas->grab();
}

void move_over(QWidget *canvas, int y)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(40, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
}

// The docked state in full: a tab of the sessions page again, every control back.
void verify_docked(PanelHarness &h)
{
    QVERIFY(!h.panel->detached_window());
    QCOMPARE(h.host.session_tabs->currentWidget(), static_cast<QWidget *>(h.panel.data()));
    QCOMPARE(h.presentation().btn_detach->text(), QStringLiteral("Ayrı Pencere"));
    QVERIFY(h.ui().toolbar->isVisible());
    QVERIFY(!h.presentation().fullscreen_bar->isVisible());
    QCOMPARE(h.panel->layout()->contentsMargins(), QMargins(8, 8, 8, 8));
}

} // namespace

void RemoteSessionPresentationTest::detach_and_dock_by_button()
{
    PanelHarness h;
    h.host.show();
    h.presentation().btn_detach->click();

    QPointer<DetachedSessionWindow> window = h.panel->detached_window();
    QVERIFY(window);
    QCOMPARE(
        window->windowTitle(), QStringLiteral("Quorvel — Ayşe PC (129 453 341) [Şifreli Oturum]"));
    QCOMPARE(window->size(), QSize(1180, 760));
    QCOMPARE(window->styleSheet(), GLOBAL_LIGHT_STYLESHEET());
    QCOMPARE(window->centralWidget(), static_cast<QWidget *>(h.panel.data()));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isFullScreen());
    QVERIFY(h.panel->isVisible());
    QCOMPARE(h.presentation().btn_detach->text(), QStringLiteral("Ana Pencereye Al"));
    QVERIFY(shortcuts_enabled(window, false));
    QStringList keys;
    for (QShortcut *s : shortcuts_of(window))
        keys << s->key().toString();
    QCOMPARE(keys, (QStringList{"Ctrl+Alt+Return", "Ctrl+Alt+Enter"}));
    // The sessions page saw the panel already detached and lists it as a button only.
    QCOMPARE(h.host.presentation_detached, QList<bool>{true});
    QCOMPARE(h.host.session_tabs->count(), 0);
    QCOMPARE(h.host.detached_buttons.size(), 1);

    h.presentation().btn_detach->click();
    QTRY_VERIFY(window.isNull());
    verify_docked(h);
    QCOMPARE(h.host.presentation_detached, (QList<bool>{true, false}));
    QVERIFY(h.host.detached_buttons.isEmpty());
}

void RemoteSessionPresentationTest::fullscreen_from_tab_left_by_the_bar_button()
{
    PanelHarness h;
    h.host.show();
    h.presentation().btn_fullscreen->click();
    QPointer<DetachedSessionWindow> window = h.panel->detached_window();
    QVERIFY(window);
    QVERIFY(window->isFullScreen());
    QVERIFY(!h.ui().toolbar->isVisible());
    QVERIFY(!h.drawer().side_drawer->isVisible());
    QCOMPARE(h.panel->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QVERIFY(shortcuts_enabled(window, true));

    h.presentation().btn_fullscreen_exit->click();
    QTRY_VERIFY(window.isNull());
    verify_docked(h);
    QVERIFY(h.drawer().side_drawer->isVisible());
    QCOMPARE(h.host.presentation_detached, (QList<bool>{true, false}));
}

void RemoteSessionPresentationTest::fullscreen_from_maximised_window_left_by_shortcut_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("keypad");
    QTest::newRow("Ctrl+Alt+Return") << int(Qt::Key_Return) << 0;
    QTest::newRow("Ctrl+Alt+Enter (keypad)") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void RemoteSessionPresentationTest::fullscreen_from_maximised_window_left_by_shortcut()
{
    QFETCH(int, key);
    QFETCH(int, keypad);
    PanelHarness h;
    h.host.show();
    h.presentation().btn_detach->click();
    QPointer<DetachedSessionWindow> window = h.panel->detached_window();
    window->showMaximized();
    h.presentation().btn_fullscreen->click();
    QVERIFY(window->isFullScreen());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window.data(), Qt::Key(key),
        Qt::ControlModifier | Qt::AltModifier | Qt::KeyboardModifier(keypad));
    QVERIFY(window);
    QVERIFY(!window->isFullScreen());
    QVERIFY(window->isMaximized());
    QCOMPARE(window->centralWidget(), static_cast<QWidget *>(h.panel.data()));
    QCOMPARE(h.presentation().btn_detach->text(), QStringLiteral("Ana Pencereye Al"));
    QVERIFY(h.ui().toolbar->isVisible());
    QCOMPARE(h.panel->layout()->contentsMargins(), QMargins(8, 8, 8, 8));
    QVERIFY(shortcuts_enabled(window, false));
    QCOMPARE(h.host.presentation_detached, QList<bool>{true});
}

void RemoteSessionPresentationTest::shortcuts_do_nothing_outside_fullscreen()
{
    PanelHarness h;
    h.host.show();
    h.presentation().btn_detach->click();
    QPointer<DetachedSessionWindow> window = h.panel->detached_window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window.data(), Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(
        window.data(), Qt::Key_Enter, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    PanelHarness::settle();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(h.panel->detached_window(), window.data());
    QCOMPARE(h.host.presentation_detached, QList<bool>{true});
}

void RemoteSessionPresentationTest::window_closed_by_the_system_in_fullscreen_docks()
{
    PanelHarness h;
    h.host.show();
    h.presentation().btn_detach->click();
    QPointer<DetachedSessionWindow> window = h.panel->detached_window();
    h.presentation().btn_fullscreen->click();
    QVERIFY(window->isFullScreen());
    window->close();
    QTRY_VERIFY(window.isNull());
    verify_docked(h);
    QVERIFY(h.drawer().side_drawer->isVisible());

    // Fullscreen is over: the bar stays away from the top edge.
    move_over(h.ui().canvas, 0);
    QVERIFY(!h.presentation().fullscreen_bar->isVisible());
}

void RemoteSessionPresentationTest::drawer_follows_its_button_after_fullscreen_data()
{
    QTest::addColumn<bool>("drawer_on");
    QTest::newRow("drawer on") << true;
    QTest::newRow("drawer off") << false;
}

void RemoteSessionPresentationTest::drawer_follows_its_button_after_fullscreen()
{
    QFETCH(bool, drawer_on);
    PanelHarness h;
    h.host.show();
    if (!drawer_on)
        h.drawer().btn_toggle_drawer->click();
    h.presentation().btn_fullscreen->click();
    QVERIFY(!h.drawer().side_drawer->isVisible());
    QCOMPARE(h.drawer().btn_toggle_drawer->isChecked(), drawer_on);
    h.presentation().btn_fullscreen_exit->click();
    QTRY_VERIFY(!h.panel->detached_window());
    QCOMPARE(h.drawer().side_drawer->isVisible(), drawer_on);
}

void RemoteSessionPresentationTest::entering_fullscreen_twice_keeps_the_first_state()
{
    PanelHarness h;
    h.host.show();
    h.presentation().btn_detach->click();
    DetachedSessionWindow *window = h.panel->detached_window();
    window->showMaximized();
    h.presentation().btn_fullscreen->click();
    h.presentation()
        .btn_fullscreen->click(); // hidden by now, but a second entry must change nothing
    h.presentation().btn_fullscreen_exit->click();
    QVERIFY(window->isMaximized());
    QVERIFY(!window->isFullScreen());
}

void RemoteSessionPresentationTest::top_edge_bar_follows_the_pointer()
{
    PanelHarness h;
    h.host.show();
    InteractiveRemoteCanvas *canvas = h.ui().canvas;
    QFrame *bar = h.presentation().fullscreen_bar;
    QSignalSpy moves(canvas, &InteractiveRemoteCanvas::mouse_action);

    space_out_moves(canvas);
    fill_with_frame(canvas);
    move_over(canvas, 0);
    QVERIFY(!bar->isVisible());

    h.presentation().btn_fullscreen->click();
    fill_with_frame(canvas);
    move_over(canvas, 5);
    QVERIFY(bar->isVisible());
    const int height = bar->height();
    QCOMPARE(bar->pos(), QPoint((h.panel->width() - bar->width()) / 2, 0));
    move_over(canvas, 6);
    QVERIFY(bar->isVisible());
    move_over(canvas, height - 1);
    QVERIFY(bar->isVisible());
    move_over(canvas, height);
    QVERIFY(!bar->isVisible());
    move_over(canvas, -3);
    QVERIFY(bar->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    QVERIFY(!bar->isVisible());

    // The filter only watches: the canvas still saw every move and forwarded it, except the one
    // above its top edge, which is no remote pixel.
    QCOMPARE(moves.count(), 5);
    QCOMPARE(h.channel->sent_of_type(crypto_protocol::MSG_INPUT_MOUSE).size(), 5);
}

void RemoteSessionPresentationTest::keyboard_goes_to_the_canvas_only_with_control_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("Kontrol on") << "full";
    QTest::newRow("Kontrol off") << "view";
}

void RemoteSessionPresentationTest::keyboard_goes_to_the_canvas_only_with_control()
{
    QFETCH(QString, mode);
    HarnessOptions o;
    o.mode = mode;
    PanelHarness h(o);
    h.host.show();
    const bool control = mode == QLatin1String("full");
    QWidget *canvas = h.ui().canvas;
    h.presentation().btn_detach->click();
    QCOMPARE(h.panel->window()->focusWidget() == canvas, control);
    h.presentation().btn_fullscreen->click();
    QCOMPARE(h.panel->window()->focusWidget() == canvas, control);
    h.presentation().btn_fullscreen_exit->click();
    QCOMPARE(h.panel->window()->focusWidget() == canvas, control);
}

void RemoteSessionPresentationTest::detached_window_is_brought_forward()
{
    PanelHarness h;
    h.host.show();
    h.panel->_show_detached_window(); // docked: nothing to bring forward
    QVERIFY(!h.panel->detached_window());

    h.presentation().btn_detach->click();
    DetachedSessionWindow *window = h.panel->detached_window();
    window->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    h.panel->_show_detached_window();
    QCOMPARE(window->windowState(), Qt::WindowStates(Qt::WindowMaximized));
    QVERIFY(window->isVisible());
}

QTEST_MAIN(RemoteSessionPresentationTest)
#include "remote_session_presentation_test.moc"
