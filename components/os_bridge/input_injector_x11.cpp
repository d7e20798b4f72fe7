#include <algorithm>
#include <cstdlib>
#include <memory>

// Qt before Xlib, whose Bool and Status macros break Qt's headers.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "components/os_bridge.h"
#include "components/os_bridge/x11_connection.h"
#include "components/os_bridge/x11_keyboard.h"

namespace os_bridge {

namespace {

constexpr int WHEEL_NOTCH = 120;
constexpr unsigned BUTTON_WHEEL_UP = 4;
constexpr unsigned BUTTON_WHEEL_DOWN = 5;

unsigned x_button(MouseButton button)
{
    switch (button) {
    case MouseButton::Middle:
        return Button2;
    case MouseButton::Right:
        return Button3;
    case MouseButton::Left:
        break;
    }
    return Button1;
}

KeySym keysym_for_key(const QString &key)
{
    static const std::pair<const char *, KeySym> names[] = {{"Return", XK_Return},
        {"BackSpace", XK_BackSpace}, {"Tab", XK_Tab}, {"Escape", XK_Escape}, {"Delete", XK_Delete},
        {"Home", XK_Home}, {"End", XK_End}, {"Left", XK_Left}, {"Right", XK_Right}, {"Up", XK_Up},
        {"Down", XK_Down}, {"PageUp", XK_Page_Up}, {"PageDown", XK_Page_Down}, {"F1", XK_F1},
        {"F2", XK_F2}, {"F3", XK_F3}, {"F4", XK_F4}, {"F5", XK_F5}, {"F6", XK_F6}, {"F7", XK_F7},
        {"F8", XK_F8}, {"F9", XK_F9}, {"F10", XK_F10}, {"F11", XK_F11}, {"F12", XK_F12},
        {"Super_L", XK_Super_L}, {"Control", XK_Control_L}, {"Alt", XK_Alt_L},
        {"Shift", XK_Shift_L}};
    for (const auto &[name, sym] : names) {
        if (key == QLatin1String(name)) {
            return sym;
        }
    }
    const QVector<uint> codes = key.toUcs4();
    return codes.size() == 1 ? keysym_for_char(char32_t(codes.front())) : NoSymbol;
}

} // namespace

struct InputInjector::Impl
{
    X11Connection x;
    std::unique_ptr<X11Keyboard> keyboard;
    QString error;
    MonitorInfo monitor;
    int wheel_rest = 0;

    void key(KeyCode code, bool down) { XTestFakeKeyEvent(x.display(), code, down, CurrentTime); }

    void hold(const KeyStroke &stroke, bool down)
    {
        const KeyCode shift = XKeysymToKeycode(x.display(), XK_Shift_L);
        if (down && stroke.shift && shift != 0) {
            key(shift, true);
        }
        key(stroke.code, down);
        if (!down && stroke.shift && shift != 0) {
            key(shift, false);
        }
    }

    void tap(const KeyStroke &stroke)
    {
        hold(stroke, true);
        hold(stroke, false);
    }

    void move_to(int mx, int my)
    {
        const int rx = monitor.x + std::clamp(mx, 0, std::max(0, monitor.width - 1));
        const int ry = monitor.y + std::clamp(my, 0, std::max(0, monitor.height - 1));
        XTestFakeMotionEvent(x.display(), DefaultScreen(x.display()), rx, ry, CurrentTime);
    }

    void click(unsigned button)
    {
        XTestFakeButtonEvent(x.display(), button, True, CurrentTime);
        XTestFakeButtonEvent(x.display(), button, False, CurrentTime);
    }

    void scroll(int delta)
    {
        // Small steps (touchpads, fine wheels) add up until they make a whole notch.
        wheel_rest += delta;
        const int notches = wheel_rest / WHEEL_NOTCH;
        wheel_rest -= notches * WHEEL_NOTCH;
        const unsigned button = notches > 0 ? BUTTON_WHEEL_UP : BUTTON_WHEEL_DOWN;
        for (int i = 0; i < std::abs(notches); ++i) {
            click(button);
        }
    }

    void combo(const QStringList &keys)
    {
        std::vector<KeyStroke> strokes;
        for (const QString &name : keys) {
            const auto stroke = keyboard->stroke_for(keysym_for_key(name));
            if (!stroke) {
                return;
            }
            strokes.push_back(*stroke);
        }
        for (const KeyStroke &stroke : strokes) {
            hold(stroke, true);
        }
        for (auto it = strokes.rbegin(); it != strokes.rend(); ++it) {
            hold(*it, false);
        }
    }

    void type(const QString &text)
    {
        const QVector<uint> codes = text.toUcs4();
        for (uint c : codes) {
            if (const auto stroke = keyboard->stroke_for(keysym_for_char(char32_t(c)))) {
                tap(*stroke);
            }
        }
    }
};

InputInjector::InputInjector()
    : m_impl(std::make_unique<Impl>())
{
    Impl &d = *m_impl;
    if (d.x.display() == nullptr) {
        d.error = QStringLiteral("X ekranına bağlanılamadı; uzaktan denetim yapılamıyor.");
        return;
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(d.x.display(), &event_base, &error_base, &major, &minor)) {
        d.error = QStringLiteral("X sunucusunda XTEST yok; uzaktan denetim yapılamıyor.");
        return;
    }
    d.keyboard = std::make_unique<X11Keyboard>(d.x);
    d.monitor.width = d.x.screen_width();
    d.monitor.height = d.x.screen_height();
}

InputInjector::~InputInjector() = default;

bool InputInjector::available() const
{
    return m_impl->keyboard != nullptr;
}

QString InputInjector::error() const
{
    return m_impl->error;
}

void InputInjector::set_monitor(const MonitorInfo &monitor)
{
    m_impl->monitor = monitor;
}

void InputInjector::inject(const MouseAction &action)
{
    if (!available()) {
        return;
    }
    Impl &d = *m_impl;
    d.move_to(action.x, action.y);
    switch (action.kind) {
    case MouseAction::Kind::Move:
        break;
    case MouseAction::Kind::Down:
    // The canvas sends down, up, dblclick, up for a double click: the dblclick is the second
    // press, and the up after it releases it.
    case MouseAction::Kind::DoubleClick:
        XTestFakeButtonEvent(d.x.display(), x_button(action.button), True, CurrentTime);
        break;
    case MouseAction::Kind::Up:
        XTestFakeButtonEvent(d.x.display(), x_button(action.button), False, CurrentTime);
        break;
    case MouseAction::Kind::Scroll:
        d.scroll(action.delta);
        break;
    }
    XFlush(d.x.display());
}

void InputInjector::inject(const KeyAction &action)
{
    if (!available()) {
        return;
    }
    Impl &d = *m_impl;
    d.keyboard->refresh();
    switch (action.kind) {
    case KeyAction::Kind::Press:
    case KeyAction::Kind::Combo:
        d.combo(action.keys);
        break;
    case KeyAction::Kind::Text:
        d.type(action.text);
        break;
    }
    XFlush(d.x.display());
}

} // namespace os_bridge
