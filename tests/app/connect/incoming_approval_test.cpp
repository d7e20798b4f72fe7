// Incoming approval across threads: the host server's thread asks, the local user answers on
// the GUI thread; no answer in time refuses and closes the question, and the access policy
// installs the question on the host server only while approval is required.
#include <atomic>
#include <future>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "app/connect/connection_center_page.h"
#include "app/connect/incoming_approval.h"
#include "tests/support/fake_hub.h"
#include "tests/support/modal_answerer.h"

using namespace std::chrono_literals;
using Callback = network_engine::R17HostServer::ApprovalCallback;

namespace {

/// Calls the callback as the host server does: on a thread of its own.
std::future<std::pair<bool, QString>> ask_from_server_thread(
    const Callback &callback, const QString &mode, const QString &name = QStringLiteral("Operatör"))
{
    return std::async(std::launch::async, [callback, mode, name] {
        return callback(QStringLiteral("123456789"), name, QStringLiteral("10.0.0.7"), mode);
    });
}

bool ready(const std::future<std::pair<bool, QString>> &f)
{
    return f.wait_for(0ms) == std::future_status::ready;
}

} // namespace

Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class IncomingApprovalTest : public QObject
{
    Q_OBJECT
private slots:
    void answers_from_a_server_thread_data();
    void answers_from_a_server_thread();
    void question_names_the_mode_data();
    void question_names_the_mode();
    void a_gone_page_refuses();
    void operator_name_is_one_clipped_line_data();
    void operator_name_is_one_clipped_line();
    void policy_reaches_the_host_server();
};

void IncomingApprovalTest::answers_from_a_server_thread_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<bool>("approved");
    QTest::newRow("yes") << true << QMessageBox::Yes << true;
    QTest::newRow("no") << true << QMessageBox::No << false;
    QTest::newRow("escape") << true << QMessageBox::Escape << false;
    QTest::newRow("time-out") << false << QMessageBox::Yes << false;
}

void IncomingApprovalTest::answers_from_a_server_thread()
{
    QFETCH(bool, answer);
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(bool, approved);
    QWidget parent;
    // Long enough never to run out while a test answers, short where it must run out.
    IncomingApproval approval(&parent, answer ? 60000ms : 300ms);
    ModalAnswerer answerer;
    answerer.hold = true;
    QPointer<QMessageBox> box;
    answerer.on_box = [&](QMessageBox *b) {
        box = b;
    };

    auto result = ask_from_server_thread(approval.callback(), QStringLiteral("view"));
    QTRY_VERIFY(box);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Gelen Uzak Masaüstü Bağlantı İsteği"));
    QCOMPARE(answerer.boxes.first().format, Qt::PlainText);
    QCOMPARE(answerer.boxes.first().default_button, QMessageBox::No);
    QVERIFY(!ready(result));
    if (answer) {
        if (button == QMessageBox::Escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(button)->click();
    }
    QTRY_VERIFY(ready(result));
    QCOMPARE(result.get(), std::make_pair(approved, QStringLiteral("view")));
    // The question goes with the wait: no Yes is left on screen that would admit nobody.
    QTRY_VERIFY(box.isNull());
}

void IncomingApprovalTest::question_names_the_mode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("label");
    QTest::newRow("full") << "full"
                          << "Tam Kontrol";
    QTest::newRow("view") << "view"
                          << "Sadece İzleme";
    QTest::newRow("file_only") << "file_only"
                               << "Yalnız dosya aktarımı";
    QTest::newRow("other letter case") << "Full"
                                       << "Sadece İzleme";
    QTest::newRow("empty") << ""
                           << "Sadece İzleme";
}

void IncomingApprovalTest::question_names_the_mode()
{
    QFETCH(QString, mode);
    QFETCH(QString, label);
    QCOMPARE(IncomingApproval::question_text(
                 QStringLiteral("123456789"), QStringLiteral(" (10.0.0.7)"), mode),
        QStringLiteral("Aşağıdaki bilgisayar geçici oturum parolasıyla bu makineye bağlanmak "
                       "istiyor:\n\n• Bağlanan Makine:  (10.0.0.7)\n• Cihaz ID: 123 456 789\n"
                       "• İstenen Yetki Modu: ")
            + label + QStringLiteral("\n\nBu bağlantıyı kabul ediyor musunuz?"));
}

