#include "components/os_bridge/win_key_plan.h"

#include <algorithm>
#include <utility>

namespace os_bridge {

namespace {

struct NamedKey
{
    const char *name;
    WinKey key;
};

// Generic modifier codes (not the left/right ones): every application reads them, and the
// scan code says which side.
const NamedKey NAMED_KEYS[] = {
    {"Return", {win_vk::RETURN, 0x1C, false}},
    {"BackSpace", {win_vk::BACK, 0x0E, false}},
    {"Tab", {win_vk::TAB, 0x0F, false}},
    {"Escape", {win_vk::ESCAPE, 0x01, false}},
    {"Delete", {win_vk::DELETE_KEY, 0x53, true}},
    {"Home", {win_vk::HOME, 0x47, true}},
    {"End", {win_vk::END, 0x4F, true}},
    {"Left", {win_vk::LEFT, 0x4B, true}},
    {"Right", {win_vk::RIGHT, 0x4D, true}},
    {"Up", {win_vk::UP, 0x48, true}},
    {"Down", {win_vk::DOWN, 0x50, true}},
    {"PageUp", {win_vk::PRIOR, 0x49, true}},
    {"PageDown", {win_vk::NEXT, 0x51, true}},
    {"F1", {win_vk::F1, 0x3B, false}},
    {"F2", {win_vk::F1 + 1, 0x3C, false}},
    {"F3", {win_vk::F1 + 2, 0x3D, false}},
    {"F4", {win_vk::F1 + 3, 0x3E, false}},
    {"F5", {win_vk::F1 + 4, 0x3F, false}},
    {"F6", {win_vk::F1 + 5, 0x40, false}},
    {"F7", {win_vk::F1 + 6, 0x41, false}},
    {"F8", {win_vk::F1 + 7, 0x42, false}},
    {"F9", {win_vk::F1 + 8, 0x43, false}},
    {"F10", {win_vk::F1 + 9, 0x44, false}},
    {"F11", {win_vk::F1 + 10, 0x57, false}},
    {"F12", {win_vk::F12, 0x58, false}},
    {"Super_L", {win_vk::LWIN, 0x5B, true}},
    {"Control", {win_vk::CONTROL, 0x1D, false}},
    {"Alt", {win_vk::MENU, 0x38, false}},
    {"Shift", {win_vk::SHIFT, 0x2A, false}},
};

const WinKey SHIFT_KEY{win_vk::SHIFT, 0x2A, false};
const WinKey CONTROL_KEY{win_vk::CONTROL, 0x1D, false};
const WinKey ALT_KEY{win_vk::MENU, 0x38, false};

WinKeyEvent key_event(const WinKey &key, bool up)
{
    WinKeyEvent event;
    event.vk = key.vk;
    event.scan = key.scan;
    event.extended = key.extended;
    event.up = up;
    return event;
}

// A key with the modifiers held for it, in the order they go down.
std::vector<WinKey> chord_of(const WinCharKey &c)
{
    std::vector<WinKey> keys;
    if (c.ctrl) {
        keys.push_back(CONTROL_KEY);
    }
    if (c.alt) {
        keys.push_back(ALT_KEY);
    }
    if (c.shift) {
        keys.push_back(SHIFT_KEY);
    }
    keys.push_back(c.key);
    return keys;
}

std::optional<char16_t> single_bmp_char(const QString &key)
{
    if (key.size() != 1 || key.front().isSurrogate()) {
        return std::nullopt;
    }
    return char16_t(key.front().unicode());
}

} // namespace

bool WinKeyEvent::operator==(const WinKeyEvent &other) const
{
    return vk == other.vk && scan == other.scan && up == other.up && extended == other.extended
        && unicode == other.unicode;
}

std::optional<WinKey> win_key_for_name(const QString &name)
{
    for (const NamedKey &named : NAMED_KEYS) {
        if (name == QLatin1String(named.name)) {
            return named.key;
        }
    }
    return std::nullopt;
}

std::vector<WinKeyEvent> win_text_events(const QString &text)
{
    std::vector<WinKeyEvent> events;
    events.reserve(std::size_t(text.size()) * 2);
    for (const QChar unit : text) {
        WinKeyEvent event;
        event.scan = unit.unicode();
        event.unicode = true;
        events.push_back(event);
        event.up = true;
        events.push_back(event);
    }
    return events;
}

std::optional<std::vector<WinKeyEvent>> win_key_events(
    const QStringList &keys, const WinCharLookup &lookup)
{
    // Each key of the combination with the keys held for it.
    std::vector<std::vector<WinKey>> chords;
    for (const QString &name : keys) {
        if (const std::optional<WinKey> named = win_key_for_name(name)) {
            chords.push_back({*named});
            continue;
        }
        const std::optional<char16_t> c = single_bmp_char(name);
        const std::optional<WinCharKey> typed = c ? lookup(*c) : std::nullopt;
        if (keys.size() == 1 && (!typed || typed->ctrl || typed->alt)) {
            // Ctrl or Alt held by hand would turn the character into a shortcut.
            return win_text_events(name);
        }
        if (!typed) {
            return std::nullopt;
        }
        chords.push_back(chord_of(*typed));
    }
    std::vector<WinKeyEvent> events;
    for (const std::vector<WinKey> &chord : chords) {
        for (const WinKey &key : chord) {
            events.push_back(key_event(key, false));
        }
    }
    for (auto chord = chords.rbegin(); chord != chords.rend(); ++chord) {
        for (auto key = chord->rbegin(); key != chord->rend(); ++key) {
            events.push_back(key_event(*key, true));
        }
    }
    return events;
}

bool is_secure_attention(const QStringList &keys)
{
    if (keys.size() != 3) {
        return false;
    }
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    return sorted
        == QStringList{QStringLiteral("Alt"), QStringLiteral("Control"), QStringLiteral("Delete")};
}

} // namespace os_bridge
