#include <algorithm>
#include <cmath>

#include <QJsonArray>
#include <QJsonValue>

#include "components/os_bridge.h"

namespace os_bridge {

namespace {

// Coordinates far outside any screen are clamped later; this bound only keeps the int sane.
constexpr double COORDINATE_LIMIT = 1e6;
// One wheel event scrolls at most this many notches of 120.
constexpr int WHEEL_DELTA_LIMIT = 120 * 50;

const QStringList &named_keys()
{
    static const QStringList names = {
        QStringLiteral("Return"),
        QStringLiteral("BackSpace"),
        QStringLiteral("Tab"),
        QStringLiteral("Escape"),
        QStringLiteral("Delete"),
        QStringLiteral("Home"),
        QStringLiteral("End"),
        QStringLiteral("Left"),
        QStringLiteral("Right"),
        QStringLiteral("Up"),
        QStringLiteral("Down"),
        QStringLiteral("PageUp"),
        QStringLiteral("PageDown"),
        QStringLiteral("F1"),
        QStringLiteral("F2"),
        QStringLiteral("F3"),
        QStringLiteral("F4"),
        QStringLiteral("F5"),
        QStringLiteral("F6"),
        QStringLiteral("F7"),
        QStringLiteral("F8"),
        QStringLiteral("F9"),
        QStringLiteral("F10"),
        QStringLiteral("F11"),
        QStringLiteral("F12"),
        QStringLiteral("Super_L"),
        QStringLiteral("Control"),
        QStringLiteral("Alt"),
        QStringLiteral("Shift"),
    };
    return names;
}

// The printable characters of text, at most MAX_INJECTED_TEXT_CHARS of them.
QString printable_text(const QString &text)
{
    const QVector<uint> codes = text.toUcs4();
    QVector<uint> kept;
    for (uint c : codes) {
        if (kept.size() == MAX_INJECTED_TEXT_CHARS) {
            break;
        }
        if (is_printable(char32_t(c))) {
            kept.append(c);
        }
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

bool valid_key(const QString &key)
{
    if (named_keys().contains(key)) {
        return true;
    }
    const QVector<uint> codes = key.toUcs4();
    return codes.size() == 1 && is_printable(char32_t(codes.front())) && codes.front() != U' ';
}

std::optional<int> coordinate(const QJsonObject &event, const char *key)
{
    const QJsonValue value = event.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return int(std::clamp(value.toDouble(), -COORDINATE_LIMIT, COORDINATE_LIMIT));
}

std::optional<MouseButton> button_of(const QJsonObject &event)
{
    const QJsonValue value = event.value(QLatin1String("button"));
    if (value.isUndefined()) {
        return MouseButton::Left;
    }
    const QString name = value.toString();
    if (name == QLatin1String("left")) {
        return MouseButton::Left;
    }
    if (name == QLatin1String("right")) {
        return MouseButton::Right;
    }
    if (name == QLatin1String("middle")) {
        return MouseButton::Middle;
    }
    return std::nullopt;
}

std::optional<MouseAction::Kind> mouse_kind(const QString &action)
{
    using Kind = MouseAction::Kind;
    static const std::pair<const char *, Kind> kinds[] = {{"move", Kind::Move},
        {"down", Kind::Down}, {"up", Kind::Up}, {"dblclick", Kind::DoubleClick},
        {"scroll", Kind::Scroll}};
    for (const auto &[name, kind] : kinds) {
        if (action == QLatin1String(name)) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace

bool is_printable(char32_t c)
{
    if (c == U' ') {
        return true;
    }
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

std::optional<MouseAction> parse_mouse_action(const QJsonObject &event)
{
    const auto kind = mouse_kind(event.value(QLatin1String("action")).toString());
    const auto x = coordinate(event, "x");
    const auto y = coordinate(event, "y");
    if (!kind || !x || !y) {
        return std::nullopt;
    }
    MouseAction action;
    action.kind = *kind;
    action.x = *x;
    action.y = *y;
    if (*kind == MouseAction::Kind::Scroll) {
        const double delta = event.value(QLatin1String("delta")).toDouble();
        action.delta = std::isfinite(delta)
            ? int(std::clamp(delta, double(-WHEEL_DELTA_LIMIT), double(WHEEL_DELTA_LIMIT)))
            : 0;
        return action;
    }
    const auto button = button_of(event);
    if (!button) {
        return std::nullopt;
    }
    action.button = *button;
    return action;
}

std::optional<KeyAction> parse_key_action(const QJsonObject &event)
{
    const QString kind = event.value(QLatin1String("action")).toString();
    KeyAction action;
    if (kind == QLatin1String("press")) {
        const QString key = event.value(QLatin1String("key")).toString();
        if (!valid_key(key)) {
            return std::nullopt;
        }
        action.kind = KeyAction::Kind::Press;
        action.keys = QStringList{key};
        return action;
    }
    if (kind == QLatin1String("text")) {
        action.kind = KeyAction::Kind::Text;
        action.text = printable_text(event.value(QLatin1String("text")).toString());
        if (action.text.isEmpty()) {
            return std::nullopt;
        }
        return action;
    }
    if (kind == QLatin1String("combo")) {
        const QJsonArray keys = event.value(QLatin1String("keys")).toArray();
        if (keys.isEmpty() || keys.size() > MAX_COMBO_KEYS) {
            return std::nullopt;
        }
        action.kind = KeyAction::Kind::Combo;
        for (const QJsonValue &key : keys) {
            // A combo with one unknown key is dropped whole: pressing the rest could do
            // something else than what was asked for.
            if (!valid_key(key.toString())) {
                return std::nullopt;
            }
            action.keys.append(key.toString());
        }
        return action;
    }
    return std::nullopt;
}

} // namespace os_bridge
