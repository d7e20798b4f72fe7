// The security and logs page in the main window on fake services, with a real audit log in a
// temporary home: the fixed start values, every policy change applied whole through the
// connection centre, and an audit view that changes only when asked.
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "app/security/security_audit_page.h"
#include "app/shell/host_service.h"
#include "components/network_engine.h"
#include "components/ui_components.h"
#include "tests/app/security/security_records.h"
#include "tests/app/shell/shell_harness.h"

namespace {

/// Where a person clicks a box: its indicator, at the left end of a row as wide as the card.
void click_box(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

QString expected_view(network_engine::AuditLogger &audit)
{
    QStringList lines;
    for (const QJsonObject &e : audit.read_recent(120))
        lines << e.value(QStringLiteral("raw")).toString();
    return lines.isEmpty() ? QStringLiteral("Henüz denetim kaydı yok.")
                           : lines.join(QLatin1Char('\n'));
}

} // namespace

class SecurityAuditPageTest : public QObject
{
    Q_OBJECT
private slots:
    void starts_with_fixed_values_and_writes_nothing();
    void each_change_applies_all_four_choices();
    void audit_view_refreshes_only_on_request();
    void audit_view_shows_a_forged_name_as_one_record();
};

void SecurityAuditPageTest::starts_with_fixed_values_and_writes_nothing()
{
    ShellHarness h(false);
    h.log->file_root = QStringLiteral("/ev/kullanıcı/Quorvel_Dosyalar");
    h.build();
    auto *page = dynamic_cast<SecurityAuditPage *>(h.window->page(PAGE_SECURITY));
    QVERIFY(page);
    const SecurityAuditUi &ui = page->ui();
    QCOMPARE(ui.cmb_host_allowed_mode->count(), 3);
    const QStringList texts{
        QStringLiteral("◆ Tam Kontrol (Görüntü + Fare/Klavye + Dosya Transferi)"),
        QStringLiteral("● Sadece Ekran İzleme (Fare/Klavye ve Dosya Transferi Kapalı)"),
        QStringLiteral("Yalnız Dosya Aktarımı (Ekran ve Girdi Kapalı)")};
    const QStringList data{
        QStringLiteral("full"), QStringLiteral("view"), QStringLiteral("file_only")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ui.cmb_host_allowed_mode->itemText(i), texts[i]);
        QCOMPARE(ui.cmb_host_allowed_mode->itemData(i).toString(), data[i]);
    }
    QCOMPARE(ui.cmb_host_allowed_mode->currentIndex(), 0);
    for (QCheckBox *box :
        {ui.chk_require_approval, ui.chk_allow_remote_shell, ui.chk_allow_unattended_setup})
        QVERIFY(!box->isChecked());
    QCOMPARE(ui.transfer_root->text(),
        QStringLiteral("Uzak dosya aktarımı yalnız bu klasörde yapılır: "
                       "/ev/kullanıcı/Quorvel_Dosyalar"));
    QCOMPARE(ui.transfer_root->textFormat(), Qt::PlainText);
    // Building the page calls no policy slot; the host keeps the shell's start values.
    QCOMPARE(security_records(h.window->audit()), QStringList());
    QVERIFY(!h.window->host_server().allow_remote_shell());
    QCOMPARE(h.window->host_server().host_allowed_mode(), QStringLiteral("full"));
    QCOMPARE(ui.txt_audit_log->toPlainText(), expected_view(h.window->audit()));
}

