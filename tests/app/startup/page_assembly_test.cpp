// The program's assembly: the application's pages in the main window on fake services, and
// what they tell each other through their own signals: page 0's typed target saved by the
// directory, the directory's cards on page 0 connecting through its form, the launcher's pins
// redrawn in the tree, the sessions page's loopback test, and the form following the launcher.
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/connect/connection_center_page.h"
#include "app/directory/directory_page.h"
#include "app/shell/sessions_page.h"
#include "tests/app/shell/shell_harness.h"
#include "tests/support/fake_hub.h"
#include "tests/support/modal_answerer.h"

namespace {

QStringList tree_names(const QTreeWidget *tree)
{
    QStringList names;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        for (int r = 0; r < tree->topLevelItem(g)->childCount(); ++r)
            names << tree->topLevelItem(g)->child(r)->text(0);
    }
    return names;
}

/// A machine saved with a loopback address, so that its probe stays on this computer.
crypto_protocol::OrderedRecord machine(const QString &id, const QString &name, int port)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), port},
        {QStringLiteral("password"), QString()}, {QStringLiteral("group"), QString()},
        {QStringLiteral("os"), QString()}, {QStringLiteral("notes"), QString()}};
}

struct Assembled
{
    Assembled()
        : centre(dynamic_cast<ConnectionCenterPage *>(h.window->page(PAGE_CONNECT)))
        , directory(dynamic_cast<DirectoryPage *>(h.window->page(PAGE_DIRECTORY)))
        , launcher(dynamic_cast<RecordingLauncher *>(&h.window->session_launcher()))
    {
    }

    ShellHarness h;
    ConnectionCenterPage *centre;
    DirectoryPage *directory;
    RecordingLauncher *launcher;
};

} // namespace

class PageAssemblyTest : public QObject
{
    Q_OBJECT
private slots:
    void page_zero_and_the_directory_reach_each_other();
    void the_shell_and_the_launcher_reach_page_zero();
};

void PageAssemblyTest::page_zero_and_the_directory_reach_each_other()
{
    Assembled a;
    QVERIFY(a.centre && a.directory && a.launcher);
    const ConnectionCenterUi &ui = a.centre->ui();
    ModalAnswerer answerer;
    answerer.other_modal = [](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        QVERIFY(input);
        input->setTextValue(QStringLiteral("Ofis"));
        input->accept();
    };

    // "Cihaz Listeme Kaydet" on page 0: the directory saves what is typed there.
    ui.inp_target_id->setText(QStringLiteral("127.0.0.1:9"));
    ui.btn_add_to_list->click();
    QCOMPARE(a.h.window->vault().contacts().size(), 1);
    QCOMPARE(tree_names(a.directory->ui().tree_contacts), QStringList{QStringLiteral("★ Ofis")});

    // Its card lands in page 0's row; "Hızlı Bağlan" connects through the form, which asks
    // for the missing password.
    QPushButton *quick = nullptr;
    for (QPushButton *b : a.centre->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Hızlı Bağlan"))
            quick = b;
    }
    QVERIFY(quick);
    a.launcher->prompt_answer =
        ConnectPromptAnswer{QStringLiteral("parola12"), QString(), QStringLiteral("view")};
    ui.inp_target_id->clear();
    quick->click();
    QCOMPARE(ui.inp_target_id->text(), QStringLiteral("127.0.0.1:9"));
    QCOMPARE(a.launcher->connections, QStringList{QStringLiteral("127.0.0.1:9|parola12|view")});

    // Saved machines changed on the launcher's road (a pin) or on page 0 (a name): the tree is
    // drawn again.
    a.h.window->vault().add_or_update_contact(
        machine(QStringLiteral("111222333"), QStringLiteral("Depo"), 10));
    emit a.launcher->contacts_changed();
    QCOMPARE(tree_names(a.directory->ui().tree_contacts),
        QStringList({QStringLiteral("★ Ofis"), QStringLiteral("★ Depo")}));
    a.h.window->vault().add_or_update_contact(
        machine(QStringLiteral("444555666"), QStringLiteral("Arşiv"), 11));
    emit a.centre->contacts_changed();
    QCOMPARE(tree_names(a.directory->ui().tree_contacts).size(), 3);
}

void PageAssemblyTest::the_shell_and_the_launcher_reach_page_zero()
{
    Assembled a;
    const ConnectionCenterUi &ui = a.centre->ui();

    // The sessions page's loopback test runs on page 0, to this machine's own ID.
    a.h.window->sessions_page()->ui().btn_loopback_test->click();
    QCOMPARE(a.launcher->connections,
        QStringList{a.h.window->identity().device_id() + QLatin1Char('|')
            + a.h.window->session_password() + QStringLiteral("|full")});

    // The form is locked while any attempt runs.
    emit a.launcher->connecting_changed(true);
    QVERIFY(!ui.btn_connect->isEnabled());
    QVERIFY(!ui.inp_target_id->isEnabled());
    QVERIFY(!ui.inp_target_pwd->isEnabled());
    emit a.launcher->connecting_changed(false);
    QVERIFY(ui.btn_connect->isEnabled() && ui.inp_target_id->isEnabled()
        && ui.inp_target_pwd->isEnabled());

    // The status tick writes page 0's access widgets.
    a.h.window->_refresh_periodic_status();
    QVERIFY(!a.centre->local_access()->local_access_badge->text().isEmpty());
}

QTEST_MAIN(PageAssemblyTest)
#include "page_assembly_test.moc"
