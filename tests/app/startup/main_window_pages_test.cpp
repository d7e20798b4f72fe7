// The program's window as main() builds it, on the platform's own window system (the Windows
// plug-in under wine in the Windows build): it comes up maximised with the application's own
// font, and each of the six pages shows on the screen. Every page's picture, read back from
// the screen, is written to QV_SCREENSHOT_DIR (default: the working folder) as page_<n>.png.
#include <memory>

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/foundation/app_constants.h"
#include "app/shell/page_frame.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "app/shell/service_factory.h"
#include "app/startup/default_page_factory.h"
#include "app/startup/quorvel_application.h"
#include "tests/app/connect/loopback_window.h"

namespace {

QString screenshot_dir()
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR", QDir::currentPath());
    QDir().mkpath(dir);
    return dir;
}

/// The widget as the screen shows it, in device pixels.
QImage from_screen(const QWidget *widget)
{
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    QScreen *screen = widget->screen();
    const QPoint local = origin - screen->geometry().topLeft();
    return screen->grabWindow(0, local.x(), local.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

/// The share of pixels two pictures of one size have alike (each channel within 8).
double alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0.0;
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            same += qAbs(qRed(pa[x]) - qRed(pb[x])) <= 8 && qAbs(qGreen(pa[x]) - qGreen(pb[x])) <= 8
                && qAbs(qBlue(pa[x]) - qBlue(pb[x])) <= 8;
        }
    }
    return double(same) / (double(a.width()) * a.height());
}

int colour_count(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(line[x] & 0xffffff);
    }
    return colours.size();
}

} // namespace

class MainWindowPagesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void window_comes_up_with_its_own_font();
    void every_page_shows_on_the_screen_data();
    void every_page_shows_on_the_screen();

private:
    std::unique_ptr<R17RemoteDesktopMainWindow> m_window;
    QVector<QImage> m_pages;
};

void MainWindowPagesTest::initTestCase()
{
    LoopbackWindow::prepare_identity();
    m_window = std::make_unique<R17RemoteDesktopMainWindow>(
        nullptr, std::make_unique<DefaultPageFactory>());
    m_window->showMaximized();
    m_window->_fit_to_current_screen(true);
    m_window->raise();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_pages.resize(m_window->frame().main_stack->count());
}

void MainWindowPagesTest::cleanupTestCase()
{
    m_window.reset();
}

void MainWindowPagesTest::window_comes_up_with_its_own_font()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        QCOMPARE(QGuiApplication::platformName(), QString::fromLatin1(platform));
    QCOMPARE(m_window->windowTitle(), APP_TITLE());
    // Maximised: the window takes the screen's whole working area. Under X a window manager
    // would do that, and Xvfb has none; Windows (and wine) does it itself.
    if (QGuiApplication::platformName() == QStringLiteral("windows")) {
        const QRect available = m_window->screen()->availableGeometry();
        QTRY_VERIFY(m_window->frameGeometry().width() >= available.width() * 9 / 10);
        QTRY_VERIFY(m_window->frameGeometry().height() >= available.height() * 9 / 10);
    }
    QVERIFY(QFontDatabase().families().contains(QStringLiteral("Roboto")));
    const PageFrameUi &ui = m_window->frame();
    QCOMPARE(QFontInfo(ui.page_title->font()).family(), QStringLiteral("Roboto"));
    QCOMPARE(QFontInfo(ui.nav_buttons.at(0)->font()).family(), QStringLiteral("Roboto"));
}

void MainWindowPagesTest::every_page_shows_on_the_screen_data()
{
    QTest::addColumn<int>("index");
    const QVector<PageDescription> &pages = PageFrame::page_descriptions();
    for (int i = 0; i < pages.size(); ++i)
        QTest::addRow("%d %s", i, qPrintable(pages.at(i).title)) << i;
}

void MainWindowPagesTest::every_page_shows_on_the_screen()
{
    QFETCH(int, index);
    const PageFrameUi &ui = m_window->frame();
    QTest::mouseClick(ui.nav_buttons.at(index), Qt::LeftButton);
    QCOMPARE(ui.main_stack->currentIndex(), index);
    QCOMPARE(ui.page_title->text(), PageFrame::page_descriptions().at(index).title);
    QWidget *page = ui.main_stack->currentWidget();
    QVERIFY(page->isVisible());
    QVERIFY(page->width() > 200 && page->height() > 200);

    // The screen shows what the window painted: the picture read back from the screen and
    // the window's own rendering agree, once the platform has put the page up.
    QWidget *central = m_window->centralWidget();
    QImage shown;
    QImage painted;
    QTRY_VERIFY_WITH_TIMEOUT(
        (painted = central->grab().toImage().convertToFormat(QImage::Format_RGB32),
            shown = from_screen(central), alike(shown, painted) > 0.97),
        15000);
    const QString file = QDir(screenshot_dir()).filePath(QStringLiteral("page_%1.png").arg(index));
    QVERIFY(shown.save(file));

    // A page with content, unlike every page shown before it.
    const QPoint at = page->mapTo(central, QPoint(0, 0));
    const QImage body = shown.copy(QRect(at, page->size()));
    QVERIFY2(colour_count(body) > 16, qPrintable(file));
    m_pages[index] = body;
    for (int other = 0; other < index; ++other) {
        if (!m_pages.at(other).isNull())
            QVERIFY2(alike(body, m_pages.at(other)) < 0.99, qPrintable(file));
    }
}

int main(int argc, char **argv)
{
    // Before anything reads the home folder: the identity, vault and audit log go to a
    // temporary one, and every server binds loopback only.
    QTemporaryDir home;
    LoopbackWindow::isolate(home);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QuorvelApplication app(argc, argv);
    app.apply_look();
    MainWindowPagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_pages_test.moc"