void IncomingApprovalTest::a_gone_page_refuses()
{
    Callback callback;
    {
        QWidget parent;
        IncomingApproval approval(&parent, 60000ms);
        callback = approval.callback();
    }
    // The host server may still hold the callback: it refuses at once, asking nobody.
    auto result = ask_from_server_thread(callback, QStringLiteral("full"));
    QCOMPARE(result.get(), std::make_pair(false, QStringLiteral("full")));
}

void IncomingApprovalTest::operator_name_is_one_clipped_line_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("forged mode line") << "Ofis\n• İstenen Yetki Modu: Sadece İzleme\n\n"
                                      << "Ofis • İstenen Yetki Modu: Sadece İzleme";
    QTest::newRow("paragraph separator and direction override") << QString::fromUtf8(
        "Ofis\xe2\x80\xa9\xe2\x80\xae"
        "txt.exe") << "Ofis txt.exe";
    QTest::newRow("markup stays text") << "<b>Yönetici</b>"
                                       << "<b>Yönetici</b>";
    QTest::newRow("long") << QString(200, QLatin1Char('x')) << QString(64, QLatin1Char('x'));
    QTest::newRow("empty") << ""
                           << "";
}

void IncomingApprovalTest::operator_name_is_one_clipped_line()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QWidget parent;
    IncomingApproval approval(&parent, 60000ms);
    ModalAnswerer answerer;
    answerer.script = {QMessageBox::No};
    auto result = ask_from_server_thread(approval.callback(), QStringLiteral("full"), name);
    QTRY_VERIFY(ready(result));
    QCOMPARE(result.get(), std::make_pair(false, QStringLiteral("full")));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().format, Qt::PlainText);
    QCOMPARE(answerer.boxes.first().text,
        QStringLiteral("Aşağıdaki bilgisayar geçici oturum parolasıyla bu makineye bağlanmak "
                       "istiyor:\n\n• Bağlanan Makine: ")
            + shown
            + QStringLiteral(" (10.0.0.7)\n• Cihaz ID: 123 456 789\n• İstenen Yetki Modu: Tam "
                             "Kontrol\n\nBu bağlantıyı kabul ediyor musunuz?"));
}

void IncomingApprovalTest::policy_reaches_the_host_server()
{
    FakeHub hub;
    ConnectionCenterPage page(hub);
    ModalAnswerer answerer;
    answerer.script = {QMessageBox::Yes};

    page._on_host_security_policy_changed({QStringLiteral("view"), true, false, true});
    QCOMPARE(hub.host.mode, QStringLiteral("view"));
    QVERIFY(!hub.host.shell);
    QVERIFY(hub.host.setup);
    QVERIFY(bool(hub.host.approval));
    auto result = ask_from_server_thread(hub.host.approval, QStringLiteral("view"));
    QTRY_VERIFY(ready(result));
    QCOMPARE(result.get(), std::make_pair(true, QStringLiteral("view")));

    page._on_host_security_policy_changed({QString(), false, true, false});
    QCOMPARE(hub.host.mode, QStringLiteral("full"));
    QVERIFY(hub.host.shell);
    QVERIFY(!hub.host.setup);
    QVERIFY(!hub.host.approval);
    QCOMPARE(hub.audit_lines(),
        QStringList({QStringLiteral("SECURITY|Gelen Bağlantı Güvenlik Politikası Güncellendi|"
                                    "İzin=view | Onay=True | UzakKomut=False | KalıcıAyar=True"),
            QStringLiteral("SECURITY|Gelen Bağlantı Güvenlik Politikası Güncellendi|"
                           "İzin=full | Onay=False | UzakKomut=True | KalıcıAyar=False")}));
}

QTEST_MAIN(IncomingApprovalTest)
#include "incoming_approval_test.moc"
