// The active-sessions page: open sessions as numbered tabs of docked panels, buttons for the
// detached ones, the empty-state card, and sessions that leave cleanly when closed or lost.
#include <QFrame>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "app/panel/detached_session_window.h"
#include "app/panel/session_presentation.h"
#include "app/session/remote_client_worker.h"
#include "app/shell/sessions_page.h"
#include "app/shell/sidebar_tabs_proxy.h"
#include "tests/app/shell/shell_harness.h"

namespace {

QStringList tab_titles(const SessionsPageUi &ui)
{
    QStringList titles;
    for (int i = 0; i < ui.session_tabs->count(); ++i)
        titles << ui.session_tabs->tabText(i);
    return titles;
}

QStringList detached_buttons(const SessionsPageUi &ui)
{
    QStringList labels;
    for (int i = 0; i < ui.detached_sessions->count(); ++i)
        labels << qobject_cast<QPushButton *>(ui.detached_sessions->itemAt(i)->widget())->text();
    return labels;
}

} // namespace

class SessionsPageTest : public QObject
{
    Q_OBJECT
private slots:
    void empty_page_shows_the_card();
    void docked_sessions_are_numbered_tabs();
    void detached_session_becomes_a_button_and_comes_back();
    void closed_session_leaves_and_is_deleted();
    void lost_session_leaves_once_with_a_message();
};

void SessionsPageTest::empty_page_shows_the_card()
{
    ShellHarness h;
    h.window->show();
    h.window->tabs().setCurrentIndex(PAGE_SESSIONS);
    const SessionsPageUi &ui = h.window->sessions_page()->ui();
    QVERIFY(ui.empty_sessions_card->isVisible());
    QVERIFY(!ui.session_tabs->isVisible());
    QCOMPARE(ui.detached_sessions->count(), 0);
    ui.btn_connect->click();
    QCOMPARE(h.window->frame().main_stack->currentIndex(), PAGE_CONNECT);
}

void SessionsPageTest::docked_sessions_are_numbered_tabs()
{
    ShellHarness h;
    h.window->show();
    RemoteSessionWidget *a = h.open_session(QStringLiteral("Ayşe PC"), QStringLiteral("129453341"));
    h.open_session(QStringLiteral("Depo"), QStringLiteral("111222333"));
    RemoteSessionWidget *c =
        h.open_session(QStringLiteral("Kasa"), QStringLiteral("10.0.0.9:47100"));
    const SessionsPageUi &ui = h.window->sessions_page()->ui();
    QCOMPARE(tab_titles(ui),
        QStringList({"◆ Oturum #1: Ayşe PC (129 453 341)", "◆ Oturum #2: Depo (111 222 333)",
            "◆ Oturum #3: Kasa (10.0.0.9:47100)"}));
    QCOMPARE(ui.session_tabs->currentWidget(), c);
    QCOMPARE(ui.session_tabs->elideMode(), Qt::ElideNone);
    QCOMPARE(h.window->frame().nav_buttons.at(2)->text(), QStringLiteral("Aktif Oturumlar (3)"));
    h.window->tabs().setCurrentIndex(PAGE_SESSIONS);
    QVERIFY(!ui.empty_sessions_card->isVisible());
    QVERIFY(ui.session_tabs->isVisible());
    // A redraw keeps the tab the user is on.
    ui.session_tabs->setCurrentWidget(a);
    h.window->refresh_sessions();
    QCOMPARE(ui.session_tabs->currentWidget(), a);
}

