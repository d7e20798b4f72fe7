// The web console card's handlers in the main window on fake services, with the card's widgets
// standing alone and a real audit log: on and off with their texts and records, a bound port
// that differs from the asked one, a failed start that leaves nothing claiming to run, and
// the browser button.
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/security/setup_page.h"
#include "app/security/web_console_control.h"
#include "app/shell/app_hub.h"
#include "components/network_engine.h"
#include "tests/app/security/security_records.h"
#include "tests/app/shell/shell_harness.h"

namespace {

const QString OFF_TEXT_BEFORE = QStringLiteral("Kart kurulurken yazılan metin");

QString on_text(int port)
{
    return QStringLiteral("● Yerel HTML5 Web Konsolu AKTİF: http://127.0.0.1:%1\nTarayıcıdan "
                          "girişte Oturum veya Gözetimsiz Parola doğrulanır ve 256-bit HttpOnly "
                          "oturum jetonu atanır.")
        .arg(port);
}

QString off_text(int port)
{
    return QStringLiteral("Güvenlik gereği yerel HTML5 Web Konsolu şu an kapalıdır.\nKutucuğu "
                          "işaretleyerek http://127.0.0.1:%1 adresinde Web Konsolunu "
                          "açabilirsiniz.")
        .arg(port);
}

/// The card's widgets as the setup page builds them, and the control on them.
struct Card
{
    explicit Card(ShellHarness &h)
    {
        status.setText(OFF_TEXT_BEFORE);
        control =
            std::make_unique<WebConsoleControl>(*h.window, WebConsoleCardUi{&box, &status, &open});
        control->set_url_opener([this](const QUrl &url) {
            opened << url.toString();
        });
        control->set_error_box([this](const QString &title, const QString &text) {
            errors << title + QLatin1Char('|') + text;
        });
    }

    QCheckBox box;
    QLabel status;
    QPushButton open;
    std::unique_ptr<WebConsoleControl> control;
    QStringList opened;
    QStringList errors;
};

} // namespace

class WebConsoleControlTest : public QObject
{
    Q_OBJECT
private slots:
    void switches_on_and_off_with_texts_and_records_data();
    void switches_on_and_off_with_texts_and_records();
    void failed_start_unticks_and_opens_nothing();
    void open_button_switches_on_once_then_opens_at_once();
    void unticking_with_no_console_records_nothing();
    void setup_page_card_drives_the_console();
};

void WebConsoleControlTest::switches_on_and_off_with_texts_and_records_data()
{
    QTest::addColumn<int>("bound");
    QTest::newRow("asked port") << 0;
    QTest::newRow("another port") << 51234;
}

void WebConsoleControlTest::switches_on_and_off_with_texts_and_records()
{
    QFETCH(int, bound);
    ShellHarness h;
    h.log->web_start_port = bound;
    const int asked = h.window->identity().web_port();
    const int port = bound ? bound : asked;
    Card card(h);
    QVERIFY(!card.box.isChecked());
    QCOMPARE(card.status.text(), OFF_TEXT_BEFORE);
    h.log->events.clear();

    card.box.setChecked(true);
    QCOMPARE(h.log->events,
        QStringList({QStringLiteral("web create 127.0.0.1:%1").arg(asked), "web start"}));
    QVERIFY(h.window->web_gateway());
    QCOMPARE(h.window->web_port(), port);
    QCOMPARE(card.status.text(), on_text(port));

    card.box.setChecked(false);
    QCOMPARE(h.log->events.last(), QStringLiteral("web stop"));
    QVERIFY(!h.window->web_gateway());
    QCOMPARE(h.window->web_port(), port); // kept after the stop
    QCOMPARE(card.status.text(), off_text(port));
    QCOMPARE(security_records(h.window->audit()),
        QStringList({QStringLiteral("Yerel Web Konsolu Etkinleştirildi|Adres: http://127.0.0.1:%1")
                         .arg(port),
            "Yerel Web Konsolu Kapatıldı|Web konsolu devre dışı bırakıldı."}));
    QVERIFY(card.errors.isEmpty());
}

