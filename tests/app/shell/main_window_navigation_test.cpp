// Page switching through the sidebar and the tabs adapter, the sessions button's label, the
// relay pill, and card rows that stack when the window is narrow.
#include <thread>

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "app/shell/placeholder_page.h"
#include "app/shell/sidebar_tabs_proxy.h"
#include "app/startup/default_page_factory.h"
#include "tests/app/shell/shell_harness.h"

namespace {

/// A placeholder page whose content is one row of two wide cards, as the setup page has.
class RowPage : public PlaceholderPage
{
public:
    RowPage(QWidget *parent)
        : PlaceholderPage(PAGE_SETUP, parent)
        , m_row(new QHBoxLayout)
    {
        m_row->setSpacing(16);
        for (int i = 0; i < 2; ++i) {
            auto *card = new QWidget;
            card->setMinimumWidth(400);
            m_row->addWidget(card, 1);
        }
        static_cast<QBoxLayout *>(layout())->insertLayout(0, m_row);
    }
    QVector<QBoxLayout *> responsive_rows() const override { return {m_row}; }

private:
    QHBoxLayout *m_row;
};

class RowPageFactory : public DefaultPageFactory
{
public:
    ShellPage *build_page(int index, AppHub &hub, QWidget *parent) override
    {
        if (index == PAGE_SETUP)
            return new RowPage(parent);
        return DefaultPageFactory::build_page(index, hub, parent);
    }
};

} // namespace

class MainWindowNavigationTest : public QObject
{
    Q_OBJECT
private slots:
    void frame_starts_on_page_zero();
    void buttons_and_tabs_switch_page_and_header_data();
    void buttons_and_tabs_switch_page_and_header();
    void out_of_range_index_changes_no_page();
    void tab_text_loses_decorations_and_counts_sessions();
    void relay_pill_follows_host_status_data();
    void relay_pill_follows_host_status();
    void card_row_stacks_when_narrow();
    void rows_are_side_by_side_on_the_first_visit_data();
    void rows_are_side_by_side_on_the_first_visit();
};

void MainWindowNavigationTest::frame_starts_on_page_zero()
{
    ShellHarness h;
    const PageFrameUi &ui = h.window->frame();
    QCOMPARE(ui.main_stack->count(), 6);
    QCOMPARE(ui.main_stack->currentIndex(), 0);
    QCOMPARE(ui.page_title->text(), QStringLiteral("Bağlantı merkezi"));
    QCOMPARE(ui.session_count_badge->text(), QStringLiteral("0 aktif oturum"));
    QCOMPARE(ui.nav_buttons.at(2)->text(), QStringLiteral("Aktif oturumlar (0)"));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(ui.nav_buttons.at(i)->isChecked(), i == 0);
    QVERIFY(ui.lbl_header_id->isHidden());
}

void MainWindowNavigationTest::buttons_and_tabs_switch_page_and_header_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("through_tabs");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    const struct
    {
        const char *title;
        const char *caption;
    } pages[] = {
        {"Bağlantı merkezi", "Bir bilgisayara bağlanın veya bu bilgisayara erişim verin."},
        {"Cihazlarım", "Kayıtlı bilgisayarlarınız ve yerel ağda bulunan cihazlar."},
        {"Aktif oturumlar", "Açık bağlantılarınızı tek bir yerden takip edin."},
        {"Dosya aktarımı", "Bağlı bilgisayarlar arasında dosyalarınızı güvenle taşıyın."},
        {"Kurulum ve erişim", "Gözetimsiz erişimi ve karşı bilgisayar kurulumunu yönetin."},
        {"Güvenlik ve kayıtlar",
            "Erişim izinlerini belirleyin, cihaz kimliğini ve kayıtları inceleyin."},
    };
    for (int i = 5; i >= 0; --i) {
        for (bool tabs : {false, true}) {
            QTest::addRow("%d %s", i, tabs ? "tabs" : "button")
                << i << tabs << QString::fromUtf8(pages[i].title)
                << QString::fromUtf8(pages[i].caption);
        }
    }
}

void MainWindowNavigationTest::buttons_and_tabs_switch_page_and_header()
{
    QFETCH(int, index);
    QFETCH(bool, through_tabs);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    ShellHarness h;
    const PageFrameUi &ui = h.window->frame();
    h.window->_switch_nav_page(index == 3 ? 1 : 3);
    if (through_tabs)
        h.window->tabs().setCurrentIndex(index);
    else
        ui.nav_buttons.at(index)->click();
    QCOMPARE(ui.main_stack->currentIndex(), index);
    QCOMPARE(h.window->tabs().currentIndex(), index);
    QCOMPARE(ui.page_title->text(), title);
    QCOMPARE(ui.page_caption->text(), caption);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(ui.nav_buttons.at(i)->isChecked(), i == index);
    // Clicking the checked button again keeps the page.
    ui.nav_buttons.at(index)->click();
    QCOMPARE(ui.main_stack->currentIndex(), index);
    QVERIFY(ui.nav_buttons.at(index)->isChecked());
}

void MainWindowNavigationTest::out_of_range_index_changes_no_page()
{
    ShellHarness h;
    const PageFrameUi &ui = h.window->frame();
    h.window->tabs().setCurrentIndex(4);
    for (int bad : {7, -1, 6}) {
        h.window->_switch_nav_page(bad);
        QCOMPARE(ui.main_stack->currentIndex(), 4);
        QCOMPARE(ui.page_title->text(), QStringLiteral("Kurulum ve erişim"));
    }
    QCOMPARE(h.window->tabs().count(), 6);
}

