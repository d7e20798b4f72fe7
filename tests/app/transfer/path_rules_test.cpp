// Parent and join of remote paths by the far machine's own rules, whatever this machine is.
#include <gtest/gtest.h>

#include "app/transfer/path_rules.h"

using Style = PathRules::Style;

namespace {

struct Row
{
    const char *path;
    Style style;
    const char *parent;
};

struct JoinRow
{
    const char *base;
    const char *name;
    Style style;
    const char *joined;
};

} // namespace

TEST(PathRules, ParentByTheRulesOfThePathsMachine)
{
    const Row rows[] = {
        {"/home/user", Style::Posix, "/home"},
        {"/home/user/", Style::Posix, "/home"},
        {"/home//user/./", Style::Posix, "/home"},
        {"/", Style::Posix, "/"},
        {"/home", Style::Posix, "/"},
        {"belgeler", Style::Posix, "."},
        {"C:\\Users\\x", Style::Posix, "."}, // one name on a POSIX machine
        {"C:\\Users\\x", Style::Windows, "C:\\Users"},
        {"C:\\Users\\x\\", Style::Windows, "C:\\Users"},
        {"C:/Users/x", Style::Windows, "C:\\Users"},
        {"C:\\Users", Style::Windows, "C:\\"},
        {"C:\\", Style::Windows, "C:\\"},
        {"C:", Style::Windows, "C:"},
        {"d:\\veri", Style::Windows, "D:\\"},
        {"\\", Style::Windows, "\\"},
        {"\\\\sunucu\\paylasim\\klasor", Style::Windows, "\\\\sunucu\\paylasim\\"},
        {"\\\\sunucu\\paylasim", Style::Windows, "\\\\sunucu\\paylasim\\"},
        {"/home/user", Style::Windows, "\\home"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(PathRules::parent(QString::fromUtf8(r.path), r.style).toStdString(), r.parent)
            << r.path;
    }
}

TEST(PathRules, JoinByTheRulesOfThePathsMachine)
{
    const JoinRow rows[] = {
        {"C:\\Users\\x", "yeni", Style::Windows, "C:\\Users\\x\\yeni"},
        {"C:\\Users\\x\\", "yeni", Style::Windows, "C:\\Users\\x\\yeni"},
        {"C:\\", "yeni", Style::Windows, "C:\\yeni"},
        {"C:\\Users", "\\Temp", Style::Windows, "C:\\Temp"}, // the base's drive stays
        {"C:\\Users", "D:\\veri", Style::Windows, "D:\\veri"},
        {".", "yeni", Style::Windows, "yeni"},
        {"/home/user", "yeni klasör", Style::Posix, "/home/user/yeni klasör"},
        {"/", "yeni", Style::Posix, "/yeni"},
        {"/home/user", "/tmp", Style::Posix, "/tmp"},
        {".", "yeni", Style::Posix, "yeni"},
    };
    for (const JoinRow &r : rows) {
        EXPECT_EQ(PathRules::join(QString::fromUtf8(r.base), QString::fromUtf8(r.name), r.style)
                      .toStdString(),
            r.joined)
            << r.base << " + " << r.name;
    }
}

TEST(PathRules, StyleIsReadOffTheListedFolder)
{
    EXPECT_EQ(
        PathRules::style_of(QStringLiteral("C:\\Users\\x\\Quorvel_Dosyalar")), Style::Windows);
    EXPECT_EQ(PathRules::style_of(QStringLiteral("c:/veri")), Style::Windows);
    EXPECT_EQ(PathRules::style_of(QStringLiteral("\\\\sunucu\\paylasim")), Style::Windows);
    EXPECT_EQ(PathRules::style_of(QStringLiteral("/home/x/Quorvel_Dosyalar")), Style::Posix);
    EXPECT_EQ(PathRules::style_of(QStringLiteral("/home/x/a:b")), Style::Posix);
}