void WebConsoleControlTest::failed_start_unticks_and_opens_nothing()
{
    ShellHarness h;
    h.log->web_start_fails = true;
    const int port_before = h.window->web_port();
    Card card(h);
    QSignalSpy toggles(&card.box, &QCheckBox::toggled);

    card.box.setChecked(true);
    QVERIFY(!card.box.isChecked());
    QCOMPARE(toggles.count(), 1); // put back without running the handler again
    QVERIFY(!h.window->web_gateway());
    QCOMPARE(h.window->web_port(), port_before);
    QCOMPARE(card.status.text(), OFF_TEXT_BEFORE);
    QCOMPARE(card.errors,
        QStringList({"Web Konsolu Başlatılamadı|Yerel HTML5 Web Konsolu başlatılamadı: Port "
                     "açılamadı.\nKutucuk yeniden kapatıldı; sorunu giderip tekrar deneyin."}));

    card.open.click();
    QVERIFY(card.opened.isEmpty());
    QVERIFY(!card.box.isChecked());
    QCOMPARE(card.errors.size(), 2);
    QCOMPARE(security_records(h.window->audit()), QStringList());

    // A later attempt that works starts a new console.
    h.log->web_start_fails = false;
    card.box.setChecked(true);
    QVERIFY(h.window->web_gateway());
    QCOMPARE(h.log->events.filter(QStringLiteral("web create")).size(), 3);
}

void WebConsoleControlTest::open_button_switches_on_once_then_opens_at_once()
{
    ShellHarness h;
    h.log->web_start_port = 52345;
    Card card(h);
    h.log->events.clear();

    card.open.click();
    QVERIFY(card.box.isChecked());
    card.open.click();
    QCOMPARE(card.opened, QStringList({"http://127.0.0.1:52345", "http://127.0.0.1:52345"}));
    QCOMPARE(h.log->events, QStringList({"web create 127.0.0.1:47180", "web start"}));
    QCOMPARE(security_records(h.window->audit()).size(), 1);

    // The real close stops the console between the LAN discovery and the relay.
    h.log->events.clear();
    QVERIFY(h.window->close());
    const QStringList stops = h.log->events.filter(QStringLiteral("stop"));
    QCOMPARE(stops, QStringList({"host stop", "lan stop", "web stop", "relay stop"}));
}

void WebConsoleControlTest::unticking_with_no_console_records_nothing()
{
    ShellHarness h;
    Card card(h);
    {
        const QSignalBlocker blocker(&card.box);
        card.box.setChecked(true);
    }
    card.box.setChecked(false);
    QCOMPARE(card.status.text(), off_text(h.window->web_port()));
    QCOMPARE(security_records(h.window->audit()), QStringList());
    QVERIFY(!h.log->events.contains(QStringLiteral("web stop")));
}

void WebConsoleControlTest::setup_page_card_drives_the_console()
{
    ShellHarness h;
    h.log->web_start_port = 53456;
    auto *page = dynamic_cast<SetupPage *>(h.window->page(PAGE_SETUP));
    QVERIFY(page && page->web_console());
    const SetupPageUi &ui = page->ui();
    QStringList opened;
    page->web_console()->set_url_opener([&opened](const QUrl &url) {
        opened << url.toString();
    });
    QVERIFY(h.log->events.filter(QStringLiteral("web")).isEmpty()); // building switched nothing

    ui.btn_open_web->click();
    QVERIFY(ui.chk_enable_web_gateway->isChecked());
    QCOMPARE(opened, QStringList({"http://127.0.0.1:53456"}));
    QCOMPARE(ui.lbl_web_status->text(), on_text(53456));
    QVERIFY(!ui.web_box->isVisible());

    ui.chk_enable_web_gateway->setChecked(false);
    QCOMPARE(h.log->events.filter(QStringLiteral("web")),
        QStringList({"web create 127.0.0.1:47180", "web start", "web stop"}));
    QCOMPARE(ui.lbl_web_status->text(), off_text(53456));
}

QTEST_MAIN(WebConsoleControlTest)
#include "web_console_control_test.moc"
