// Start-up rules without a running application: the display probe, the title, BASE_DIR, the
// font registration order and the log folder rule.
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include "app/startup/app_constants.h"
#include "app/startup/display_platform_probe.h"
#include "app/startup/font_registrar.h"
#include "app/startup/runtime_error_hook.h"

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

TEST(AppConstants, TitleFromTextAndNumericVersions)
{
    const QString dash = QString(QChar(0x2014));
    EXPECT_EQ(app_constants::compose_app_title(app_constants::version_text(QVariant(3))),
        QString::fromUtf8("Quorvel v3 \xe2\x80\x94 Uzak Masa\xc3\xbcst\xc3\xbc"));
    EXPECT_EQ(app_constants::compose_app_title(app_constants::version_text(QVariant(2.5))),
        QStringLiteral("Quorvel v2.5 ") + dash + QString::fromUtf8(" Uzak Masaüstü"));
    EXPECT_EQ(
        app_constants::compose_app_title(app_constants::version_text(QStringLiteral("1.4.0"))),
        QStringLiteral("Quorvel v1.4.0 ") + dash + QString::fromUtf8(" Uzak Masaüstü"));
    EXPECT_TRUE(
        APP_TITLE().startsWith(QStringLiteral("Quorvel v") + APP_VERSION() + QLatin1Char(' ')));
}

TEST(AppConstants, BaseDirResolvesSymbolicLinks)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir(tmp.path()).mkpath(QStringLiteral("real/bin"));
    QDir(tmp.path()).mkpath(QStringLiteral("links"));
    const QString program = tmp.filePath(QStringLiteral("real/bin/app"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString link = tmp.filePath(QStringLiteral("links/app"));
    ASSERT_TRUE(QFile::link(program, link));
    const QString expected = QDir(tmp.filePath(QStringLiteral("real/bin"))).canonicalPath();
    EXPECT_EQ(app_constants::resolve_base_dir(link), expected);
    EXPECT_EQ(app_constants::resolve_base_dir(program), expected);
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

TEST(ErrorLog, FolderRuleOnBothSystems)
{
    const QString home = QStringLiteral("/home/ayse");
    EXPECT_EQ(RuntimeErrorHook::log_directory(false, home, true, QStringLiteral("C:/x")),
        QStringLiteral("/home/ayse/.config/r17_remote_desktop"));
    EXPECT_EQ(RuntimeErrorHook::log_directory(
                  true, home, true, QStringLiteral("C:/Users/a/AppData/Local")),
        QStringLiteral("C:/Users/a/AppData/Local/Quorvel"));
    EXPECT_EQ(RuntimeErrorHook::log_directory(true, home, false, QString()),
        QStringLiteral("/home/ayse/Quorvel"));
    EXPECT_EQ(
        RuntimeErrorHook::log_directory(true, home, true, QString()), QStringLiteral("Quorvel"));
}

TEST(ErrorLog, ReportLinesEndAsTheSystemWants)
{
    // A report gains its empty line; only Windows writes each line break as CR LF, and
    // non-ASCII stays UTF-8 without a byte-order mark.
    const QString report = QStringLiteral("at Düğme tıklandı\nstd::runtime_error: çık\n");
    struct Case
    {
        bool windows;
        QByteArray expected;
    };
    const Case cases[] = {
        {false,
            "at D\xc3\xbc\xc4\x9fme t\xc4\xb1kland\xc4\xb1\n"
            "std::runtime_error: \xc3\xa7\xc4\xb1k\n\n"},
        {true,
            "at D\xc3\xbc\xc4\x9fme t\xc4\xb1kland\xc4\xb1\r\n"
            "std::runtime_error: \xc3\xa7\xc4\xb1k\r\n\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RuntimeErrorHook::log_text(report, c.windows), c.expected) << c.windows;
}
