// The Windows key plan: which virtual keys and scan codes the operator's key names stand for,
// and the key events that presses, combinations and texts become.
#include <QJsonObject>

#include <gtest/gtest.h>

#include "components/os_bridge.h"
#include "components/os_bridge/win_key_plan.h"

using namespace os_bridge;

namespace {

WinKeyEvent down(std::uint16_t vk, std::uint16_t scan, bool extended = false)
{
    WinKeyEvent e;
    e.vk = vk;
    e.scan = scan;
    e.extended = extended;
    return e;
}

WinKeyEvent up(std::uint16_t vk, std::uint16_t scan, bool extended = false)
{
    WinKeyEvent e = down(vk, scan, extended);
    e.up = true;
    return e;
}

WinKeyEvent unit(char16_t c, bool is_up)
{
    WinKeyEvent e;
    e.scan = c;
    e.unicode = true;
    e.up = is_up;
    return e;
}

// A US layout's letters, Shift for capitals, and AltGr (Ctrl+Alt) for "@" as on a Turkish one.
std::optional<WinCharKey> fake_layout(char16_t c)
{
    WinCharKey key;
    if (c >= u'a' && c <= u'z') {
        key.key = {std::uint16_t('A' + (c - u'a')), std::uint16_t(0x10 + (c - u'a')), false};
        return key;
    }
    if (c >= u'A' && c <= u'Z') {
        key.key = {std::uint16_t(c), std::uint16_t(0x10 + (c - u'A')), false};
        key.shift = true;
        return key;
    }
    if (c == u'@') {
        key.key = {0x51, 0x10, false};
        key.ctrl = true;
        key.alt = true;
        return key;
    }
    return std::nullopt;
}

} // namespace

TEST(WinKeyPlan, EveryNamedKeyOfTheParserHasItsKey)
{
    const struct
    {
        const char *name;
        std::uint16_t vk;
        std::uint16_t scan;
        bool extended;
    } keys[] = {
        {"Return", 0x0D, 0x1C, false},
        {"BackSpace", 0x08, 0x0E, false},
        {"Tab", 0x09, 0x0F, false},
        {"Escape", 0x1B, 0x01, false},
        {"Delete", 0x2E, 0x53, true},
        {"Home", 0x24, 0x47, true},
        {"End", 0x23, 0x4F, true},
        {"Left", 0x25, 0x4B, true},
        {"Right", 0x27, 0x4D, true},
        {"Up", 0x26, 0x48, true},
        {"Down", 0x28, 0x50, true},
        {"PageUp", 0x21, 0x49, true},
        {"PageDown", 0x22, 0x51, true},
        {"F1", 0x70, 0x3B, false},
        {"F2", 0x71, 0x3C, false},
        {"F3", 0x72, 0x3D, false},
        {"F4", 0x73, 0x3E, false},
        {"F5", 0x74, 0x3F, false},
        {"F6", 0x75, 0x40, false},
        {"F7", 0x76, 0x41, false},
        {"F8", 0x77, 0x42, false},
        {"F9", 0x78, 0x43, false},
        {"F10", 0x79, 0x44, false},
        {"F11", 0x7A, 0x57, false},
        {"F12", 0x7B, 0x58, false},
        {"Super_L", 0x5B, 0x5B, true},
        {"Control", 0x11, 0x1D, false},
        {"Alt", 0x12, 0x38, false},
        {"Shift", 0x10, 0x2A, false},
    };
    for (const auto &k : keys) {
        const QString name = QString::fromLatin1(k.name);
        // The parser takes the name, so the host must be able to press it.
        ASSERT_TRUE(parse_key_action(QJsonObject{{"action", "press"}, {"key", name}})) << k.name;
        const std::optional<WinKey> key = win_key_for_name(name);
        ASSERT_TRUE(key.has_value()) << k.name;
        EXPECT_EQ(key->vk, k.vk) << k.name;
        EXPECT_EQ(key->scan, k.scan) << k.name;
        EXPECT_EQ(key->extended, k.extended) << k.name;
    }
    for (const char *other : {"return", "F13", "Insert", "Super_R", "a", ""}) {
        EXPECT_FALSE(win_key_for_name(QString::fromLatin1(other))) << other;
    }
}

