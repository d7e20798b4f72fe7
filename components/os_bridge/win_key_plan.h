// Windows keyboard input as plain data: the virtual key and scan code behind each key name, and
// the key events that a press, a combination or a text becomes. Free of the Windows headers, so
// it is built and tested on every platform; input_injector_win.cpp hands the events to SendInput.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace os_bridge {

/// Virtual-key codes of the named keys. The values are the system's own; the Windows build
/// checks them against its headers.
namespace win_vk {
inline constexpr std::uint16_t BACK = 0x08;
inline constexpr std::uint16_t TAB = 0x09;
inline constexpr std::uint16_t RETURN = 0x0D;
inline constexpr std::uint16_t SHIFT = 0x10;
inline constexpr std::uint16_t CONTROL = 0x11;
inline constexpr std::uint16_t MENU = 0x12;
inline constexpr std::uint16_t ESCAPE = 0x1B;
inline constexpr std::uint16_t PRIOR = 0x21;
inline constexpr std::uint16_t NEXT = 0x22;
inline constexpr std::uint16_t END = 0x23;
inline constexpr std::uint16_t HOME = 0x24;
inline constexpr std::uint16_t LEFT = 0x25;
inline constexpr std::uint16_t UP = 0x26;
inline constexpr std::uint16_t RIGHT = 0x27;
inline constexpr std::uint16_t DOWN = 0x28;
inline constexpr std::uint16_t DELETE_KEY = 0x2E;
inline constexpr std::uint16_t LWIN = 0x5B;
inline constexpr std::uint16_t F1 = 0x70;
inline constexpr std::uint16_t F12 = 0x7B;
} // namespace win_vk

/// One key of a Windows keyboard.
struct WinKey
{
    std::uint16_t vk = 0;
    std::uint16_t scan = 0; ///< set 1 make code
    bool extended = false; ///< sent with the extended-key flag (the E0 prefix)
};

/// How the keyboard layout types one character: its key and the modifiers held for it.
struct WinCharKey
{
    WinKey key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

/// One keyboard event for SendInput.
struct WinKeyEvent
{
    std::uint16_t vk = 0; ///< 0 in a Unicode event
    std::uint16_t scan = 0; ///< the UTF-16 code unit in a Unicode event
    bool up = false;
    bool extended = false;
    bool unicode = false;

    bool operator==(const WinKeyEvent &other) const;
};

/// The key a key name of the parser stands for ("Return", "PageUp", "F5", "Super_L",
/// "Control", "Alt", "Shift", ...); no value for any other name.
std::optional<WinKey> win_key_for_name(const QString &name);

/// How the current layout types a character; no value when no key of it does.
using WinCharLookup = std::function<std::optional<WinCharKey>(char16_t)>;

/// Unicode events that type text: a press and a release for each UTF-16 code unit, so a
/// character outside the BMP goes as its two surrogates, high first.
std::vector<WinKeyEvent> win_text_events(const QString &text);

/// The events of a press (one key) or a combination: the keys go down in order and come up in
/// reverse. A named key goes by its code, a character by the key lookup finds, with the
/// modifiers the layout needs for it held around it (Shift for a capital). A single character
/// that the layout cannot type, or only with Ctrl or Alt, is typed as Unicode instead. No value
/// when a combination holds a character that no key types: it is dropped whole, since pressing
/// the rest could do something else than what was asked for.
std::optional<std::vector<WinKeyEvent>> win_key_events(
    const QStringList &keys, const WinCharLookup &lookup);

/// Whether keys are Control, Alt and Delete, in any order: the combination that Windows keeps
/// for itself and takes only from the service.
bool is_secure_attention(const QStringList &keys);

} // namespace os_bridge
