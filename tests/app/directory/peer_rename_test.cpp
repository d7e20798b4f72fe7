// A name confirmed by a live peer: the application's own window, on its real services bound to
// loopback, opens a session to its own host server and renames it from the session drawer.
// The new name reaches the vault, the session tab and the directory tree.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/connect/connection_center_page.h"
#include "app/directory/directory_page.h"
#include "app/panel/remote_session_widget.h"
#include "app/panel/session_drawer.h"
#include "app/shell/host_service.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "app/shell/service_factory.h"
#include "app/shell/sessions_page.h"
#include "app/startup/default_page_factory.h"
#include "components/crypto_protocol.h"
#include "tests/app/connect/loopback_window.h"
#include "tests/support/modal_answerer.h"

class PeerRenameTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void confirmed_name_reaches_vault_tab_and_tree();
};

void PeerRenameTest::initTestCase()
{
    LoopbackWindow::prepare_identity(QStringLiteral("Eski Ad"));
}

void PeerRenameTest::confirmed_name_reaches_vault_tab_and_tree()
{
    R17RemoteDesktopMainWindow window(
        LoopbackWindow::services(), std::make_unique<DefaultPageFactory>());
    if (!window.host_server().running())
        QSKIP("A system service serves this machine; the application's own host server is off.");
    window.host_server().set_allow_remote_unattended_setup(true);
    const QString own = window.identity().device_id();
    window.vault().add_or_update_contact(
        {{QStringLiteral("id"), own}, {QStringLiteral("name"), QStringLiteral("Eski Ad")},
            {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("port"), window.bound_port()}});
    auto *centre = dynamic_cast<ConnectionCenterPage *>(window.page(PAGE_CONNECT));
    auto *directory = dynamic_cast<DirectoryPage *>(window.page(PAGE_DIRECTORY));
    QVERIFY(centre && directory);
    QTRY_COMPARE_WITH_TIMEOUT(
        window.host_server().relay_status(), QStringLiteral("registered"), 15000);
    ModalAnswerer answerer;
    answerer.script = {QMessageBox::Yes};
    centre->_connect_local_loopback_test();
    QCOMPARE(window.client_sessions().size(), 1);
    RemoteSessionWidget *panel = window.client_sessions().first();

    panel->drawer().ui().inp_remote_set_name->setText(QStringLiteral("  Yeni Ad  "));
    panel->drawer().ui().btn_remote_save->click();

    QTRY_COMPARE_WITH_TIMEOUT(
        window.vault().get_custom_name(own), QStringLiteral("Yeni Ad"), 10000);
    QTabWidget *tabs = window.sessions_page()->ui().session_tabs;
    QVERIFY(tabs->tabText(tabs->indexOf(panel)).contains(QStringLiteral("Yeni Ad")));
    QTreeWidget *tree = directory->ui().tree_contacts;
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("★ Yeni Ad"));
    QCOMPARE(window.identity().device_name(), QStringLiteral("Yeni Ad"));
    QCOMPARE(centre->ui().inp_my_device_name->text(), QStringLiteral("Yeni Ad"));

    if (!window.client_sessions().isEmpty())
        panel->close_session();
    QTRY_VERIFY(window.client_sessions().isEmpty());
}

int main(int argc, char **argv)
{
    // Before anything reads the home folder: the identity, vault and audit log go to a
    // temporary one, and every server binds loopback only.
    QTemporaryDir home;
    LoopbackWindow::isolate(home);
    QApplication app(argc, argv);
    PeerRenameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "peer_rename_test.moc"