void SecurityAuditPageTest::each_change_applies_all_four_choices()
{
    ShellHarness h;
    h.window->show();
    h.window->_switch_nav_page(PAGE_SECURITY);
    auto *page = dynamic_cast<SecurityAuditPage *>(h.window->page(PAGE_SECURITY));
    const SecurityAuditUi &ui = page->ui();
    HostService &host = h.window->host_server();
    h.log->events.clear();

    click_box(ui.chk_allow_remote_shell);
    QCOMPARE(h.log->events,
        QStringList({QStringLiteral("host mode full"), QStringLiteral("host shell on"),
            QStringLiteral("host setup off")}));
    QVERIFY(host.allow_remote_shell());

    ui.cmb_host_allowed_mode->setCurrentIndex(1);
    QCOMPARE(host.host_allowed_mode(), QStringLiteral("view"));
    QVERIFY(host.allow_remote_shell());
    ui.cmb_host_allowed_mode->setCurrentIndex(2);
    QCOMPARE(host.host_allowed_mode(), QStringLiteral("file_only"));

    click_box(ui.chk_allow_unattended_setup);
    QVERIFY(host.allow_remote_unattended_setup());
    click_box(ui.chk_require_approval);
    click_box(ui.chk_allow_remote_shell);
    QVERIFY(!host.allow_remote_shell());

    const QString title = QStringLiteral("Gelen Bağlantı Güvenlik Politikası Güncellendi|");
    QCOMPARE(security_records(h.window->audit()),
        QStringList({title
                + QStringLiteral("İzin=full | Onay=False | UzakKomut=True | KalıcıAyar=False"),
            title + QStringLiteral("İzin=view | Onay=False | UzakKomut=True | KalıcıAyar=False"),
            title
                + QStringLiteral("İzin=file_only | Onay=False | UzakKomut=True | KalıcıAyar=False"),
            title
                + QStringLiteral("İzin=file_only | Onay=False | UzakKomut=True | KalıcıAyar=True"),
            title + QStringLiteral("İzin=file_only | Onay=True | UzakKomut=True | KalıcıAyar=True"),
            title
                + QStringLiteral(
                    "İzin=file_only | Onay=True | UzakKomut=False | KalıcıAyar=True")}));
}

void SecurityAuditPageTest::audit_view_refreshes_only_on_request()
{
    ShellHarness h;
    auto *page = dynamic_cast<SecurityAuditPage *>(h.window->page(PAGE_SECURITY));
    const SecurityAuditUi &ui = page->ui();
    network_engine::AuditLogger &audit = h.window->audit();
    const QString shown = ui.txt_audit_log->toPlainText();
    QCOMPARE(shown, expected_view(audit));

    for (int i = 0; i < 130; ++i)
        audit.record(QStringLiteral("INFO"), QStringLiteral("Deneme <b>%1</b>").arg(i),
            QStringLiteral("ayrıntı"));
    QCOMPARE(ui.txt_audit_log->toPlainText(), shown);

    QTest::mouseClick(ui.btn_ref_audit, Qt::LeftButton);
    const QString view = ui.txt_audit_log->toPlainText();
    QCOMPARE(view, expected_view(audit));
    QCOMPARE(view.split(QLatin1Char('\n')).size(), 120);
    QVERIFY(view.contains(QLatin1String("Deneme <b>129</b>")));
    QVERIFY(!view.endsWith(QLatin1Char('\n')));
}

void SecurityAuditPageTest::audit_view_shows_a_forged_name_as_one_record()
{
    ShellHarness h;
    auto *page = dynamic_cast<SecurityAuditPage *>(h.window->page(PAGE_SECURITY));
    network_engine::AuditLogger &audit = h.window->audit();
    const int before = audit.read_recent(120).size();
    audit.record(QStringLiteral("SECURITY"), QStringLiteral("Gelen bağlantı onaylanmadı"),
        {{QStringLiteral("IP"), QStringLiteral("10.0.0.5")},
            {QStringLiteral("Ad"),
                QStringLiteral("Kötü\n2026-01-01 00:00:00 | SECURITY | Gelen oturum açıldı | "
                               "Mod=full")}});

    page->_refresh_audit_table();
    const QStringList lines = page->ui().txt_audit_log->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), before + 1);
    QVERIFY(lines.first().endsWith(QStringLiteral(
        " | SECURITY | Gelen bağlantı onaylanmadı | IP=10.0.0.5 | Ad=Kötü\\n2026-01-01 "
        "00:00:00 \\| SECURITY \\| Gelen oturum açıldı \\| Mod=full")));
}

QTEST_MAIN(SecurityAuditPageTest)
#include "security_audit_page_test.moc"
