// What the host takes from the operator's records: input events, video settings, monitors.
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "components/os_bridge.h"

using namespace os_bridge;

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST(ParseMouseAction, EveryShapeAndWhatIsDropped)
{
    using Kind = MouseAction::Kind;
    const struct
    {
        const char *record;
        bool ok;
        Kind kind;
        int x, y;
        MouseButton button;
        int delta;
    } cases[] = {
        {R"({"action":"move","x":10,"y":20,"button":"left"})", true, Kind::Move, 10, 20,
            MouseButton::Left, 0},
        {R"({"action":"down","x":1,"y":2,"button":"right"})", true, Kind::Down, 1, 2,
            MouseButton::Right, 0},
        {R"({"action":"up","x":1,"y":2,"button":"middle"})", true, Kind::Up, 1, 2,
            MouseButton::Middle, 0},
        {R"({"action":"dblclick","x":0,"y":0,"button":"left"})", true, Kind::DoubleClick, 0, 0,
            MouseButton::Left, 0},
        {R"({"action":"scroll","x":5,"y":6,"delta":-120})", true, Kind::Scroll, 5, 6,
            MouseButton::Left, -120},
        {R"({"action":"scroll","x":5,"y":6,"delta":0})", true, Kind::Scroll, 5, 6,
            MouseButton::Left, 0},
        {R"({"action":"scroll","x":5,"y":6,"delta":1e300})", true, Kind::Scroll, 5, 6,
            MouseButton::Left, 6000},
        {R"({"action":"down","x":7,"y":8})", true, Kind::Down, 7, 8, MouseButton::Left, 0},
        // Far outside any screen: kept for the injector to clamp, but as a sane int.
        {R"({"action":"move","x":-1e12,"y":1e12})", true, Kind::Move, -1000000, 1000000,
            MouseButton::Left, 0},
        {R"({"action":"down","x":1,"y":2,"button":"back"})", false, {}, 0, 0, {}, 0},
        {R"({"action":"drag","x":1,"y":2})", false, {}, 0, 0, {}, 0},
        {R"({"action":"move","x":"1","y":2})", false, {}, 0, 0, {}, 0},
        {R"({"action":"move","y":2})", false, {}, 0, 0, {}, 0},
        {R"({})", false, {}, 0, 0, {}, 0},
    };
    for (const auto &c : cases) {
        const auto action = parse_mouse_action(json(c.record));
        ASSERT_EQ(action.has_value(), c.ok) << c.record;
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(action->kind, c.kind) << c.record;
        EXPECT_EQ(action->x, c.x) << c.record;
        EXPECT_EQ(action->y, c.y) << c.record;
        EXPECT_EQ(action->button, c.button) << c.record;
        EXPECT_EQ(action->delta, c.delta) << c.record;
    }
}

TEST(ParseKeyAction, NamedKeysCombosAndText)
{
    using Kind = KeyAction::Kind;
    const struct
    {
        const char *record;
        bool ok;
        Kind kind;
        QStringList keys;
        QString text;
    } cases[] = {
        {R"({"action":"press","key":"Return"})", true, Kind::Press, {"Return"}, {}},
        {R"({"action":"press","key":"PageDown"})", true, Kind::Press, {"PageDown"}, {}},
        {R"({"action":"press","key":"F12"})", true, Kind::Press, {"F12"}, {}},
        {R"({"action":"press","key":"Super_L"})", true, Kind::Press, {"Super_L"}, {}},
        {R"({"action":"combo","keys":["Control","Alt","Delete"]})", true, Kind::Combo,
            {"Control", "Alt", "Delete"}, {}},
        {R"({"action":"combo","keys":["Alt","Tab"]})", true, Kind::Combo, {"Alt", "Tab"}, {}},
        {R"({"action":"combo","keys":["Control","v"]})", true, Kind::Combo, {"Control", "v"}, {}},
        {R"({"action":"text","text":"a"})", true, Kind::Text, {}, "a"},
        {R"({"action":"text","text":" "})", true, Kind::Text, {}, " "},
        {R"({"action":"text","text":"çğış€😀"})", true, Kind::Text, {}, "çğış€😀"},
        // Control characters and other non-printables are never typed.
        {R"({"action":"text","text":"a\u0003\nb\u00a0c"})", true, Kind::Text, {}, "abc"},
        {R"({"action":"text","text":"\u0003"})", false, {}, {}, {}},
        {R"({"action":"text","text":""})", false, {}, {}, {}},
        {R"({"action":"press","key":"pageup"})", false, {}, {}, {}},
        {R"({"action":"press","key":"F13"})", false, {}, {}, {}},
        {R"({"action":"press","key":"Insert"})", false, {}, {}, {}},
        {R"({"action":"press"})", false, {}, {}, {}},
        {R"({"action":"combo","keys":["Control","Hyper"]})", false, {}, {}, {}},
        {R"({"action":"combo","keys":[]})", false, {}, {}, {}},
        {R"({"action":"combo","keys":["Control","Alt","Shift","Super_L","Tab","a"]})", false, {},
            {}, {}},
        {R"({"action":"release","key":"Return"})", false, {}, {}, {}},
    };
    for (const auto &c : cases) {
        const auto action = parse_key_action(json(c.record));
        ASSERT_EQ(action.has_value(), c.ok) << c.record;
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(action->kind, c.kind) << c.record;
        EXPECT_EQ(action->keys, c.keys) << c.record;
        EXPECT_EQ(action->text, c.text) << c.record;
    }
}

