// Foundation rules without a running application: the title, BASE_DIR, the log folder rule and
// the palette's names in style sheets.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include "app/foundation/app_constants.h"
#include "app/foundation/global_light_stylesheet.h"
#include "app/foundation/palette.h"
#include "app/foundation/runtime_error_hook.h"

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

TEST(Palette, NamesInStyleSheetsBecomeColours)
{
    const struct
    {
        const char *sheet;
        const char *expected;
    } cases[] = {
        {"color: $accent;", "color: #15803D;"},
        // The longest name wins, so one colour's name never hides in another's.
        {"color: $accent_dark;", "color: #166534;"},
        {"$text_muted$accent", "#64748B#15803D"},
        {"border: 1px solid $line; background: $line_strong",
            "border: 1px solid #E2E8F0; "
            "background: #CBD5E1"},
        // What names no colour is left as it stands.
        {"$accentx $ACCENT $ 5$", "$accentx $ACCENT $ 5$"},
        {"no names here", "no names here"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(palette::qss(c.sheet), QString::fromLatin1(c.expected)) << c.sheet;
}

TEST(Palette, GlobalStylesheetNamesOnlyKnownColours)
{
    const QString &sheet = GLOBAL_LIGHT_STYLESHEET();
    EXPECT_FALSE(sheet.contains(QLatin1Char('$')));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton#PrimaryBtn {\n    background-color: "
                                              "#15803D;")));
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("\nQMainWindow, QDialog {\n    background-color: "
                                                "#F4F7FB;")));
}
