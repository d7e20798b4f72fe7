// Remote commands on Windows: cmd's output reaches the operator as text, and a command that
// runs too long ends together with everything it started.
#include <QString>

#include <gtest/gtest.h>
#include <windows.h>
// Needs the types of windows.h.
#include <tlhelp32.h>

#include "components/network_engine/command_runner.h"

using network_engine::CommandRunner;

namespace {

/// The letters of text that the console's code page can write; cmd writes the others as
/// look-alikes ("ğ" as "g" in code page 437).
QString in_console_page(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const wchar_t w = wchar_t(c.unicode());
        char bytes[8];
        BOOL lost = FALSE;
        if (WideCharToMultiByte(
                GetOEMCP(), WC_NO_BEST_FIT_CHARS, &w, 1, bytes, sizeof(bytes), nullptr, &lost)
                > 0
            && !lost)
            out += c;
    }
    return out;
}

int processes_named(const wchar_t *name)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (bool more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        count += CompareStringOrdinal(entry.szExeFile, -1, name, -1, TRUE) == CSTR_EQUAL;
    CloseHandle(snapshot);
    return count;
}

} // namespace

TEST(CommandRunnerWin, OutputOfCmdAsText)
{
    // Turkish letters where the system's code page has them (all of them in 857), and both of
    // the command's streams in one text.
    const QString letters = in_console_page(QStringLiteral("çÇğĞıİöÖşŞüÜ"));
    ASSERT_FALSE(letters.isEmpty());
    EXPECT_EQ(
        CommandRunner::run(QStringLiteral("echo ") + letters), letters + QStringLiteral("\r\n"));
    EXPECT_EQ(CommandRunner::run(QStringLiteral("(echo merhaba)&(echo hata>&2)")),
        QStringLiteral("merhaba\r\nhata\r\n"));
    EXPECT_TRUE(CommandRunner::run(QStringLiteral("exit 3")).isEmpty());

    const QString line(100, QLatin1Char('x'));
    const QString big =
        CommandRunner::run(QStringLiteral("for /l %i in (1,1,3000) do @echo ") + line);
    EXPECT_TRUE(big.startsWith(line + QStringLiteral("\r\n") + line));
    EXPECT_TRUE(big.endsWith(QStringLiteral("sınırında kesildi.]")));
    EXPECT_LT(big.size(), CommandRunner::MAX_OUTPUT_BYTES + 100);
}

TEST(CommandRunnerWin, TimeOutEndsTheWholeTree)
{
    // ping waits a second between its tries: the one way to wait that every cmd has.
    const int before = processes_named(L"PING.EXE");
    const QString slow = CommandRunner::run(
        QStringLiteral("echo ilk& start /b ping -n 60 127.0.0.1 >nul & ping -n 60 127.0.0.1"),
        1500);
    EXPECT_TRUE(slow.startsWith(QStringLiteral("ilk\r\n"))) << slow.toStdString();
    EXPECT_TRUE(slow.endsWith(QStringLiteral("bitmedi ve durduruldu.]")));
    EXPECT_EQ(processes_named(L"PING.EXE"), before);
}