TEST(ParseKeyAction, HugeTextIsCapped)
{
    const QString huge(100000, QLatin1Char('x'));
    QJsonObject record{{"action", "text"}, {"text", huge}};
    const auto action = parse_key_action(record);
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(action->text, huge.left(MAX_INJECTED_TEXT_CHARS));

    // A character outside the BMP counts once, and is never split.
    record["text"] = QString::fromUtf8("😀").repeated(2000);
    EXPECT_EQ(parse_key_action(record)->text.toUcs4().size(), MAX_INJECTED_TEXT_CHARS);
}

TEST(ApplyVideoConfig, TheThreeShapesTheOperatorSends)
{
    VideoSettings s;
    EXPECT_EQ(s.codec, QStringLiteral("jpeg"));

    EXPECT_TRUE(apply_video_config(json(R"({"force_keyframe":true})"), s));
    EXPECT_EQ(s.codec, QStringLiteral("jpeg"));

    EXPECT_TRUE(apply_video_config(json(R"({"codec":"h264","force_keyframe":true})"), s));
    EXPECT_EQ(s.codec, QStringLiteral("h264"));

    EXPECT_TRUE(apply_video_config(json(R"({"quality":92,"scale_factor":0.7,"fps":60,
        "monitor_index":1,"force_keyframe":true,"codec":"jpeg"})"),
        s));
    EXPECT_EQ(s.quality, 92);
    EXPECT_DOUBLE_EQ(s.scale_factor, 0.7);
    EXPECT_EQ(s.fps, 60);
    EXPECT_EQ(s.monitor_index, 1);
    EXPECT_EQ(s.codec, QStringLiteral("jpeg"));
}

TEST(ApplyVideoConfig, OutOfRangeOrIllTypedValues)
{
    VideoSettings s;
    EXPECT_FALSE(apply_video_config(json(R"({"quality":1000,"scale_factor":0,"fps":-5,
        "monitor_index":-3,"codec":"vp9"})"),
        s));
    EXPECT_EQ(s.quality, 100);
    EXPECT_DOUBLE_EQ(s.scale_factor, 0.1);
    EXPECT_EQ(s.fps, 1);
    EXPECT_EQ(s.monitor_index, 0);
    EXPECT_EQ(s.codec, QStringLiteral("jpeg"));

    const VideoSettings before = s;
    EXPECT_FALSE(apply_video_config(
        json(R"({"quality":"high","scale_factor":null,"fps":[30],"force_keyframe":"yes"})"), s));
    EXPECT_EQ(s.quality, before.quality);
    EXPECT_DOUBLE_EQ(s.scale_factor, before.scale_factor);
    EXPECT_EQ(s.fps, before.fps);
}

TEST(ChooseMonitor, ByIndexElseTheFirst)
{
    const QVector<MonitorInfo> monitors = {
        {0, 1920, 0, 1280, 1024, true}, {1, 0, 0, 1920, 1080, false}};
    EXPECT_EQ(choose_monitor(monitors, 1)->x, 0);
    EXPECT_EQ(choose_monitor(monitors, 0)->x, 1920);
    EXPECT_EQ(choose_monitor(monitors, 7)->index, 0);
    EXPECT_FALSE(choose_monitor({}, 0).has_value());
}