void SessionsPageTest::detached_session_becomes_a_button_and_comes_back()
{
    ShellHarness h;
    h.window->show();
    h.open_session(QStringLiteral("A"), QStringLiteral("111111111"));
    RemoteSessionWidget *b = h.open_session(QStringLiteral("B"), QStringLiteral("222222222"));
    RemoteSessionWidget *c = h.open_session(QStringLiteral("C"), QStringLiteral("333333333"));
    const SessionsPageUi &ui = h.window->sessions_page()->ui();
    ui.session_tabs->setCurrentWidget(b);

    b->presentation().ui().btn_detach->click();
    QVERIFY(b->detached_window());
    QCOMPARE(tab_titles(ui),
        QStringList({"◆ Oturum #1: A (111 111 111)", "◆ Oturum #2: C (333 333 333)"}));
    QCOMPARE(detached_buttons(ui), QStringList({"Ayrı pencereyi göster · B (222 222 222)"}));
    QCOMPARE(ui.session_tabs->currentWidget(), c);
    QCOMPARE(h.window->frame().nav_buttons.at(2)->text(), QStringLiteral("Aktif Oturumlar (3)"));

    // Closing the separate window docks the panel again: its tab current, page 2 shown.
    h.window->tabs().setCurrentIndex(PAGE_CONNECT);
    b->detached_window()->close();
    ShellHarness::settle();
    QVERIFY(!b->detached_window());
    QCOMPARE(tab_titles(ui).size(), 3);
    QCOMPARE(detached_buttons(ui), QStringList());
    QCOMPARE(ui.session_tabs->currentWidget(), b);
    QCOMPARE(h.window->frame().main_stack->currentIndex(), PAGE_SESSIONS);
}

void SessionsPageTest::closed_session_leaves_and_is_deleted()
{
    ShellHarness h;
    h.window->show();
    h.open_session(QStringLiteral("A"), QStringLiteral("111111111"));
    QPointer<RemoteSessionWidget> b =
        h.open_session(QStringLiteral("B"), QStringLiteral("222222222"));
    const SessionsPageUi &ui = h.window->sessions_page()->ui();
    h.window->tabs().setCurrentIndex(PAGE_DIRECTORY);

    b->ui().btn_disconnect->click();
    QCOMPARE(h.window->client_sessions().size(), 1);
    QCOMPARE(tab_titles(ui), QStringList({"◆ Oturum #1: A (111 111 111)"}));
    QCOMPARE(h.window->frame().main_stack->currentIndex(), PAGE_DIRECTORY);
    ShellHarness::settle();
    QVERIFY(b.isNull());

    // The last one closes while another page shows: the card waits on page 2.
    h.window->client_sessions().constFirst()->close_session();
    QCOMPARE(h.window->frame().main_stack->currentIndex(), PAGE_DIRECTORY);
    h.window->tabs().setCurrentIndex(PAGE_SESSIONS);
    QVERIFY(ui.empty_sessions_card->isVisible());
    QVERIFY(!ui.session_tabs->isVisible());
    QCOMPARE(h.window->frame().nav_buttons.at(2)->text(), QStringLiteral("Aktif Oturumlar (0)"));
}

void SessionsPageTest::lost_session_leaves_once_with_a_message()
{
    ShellHarness h;
    h.window->show();
    QPointer<RemoteSessionWidget> a =
        h.open_session(QStringLiteral("A"), QStringLiteral("111111111"));
    h.open_session(QStringLiteral("B"), QStringLiteral("222222222"));
    QSignalSpy messages(h.window->statusBar(), &QStatusBar::messageChanged);
    // Delivered queued from the worker's thread; the second report finds the session gone.
    emit a->worker()->disconnected(QStringLiteral("Karşı taraf bağlantıyı kapattı."));
    emit a->worker()->disconnected(QStringLiteral("Bağlantı sonlandı: ikinci"));
    QTRY_COMPARE(h.window->client_sessions().size(), 1);
    ShellHarness::settle();
    QVERIFY(a.isNull());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(),
        QStringLiteral("● Uzak oturum kapandı: Karşı taraf bağlantıyı kapattı."));
    QCOMPARE(
        tab_titles(h.window->sessions_page()->ui()), QStringList({"◆ Oturum #1: B (222 222 222)"}));
}

QTEST_MAIN(SessionsPageTest)
#include "sessions_page_test.moc"
