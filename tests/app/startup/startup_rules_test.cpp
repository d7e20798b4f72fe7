// Start-up rules without a running application: the display probe and the font registration
// order.
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/startup/display_platform_probe.h"
#include "app/startup/font_registrar.h"

namespace {

struct EnvCase
{
    const char *display; // nullptr: absent
    std::vector<QByteArray> opens;
    std::vector<QByteArray> expected_tries;
    const char *expected_display; // nullptr: unchanged
};

void set_or_unset(const char *name, const char *value)
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

} // namespace

TEST(DisplayProbe, CandidateOrderAndEnvironmentWrites)
{
    const std::vector<EnvCase> cases = {
        {nullptr, {":1"}, {":0", ":1"}, ":1"},
        {"", {}, {":0", ":1", ":2"}, nullptr},
        {":0", {":2"}, {":0", ":1", ":2"}, ":2"},
        {":1", {":0"}, {":1", ":0"}, ":0"},
        {":7", {":7"}, {":7"}, ":7"},
        {":5", {}, {":5", ":0", ":1", ":2"}, nullptr},
    };
    for (const EnvCase &c : cases) {
        qunsetenv("QT_QPA_PLATFORM");
        set_or_unset("DISPLAY", c.display);
        std::vector<QByteArray> tried;
        const bool wrote = DisplayPlatformProbe::configure_with([&](const QByteArray &name) {
            tried.push_back(name);
            return std::find(c.opens.begin(), c.opens.end(), name) != c.opens.end();
        });
        EXPECT_EQ(tried, c.expected_tries) << (c.display ? c.display : "(absent)");
        EXPECT_EQ(wrote, c.expected_display != nullptr);
        if (c.expected_display) {
            EXPECT_EQ(qgetenv("DISPLAY"), QByteArray(c.expected_display));
            EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
        } else {
            // Neither variable written: an absent one stays absent.
            EXPECT_EQ(qEnvironmentVariableIsSet("DISPLAY"), c.display != nullptr);
            EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
        }
    }
}

TEST(DisplayProbe, DoesNothingWhenPlatformIsChosen)
{
    qputenv("QT_QPA_PLATFORM", "");
    qputenv("DISPLAY", ":3");
    int calls = 0;
    EXPECT_FALSE(DisplayPlatformProbe::configure_with([&](const QByteArray &) {
        ++calls;
        return true;
    }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray());
    EXPECT_EQ(qgetenv("DISPLAY"), QByteArray(":3"));
}

TEST(DisplayProbe, RealLibraryFailsQuietlyOnDisplayThatDoesNotExist)
{
    EXPECT_FALSE(DisplayPlatformProbe::open_with_xlib(":4711"));
}

TEST(Fonts, EveryExistingPathInFileThenFolderOrder)
{
    QTemporaryDir a;
    QTemporaryDir b;
    for (const QString &dir : {a.path(), b.path()}) {
        for (const char *name : {"Roboto-Bold.ttf", "RobotoMono-Bold.ttf"}) {
            QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QFile::remove(QDir(b.path()).filePath(QStringLiteral("RobotoMono-Bold.ttf")));
    QStringList added;
    const QStringList registered =
        FontRegistrar::register_fonts({a.path(), b.path()}, [&](const QString &path) {
            added << path;
            if (path.contains(QStringLiteral("Mono")))
                throw std::runtime_error("bad font");
        });
    const QStringList expected = {QDir(a.path()).filePath(QStringLiteral("Roboto-Bold.ttf")),
        QDir(b.path()).filePath(QStringLiteral("Roboto-Bold.ttf")),
        QDir(a.path()).filePath(QStringLiteral("RobotoMono-Bold.ttf"))};
    EXPECT_EQ(added, expected);
    EXPECT_EQ(registered, expected);

    QTemporaryDir empty;
    EXPECT_TRUE(FontRegistrar::register_fonts({empty.path()}, [](const QString &) {}).isEmpty());
}
