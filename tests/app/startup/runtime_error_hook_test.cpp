// An exception escaping a slot or a worker thread is appended to the log in the user's home
// folder, followed by an empty line, and the application keeps running.
#include <stdexcept>
#include <thread>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/foundation/runtime_error_hook.h"
#include "app/startup/quorvel_application.h"

class RuntimeErrorHookTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void throwing_slots_are_logged_in_order_and_the_loop_goes_on();
    void worker_thread_errors_reach_the_same_log();
    void unwritable_log_folder_is_silent();

private:
    QString log_path() const
    {
        return m_home->path()
            + QStringLiteral("/.config/r17_remote_desktop/runtime_slot_error.log");
    }
    QString read_log() const
    {
        QFile f(log_path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    std::unique_ptr<QTemporaryDir> m_home;
};

void RuntimeErrorHookTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toUtf8());
}

void RuntimeErrorHookTest::throwing_slots_are_logged_in_order_and_the_loop_goes_on()
{
    QPushButton button;
    int clicks = 0;
    connect(&button, &QPushButton::clicked, &button, [&] {
        ++clicks;
        throw std::runtime_error(clicks == 1 ? "birinci hata" : "ikinci hata");
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);

    bool later = false;
    QTimer::singleShot(0, [&] {
        later = true;
    });
    QTRY_VERIFY(later);
    QCOMPARE(clicks, 2);

    const QString log = read_log();
    const int first = log.indexOf(QStringLiteral("std::runtime_error: birinci hata\n\n"));
    const int second = log.indexOf(QStringLiteral("std::runtime_error: ikinci hata\n\n"));
    QVERIFY2(first >= 0, qPrintable(log));
    QVERIFY(second > first);
    QVERIFY(log.endsWith(QStringLiteral("\n\n")));
    QVERIFY(log.contains(QStringLiteral("QPushButton")));
}

void RuntimeErrorHookTest::worker_thread_errors_reach_the_same_log()
{
    std::thread worker([] {
        RuntimeErrorHook::guard(QStringLiteral("in the run of worker \"Oturum\""), [] {
            throw std::logic_error("kanal kapandı");
        });
    });
    worker.join();
    const QString log = read_log();
    QVERIFY2(
        log.contains(QString::fromUtf8("std::logic_error: kanal kapandı\n\n")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("Oturum")));
}

void RuntimeErrorHookTest::unwritable_log_folder_is_silent()
{
    // A file where the folder should be: nothing is written and nothing escapes.
    QDir(m_home->path()).mkpath(QStringLiteral(".config"));
    QFile blocker(m_home->path() + QStringLiteral("/.config/r17_remote_desktop"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QPushButton button;
    connect(&button, &QPushButton::clicked, &button, [] {
        throw std::runtime_error("x");
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    bool later = false;
    QTimer::singleShot(0, [&] {
        later = true;
    });
    QTRY_VERIFY(later);
    QVERIFY(!QFile::exists(log_path()));
}

int main(int argc, char **argv)
{
    QuorvelApplication app(argc, argv);
    RuntimeErrorHookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "runtime_error_hook_test.moc"
