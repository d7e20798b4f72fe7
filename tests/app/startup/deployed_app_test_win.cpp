// The deployed Windows folder as a user gets it: copied alone into "C:\Program Files\Quorvel"
// and started with nothing of the build around it (no Qt paths, no DLL folders on PATH), it
// shows its main window with the application's title, paints it, and ends with exit code 0
// when the window is closed. The screen with the window goes to QV_SCREENSHOT_DIR as
// deployed_app.png.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <windows.h>

namespace {

bool copy_folder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

struct WindowSearch
{
    DWORD pid = 0;
    HWND found = nullptr;
    QString title;
};

BOOL CALLBACK visit_window(HWND hwnd, LPARAM param)
{
    auto *search = reinterpret_cast<WindowSearch *>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search->pid || !IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER))
        return TRUE;
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    const QString title = QString::fromWCharArray(text);
    if (!title.startsWith(QStringLiteral("Quorvel v")))
        return TRUE;
    search->found = hwnd;
    search->title = title;
    return FALSE;
}

/// The program's visible top-level window whose title names the application, if any.
WindowSearch main_window_of(qint64 pid)
{
    WindowSearch search;
    search.pid = static_cast<DWORD>(pid);
    EnumWindows(&visit_window, reinterpret_cast<LPARAM>(&search));
    return search;
}

QString screenshot_dir()
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR", QDir::currentPath());
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class DeployedAppTest : public QObject
{
    Q_OBJECT
private slots:
    void deployed_folder_starts_shows_its_window_and_closes();
};

void DeployedAppTest::deployed_folder_starts_shows_its_window_and_closes()
{
    const QString deployed = QDir::fromNativeSeparators(qEnvironmentVariable("QV_DEPLOY_DIR"));
    QVERIFY2(QFileInfo::exists(deployed + QStringLiteral("/app.exe")), qPrintable(deployed));
    for (const char *file : {"platforms/qwindows.dll", "Roboto-Bold.ttf", "Symbola_hint.ttf",
             "translations/qtbase_tr.qm", "service-host.exe"})
        QVERIFY2(QFileInfo::exists(deployed + QLatin1Char('/') + QLatin1String(file)), file);
    const QString installed = QStringLiteral("C:/Program Files/Quorvel");
    QDir(installed).removeRecursively();
    QVERIFY(copy_folder(deployed, installed));

    // Only Windows' own folders on PATH and no Qt settings: what the program needs must be in
    // its folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys()) {
        if (name.startsWith(QStringLiteral("QT_")))
            env.remove(name);
    }
    env.insert(QStringLiteral("PATH"), QStringLiteral("C:\\windows\\system32;C:\\windows"));
    env.insert(QStringLiteral("QUORVEL_HOST_BIND"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("QUORVEL_LAN_BROADCAST"), QStringLiteral("127.255.255.255"));
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(QDir::tempPath());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(installed + QStringLiteral("/app.exe"), {});
    QVERIFY2(app.waitForStarted(30000), qPrintable(app.errorString()));

    WindowSearch window;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (window = main_window_of(app.processId())).found || app.state() == QProcess::NotRunning,
        qPrintable(QString::fromLocal8Bit(app.readAll())), 60000);
    QVERIFY2(window.found, qPrintable(QString::fromLocal8Bit(app.readAll())));
    QVERIFY2(QRegularExpression(QStringLiteral("^Quorvel v[0-9.]+ \u2014 Uzak Masaüstü$"))
                 .match(window.title)
                 .hasMatch(),
        qPrintable(window.title));

    // Maximised.
    RECT rect{};
    QVERIFY(GetWindowRect(window.found, &rect));
    const QRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(area.width() >= screen->availableGeometry().width() * 9 / 10);
    // Painted all over: the window's part of the screen has the page's many colours and no
    // more of the bare screen's black than its text has.
    QImage shot;
    auto painted = [&shot, &area] {
        QSet<QRgb> colours;
        qint64 black = 0;
        qint64 all = 0;
        const QRect inside = area.intersected(shot.rect());
        for (int y = inside.top(); y <= inside.bottom(); y += 3) {
            for (int x = inside.left(); x <= inside.right(); x += 3) {
                const QRgb pixel = shot.pixel(x, y) & 0xffffff;
                colours.insert(pixel);
                black += pixel == 0;
                ++all;
            }
        }
        return colours.size() > 16 && black * 20 < all;
    };
    QTRY_VERIFY_WITH_TIMEOUT((shot = screen->grabWindow(0).toImage(), painted()), 30000);
    QVERIFY(shot.save(QDir(screenshot_dir()).filePath(QStringLiteral("deployed_app.png"))));

    // Closing the window ends the program; with no unattended access it does not stay in the
    // tray.
    PostMessageW(window.found, WM_CLOSE, 0, 0);
    QVERIFY2(app.waitForFinished(30000), "the program did not end after its window was closed");
    const QString output = QString::fromLocal8Bit(app.readAll());
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QVERIFY2(app.exitCode() == 0, qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("platform plugin")), qPrintable(output));
}

QTEST_MAIN(DeployedAppTest)

#include "deployed_app_test_win.moc"
