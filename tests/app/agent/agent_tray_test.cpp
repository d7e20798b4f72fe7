// The agent's tray icon: none while the desktop has no tray (nobody logged in), then one that
// tells the ID and how many operators are connected, and nothing to click.
#include <QApplication>
#include <QSystemTrayIcon>
#include <QtTest>

#include "app/agent/agent_tray.h"

namespace {

bool g_tray = false;

bool fake_tray()
{
    return g_tray;
}

} // namespace

class AgentTrayTest : public QObject
{
    Q_OBJECT
private slots:
    void comes_up_with_the_tray_and_follows_the_sessions();
};

void AgentTrayTest::comes_up_with_the_tray_and_follows_the_sessions()
{
    AgentTray::tray_available_probe = &fake_tray;
    int sessions = 0;
    AgentTray tray(QStringLiteral("123456789"), [&sessions] {
        return sessions;
    });
    QVERIFY(!tray.icon());
    tray.refresh();
    QVERIFY(!tray.icon());

    g_tray = true;
    sessions = 2;
    tray.refresh();
    QVERIFY(tray.icon());
    QCOMPARE(tray.icon()->toolTip(),
        QStringLiteral("Quorvel erişim ajanı\nCihaz ID: 123 456 789\nBağlı yönetici: 2"));
    QVERIFY(!tray.icon()->contextMenu());
    QSystemTrayIcon *icon = tray.icon();
    sessions = 0;
    tray.refresh();
    QCOMPARE(tray.icon(), icon);
    QVERIFY(tray.icon()->toolTip().endsWith(QStringLiteral("Bağlı yönetici: 0")));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AgentTrayTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "agent_tray_test.moc"