void MainWindowNavigationTest::tab_text_loses_decorations_and_counts_sessions()
{
    ShellHarness h;
    const PageFrameUi &ui = h.window->frame();
    SidebarTabsProxy &tabs = h.window->tabs();
    tabs.setTabText(1, QStringLiteral("★ Cihazlarım"));
    QCOMPARE(ui.nav_buttons.at(1)->text(), QStringLiteral("Cihazlarım"));
    tabs.setTabText(4, QStringLiteral("⚙ Kurulum ✦ ve★erişim"));
    QCOMPARE(ui.nav_buttons.at(4)->text(), QStringLiteral("Kurulum ve★erişim"));
    tabs.setTabText(2, QStringLiteral("herhangi bir metin"));
    QCOMPARE(ui.nav_buttons.at(2)->text(), QStringLiteral("Aktif Oturumlar (0)"));
    h.open_session(QStringLiteral("A"), QStringLiteral("111222333"));
    h.open_session(QStringLiteral("B"), QStringLiteral("111222334"));
    QCOMPARE(ui.nav_buttons.at(2)->text(), QStringLiteral("Aktif Oturumlar (2)"));
    for (int bad : {-1, 6})
        tabs.setTabText(bad, QStringLiteral("x"));
    QCOMPARE(ui.nav_buttons.at(0)->text(), QStringLiteral("Bağlantı merkezi"));
}

void MainWindowNavigationTest::relay_pill_follows_host_status_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("registered") << "registered"
                                << "x"
                                << "● Röleye kayıtlı"
                                << "#15803D"
                                << "Röle sunucusuna kayıtlısınız; ID ile bağlanılabilir.";
    QTest::newRow("rejected") << "rejected"
                              << "saat farkı"
                              << "● Kayıt reddedildi: saat farkı"
                              << "#B91C1C"
                              << "Röle kaydı reddedildi (saat farkını kontrol edin).";
    QTest::newRow("unreachable") << "unreachable"
                                 << ""
                                 << "● Röleye ulaşılamıyor"
                                 << "#B91C1C"
                                 << "Denenen: ";
    QTest::newRow("other case") << "Registered"
                                << ""
                                << "● Bağlanıyor…"
                                << "#B45309"
                                << "Röle sunucusuna bağlanılıyor.";
}

void MainWindowNavigationTest::relay_pill_follows_host_status()
{
    QFETCH(QString, status);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(QString, tooltip);
    ShellHarness h;
    QLabel *pill = h.window->frame().lbl_relay_pill;
    // Reported from a server thread: shown once the GUI thread runs the queued slot.
    std::thread reporter([&h, status, detail] {
        h.log->on_relay_status(status, detail);
    });
    reporter.join();
    QTRY_COMPARE(pill->text(), text);
    QVERIFY(pill->styleSheet().contains(QStringLiteral("color: ") + colour + QLatin1Char(';')));
    QCOMPARE(pill->toolTip(), tooltip);
    QCOMPARE(pill->textFormat(), Qt::PlainText);
}

void MainWindowNavigationTest::card_row_stacks_when_narrow()
{
    ShellHarness h(false);
    h.build(std::make_unique<RowPageFactory>());
    QBoxLayout *row = h.window->page(PAGE_SETUP)->responsive_rows().constFirst();
    h.window->showNormal();
    h.window->tabs().setCurrentIndex(PAGE_SETUP);
    h.window->resize(1800, 800);
    QTRY_COMPARE(row->direction(), QBoxLayout::LeftToRight);
    h.window->resize(700, 800);
    QTRY_COMPARE(row->direction(), QBoxLayout::TopToBottom);
    // On another page a resize leaves the row alone.
    h.window->tabs().setCurrentIndex(PAGE_DIRECTORY);
    h.window->resize(1800, 800);
    QTest::qWait(50);
    QCOMPARE(row->direction(), QBoxLayout::TopToBottom);
    h.window->tabs().setCurrentIndex(PAGE_SETUP);
    QCOMPARE(row->direction(), QBoxLayout::LeftToRight);
}

void MainWindowNavigationTest::rows_are_side_by_side_on_the_first_visit_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("setup") << int(PAGE_SETUP);
    QTest::newRow("file transfer") << int(PAGE_FILES);
}

void MainWindowNavigationTest::rows_are_side_by_side_on_the_first_visit()
{
    QFETCH(int, page);
    ShellHarness h;
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // After the show, which fits the window to the (small) test screen.
    h.window->resize(1920, 1040);
    QTRY_COMPARE(h.window->width(), 1920);
    ShellHarness::settle();
    // A page never shown before has no size of its own until the stack lays it out.
    h.window->tabs().setCurrentIndex(page);
    const QVector<QBoxLayout *> rows = h.window->page(page)->responsive_rows();
    QVERIFY(!rows.isEmpty());
    for (QBoxLayout *row : rows) {
        QTRY_COMPARE(row->direction(), QBoxLayout::LeftToRight);
        QCOMPARE(row->itemAt(0)->geometry().top(), row->itemAt(1)->geometry().top());
    }
}

QTEST_MAIN(MainWindowNavigationTest)
#include "main_window_navigation_test.moc"