TEST(WinKeyPlan, PressesAndCombinations)
{
    const WinKeyEvent alt_down = down(0x12, 0x38);
    const WinKeyEvent alt_up = up(0x12, 0x38);
    const WinKeyEvent ctrl_down = down(0x11, 0x1D);
    const WinKeyEvent ctrl_up = up(0x11, 0x1D);
    const WinKeyEvent shift_down = down(0x10, 0x2A);
    const WinKeyEvent shift_up = up(0x10, 0x2A);
    const struct
    {
        QStringList keys;
        std::optional<std::vector<WinKeyEvent>> events;
    } cases[] = {
        {{"Super_L"}, {{down(0x5B, 0x5B, true), up(0x5B, 0x5B, true)}}},
        {{"Alt", "Tab"}, {{alt_down, down(0x09, 0x0F), up(0x09, 0x0F), alt_up}}},
        {{"Control", "v"}, {{ctrl_down, down('V', 0x25), up('V', 0x25), ctrl_up}}},
        // A capital holds Shift inside the combination, released before Control.
        {{"Control", "C"},
            {{ctrl_down, shift_down, down('C', 0x12), up('C', 0x12), shift_up, ctrl_up}}},
        {{"Shift", "Alt", "End"},
            {{shift_down, alt_down, down(0x23, 0x4F, true), up(0x23, 0x4F, true), alt_up,
                shift_up}}},
        // A character the layout types with AltGr keeps it in a combination...
        {{"Control", "@"},
            {{ctrl_down, ctrl_down, alt_down, down(0x51, 0x10), up(0x51, 0x10), alt_up, ctrl_up,
                ctrl_up}}},
        // ...but pressed alone it is typed, since Ctrl+Alt by hand could be a shortcut.
        {{"@"}, {{unit(u'@', false), unit(u'@', true)}}},
        // No key for it: typed when pressed alone, the combination dropped whole.
        {{"ğ"}, {{unit(u'ğ', false), unit(u'ğ', true)}}},
        {{"😀"},
            {{unit(0xD83D, false), unit(0xD83D, true), unit(0xDE00, false), unit(0xDE00, true)}}},
        {{"Control", "ğ"}, std::nullopt},
        {{"Alt", "😀"}, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(win_key_events(c.keys, fake_layout), c.events) << c.keys.join(u'+').toStdString();
    }
}

TEST(WinKeyPlan, TextGoesAsUtf16UnitsAndSurrogatePairs)
{
    const QString text = QString::fromUtf8("aĞış 😀");
    const std::vector<WinKeyEvent> expected = {unit(u'a', false), unit(u'a', true),
        unit(u'Ğ', false), unit(u'Ğ', true), unit(u'ı', false), unit(u'ı', true), unit(u'ş', false),
        unit(u'ş', true), unit(u' ', false), unit(u' ', true), unit(0xD83D, false),
        unit(0xD83D, true), unit(0xDE00, false), unit(0xDE00, true)};
    EXPECT_EQ(win_text_events(text), expected);
    EXPECT_TRUE(win_text_events(QString()).empty());
}

TEST(WinKeyPlan, OnlyControlAltDeleteIsTheSecureAttention)
{
    const struct
    {
        QStringList keys;
        bool sas;
    } cases[] = {
        {{"Control", "Alt", "Delete"}, true},
        {{"Alt", "Delete", "Control"}, true},
        {{"Control", "Alt"}, false},
        {{"Control", "Shift", "Delete"}, false},
        {{"Control", "Alt", "Delete", "Shift"}, false},
        {{"Delete"}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(is_secure_attention(c.keys), c.sas) << c.keys.join(u'+').toStdString();
    }
}
