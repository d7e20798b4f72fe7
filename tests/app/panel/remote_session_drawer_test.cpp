// Drawer services and the screenshot: what is sent, how each failed send or write is reported
// by its weight, and that text from the peer is always shown literally.
#include <cstdint>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "app/panel/remote_session_widget.h"
#include "app/session/interactive_remote_canvas.h"
#include "app/session/remote_client_worker.h"
#include "components/os_bridge.h"
#include "tests/app/panel/modal_recorder.h"
#include "tests/app/panel/panel_harness.h"

using crypto_protocol::MSG_CHAT;
using crypto_protocol::MSG_CMD_REQ;
using crypto_protocol::MSG_SET_UNATTENDED;

class RemoteSessionDrawerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void chat_line_is_sent_and_shown_literally();
    void chat_send_failure_keeps_the_line_and_says_so();
    void peer_chat_line_is_shown_literally();
    void remote_command_transcript();
    void unattended_request_checks_data();
    void unattended_request_checks();
    void unattended_send_failure_shows_the_error();
    void password_echo_toggle_and_generator();
    void unattended_answer_without_request_is_ignored();
    void unattended_failure_answer_is_shown_as_plain_text();
    void unattended_success_reports_what_was_sent_data();
    void unattended_success_reports_what_was_sent();
    void screenshot_before_first_frame();
    void screenshot_is_saved_as_png_under_a_safe_name();
    void screenshot_is_the_picture_the_host_sent_data();
    void screenshot_is_the_picture_the_host_sent();
    void screenshot_cancelled_shows_nothing();
    void screenshot_that_cannot_be_written_says_so_data();
    void screenshot_that_cannot_be_written_says_so();

private:
    QTemporaryDir m_home;
};

namespace {

void type_and_press(QLineEdit *input, const QString &text)
{
    input->setText(text);
    QTest::keyClick(input, Qt::Key_Return);
}

// A screen-frame message as a host sends it: a width x height screen in colour bands, sent
// at scale (the host halves it for scale 0.5) in the given codec.
QByteArray screen_frame(int width, int height, double scale = 1.0, const char *codec = "jpeg")
{
    std::vector<std::uint8_t> bgrx(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < bgrx.size(); ++i)
        bgrx[i] = std::uint8_t((i / 4 % std::size_t(width)) * 255 / std::size_t(width));
    os_bridge::CapturedFrame frame;
    frame.bgrx = bgrx.data();
    frame.stride = width * 4;
    frame.width = width;
    frame.height = height;
    os_bridge::VideoSettings settings;
    settings.codec = QString::fromLatin1(codec);
    settings.scale_factor = scale;
    os_bridge::VideoEncoder encoder;
    encoder.set_settings(settings);
    return encoder.encode(frame).value_or(QByteArray());
}

// Runs the session's receive worker on the frame, as a host's first frame arrives, and
// returns once the canvas shows it.
void receive_frame(PanelHarness &h, const QByteArray &payload)
{
    h.worker->start();
    h.channel->push(crypto_protocol::MSG_VIDEO_FRAME, payload);
    QTRY_VERIFY(h.ui().canvas->current_qimage().has_value());
}

} // namespace

void RemoteSessionDrawerTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
}

void RemoteSessionDrawerTest::chat_line_is_sent_and_shown_literally()
{
    PanelHarness h;
    QLineEdit *input = h.drawer().inp_chat_msg;

    type_and_press(input, QStringLiteral("   "));
    QCOMPARE(input->text(), QStringLiteral("   "));
    QVERIFY(h.channel->sent().isEmpty());
    QVERIFY(h.drawer().txt_chat_history->toPlainText().isEmpty());

    type_and_press(input, QStringLiteral("  a<b & <img src=x>  "));
    QVERIFY(input->text().isEmpty());
    const QVector<FakeChannel::Sent> sent = h.channel->sent_of_type(MSG_CHAT);
    QCOMPARE(sent.size(), 1);
    const QString time = sent[0].record.value("time").toString();
    QVERIFY(QTime::fromString(time, QStringLiteral("HH:mm:ss")).isValid());
    QCOMPARE(sent[0].record,
        (QJsonObject{{"sender", "Operatör"}, {"text", "a<b & <img src=x>"}, {"time", time}}));
    QCOMPARE(h.drawer().txt_chat_history->toPlainText(),
        QStringLiteral("[") + time + QStringLiteral("] Ben: a<b & <img src=x>"));

    // The button reaches the same handler as Return.
    input->setText(QStringLiteral("ikinci"));
    h.drawer().btn_chat_send->click();
    QCOMPARE(h.channel->sent_of_type(MSG_CHAT).size(), 2);
    QCOMPARE(h.drawer().txt_chat_history->document()->blockCount(), 2);
}

void RemoteSessionDrawerTest::chat_send_failure_keeps_the_line_and_says_so()
{
    ModalRecorder modal;
    PanelHarness h;
    h.channel->close();
    type_and_press(h.drawer().inp_chat_msg, QStringLiteral("  merhaba <b>  "));
    // Not shown as sent: the history tells why, the text waits in the field, nothing blocks.
    QCOMPARE(h.drawer().inp_chat_msg->text(), QStringLiteral("  merhaba <b>  "));
    QCOMPARE(h.drawer().txt_chat_history->toPlainText(),
        QStringLiteral("Mesaj gönderilemedi: Kanal kapalı."));
    QVERIFY(modal.boxes.isEmpty());

    PanelHarness failing;
    failing.channel->fail_sends(QStringLiteral("Bağlantı <koptu>."));
    type_and_press(failing.drawer().inp_chat_msg, QStringLiteral("merhaba"));
    QCOMPARE(failing.drawer().inp_chat_msg->text(), QStringLiteral("merhaba"));
    QCOMPARE(failing.drawer().txt_chat_history->toPlainText(),
        QStringLiteral("Mesaj gönderilemedi: Bağlantı <koptu>."));

    // Once the line can leave, the same text goes and is shown as sent.
    failing.channel->fail_sends({});
    failing.drawer().btn_chat_send->click();
    QCOMPARE(failing.channel->sent_of_type(MSG_CHAT).size(), 1);
    QVERIFY(failing.drawer().inp_chat_msg->text().isEmpty());
    QVERIFY(failing.drawer().txt_chat_history->toPlainText().endsWith(
        QStringLiteral("] Ben: merhaba")));
}

void RemoteSessionDrawerTest::peer_chat_line_is_shown_literally()
{
    PanelHarness h;
    emit h.worker->chat_received(QStringLiteral("A&B <Ltd>"), QStringLiteral("<b>kalın değil</b>"),
        QStringLiteral("09:05:01"));
    PanelHarness::settle();
    QTextEdit *history = h.drawer().txt_chat_history;
    QCOMPARE(history->toPlainText(), QStringLiteral("[09:05:01] A&B <Ltd>: <b>kalın değil</b>"));

    // The bracketed time and the sender are bold green; the peer's text is neither.
    QTextCursor cursor(history->document());
    cursor.setPosition(2);
    QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(QStringLiteral("#15803D")));
    cursor.movePosition(QTextCursor::End);
    QVERIFY(cursor.charFormat().fontWeight() < QFont::Bold);
}

void RemoteSessionDrawerTest::remote_command_transcript()
{
    PanelHarness h;
    QTextEdit *out = h.drawer().txt_cmd_output;
    type_and_press(h.drawer().inp_remote_cmd, QStringLiteral("  dir <b>x</b>  "));
    h.drawer().inp_remote_cmd->setText(QStringLiteral("whoami"));
    h.drawer().btn_remote_cmd_run->click();
    const QVector<FakeChannel::Sent> sent = h.channel->sent_of_type(MSG_CMD_REQ);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].record, (QJsonObject{{"op", "exec"}, {"command", "dir <b>x</b>"}}));

    emit h.worker->cmd_resp_ready({{"op", "exec"}, {"output", "satır 1\n<i>satır 2</i>"}});
    emit h.worker->cmd_resp_ready({{"op", "exec"}});
    emit h.worker->cmd_resp_ready({{"op", "list"}, {"output", "yok sayılır"}});
    PanelHarness::settle();

    h.channel->fail_sends(QStringLiteral("Bağlantı koptu."));
    type_and_press(h.drawer().inp_remote_cmd, QStringLiteral("hostname"));
    QCOMPARE(out->toPlainText(),
        QStringLiteral("$ dir <b>x</b>\n$ whoami\nsatır 1\n<i>satır 2</i>\n\n"
                       "$ hostname\nHata: Bağlantı koptu."));
    QVERIFY(h.drawer().inp_remote_cmd->text().isEmpty());
}

void RemoteSessionDrawerTest::unattended_request_checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("box_title");
    QTest::addColumn<QString>("box_text");
    QTest::addColumn<QJsonObject>("sent");
    QTest::newRow("both empty") << ""
                                << ""
                                << "Eksik Bilgi"
                                << "Lütfen bağlı makine için bir İsim ve/veya yeni Gözetimsiz "
                                   "Erişim Parolası girin."
                                << QJsonObject{};
    QTest::newRow("only blanks") << "   "
                                 << "  "
                                 << "Eksik Bilgi"
                                 << "Lütfen bağlı makine için bir İsim ve/veya yeni Gözetimsiz "
                                    "Erişim Parolası girin."
                                 << QJsonObject{};
    QTest::newRow("password of 7")
        << "PC"
        << "1234567"
        << "Güvenlik Uyarısı"
        << "Gözetimsiz erişim parolası en az 8 karakter olmalıdır!" << QJsonObject{};
    QTest::newRow("password of 8, trimmed")
        << "  Kasa PC "
        << " 12345678 "
        << ""
        << "" << QJsonObject{{"device_name", "Kasa PC"}, {"unattended_password", "12345678"}};
    QTest::newRow("name only") << "Kasa PC"
                               << ""
                               << ""
                               << ""
                               << QJsonObject{
                                      {"device_name", "Kasa PC"}, {"unattended_password", ""}};
    QTest::newRow("password only")
        << ""
        << "abcdefgh"
        << ""
        << "" << QJsonObject{{"device_name", ""}, {"unattended_password", "abcdefgh"}};
}

void RemoteSessionDrawerTest::unattended_request_checks()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, box_title);
    QFETCH(QString, box_text);
    QFETCH(QJsonObject, sent);
    ModalRecorder modal;
    PanelHarness h;
    h.drawer().inp_remote_set_name->setText(name);
    h.drawer().inp_remote_set_pwd->setText(password);
    h.drawer().btn_remote_save->click();

    const QVector<FakeChannel::Sent> messages = h.channel->sent_of_type(MSG_SET_UNATTENDED);
    if (box_title.isEmpty()) {
        QVERIFY(modal.boxes.isEmpty());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].record, sent);
    } else {
        QCOMPARE(modal.boxes.size(), 1);
        QCOMPARE(modal.boxes[0].title, box_title);
        QCOMPARE(modal.boxes[0].text, box_text);
        QVERIFY(messages.isEmpty());
    }
    QCOMPARE(h.drawer().inp_remote_set_name->text(), name);
    QCOMPARE(h.drawer().inp_remote_set_pwd->text(), password);
}

void RemoteSessionDrawerTest::unattended_send_failure_shows_the_error()
{
    ModalRecorder modal;
    PanelHarness h;
    h.channel->fail_sends(QStringLiteral("Bağlantı <koptu>."));
    h.drawer().inp_remote_set_pwd->setText(QStringLiteral("abcdefgh"));
    h.drawer().btn_remote_save->click();
    QCOMPARE(modal.boxes.size(), 1);
    QCOMPARE(modal.boxes[0].title, QStringLiteral("Gönderim Hatası"));
    QCOMPARE(modal.boxes[0].text,
        QStringLiteral("Ayarlar karşı makineye gönderilemedi: Bağlantı <koptu>."));
    QCOMPARE(modal.boxes[0].format, Qt::PlainText);
    QCOMPARE(h.drawer().inp_remote_set_pwd->text(), QStringLiteral("abcdefgh"));

    // A request that never left has no answer to wait for.
    h.channel->fail_sends({});
    emit h.worker->unattended_resp_ready({{"ok", true}});
    PanelHarness::settle();
    QCOMPARE(modal.boxes.size(), 1);
}

void RemoteSessionDrawerTest::password_echo_toggle_and_generator()
{
    PanelHarness h;
    QLineEdit *pwd = h.drawer().inp_remote_set_pwd;
    QPushButton *toggle = h.drawer().btn_remote_toggle_pwd;
    const QList<QPair<QLineEdit::EchoMode, QString>> expected = {{QLineEdit::Normal, "Gizle"},
        {QLineEdit::Password, "Göster"}, {QLineEdit::Normal, "Gizle"}};
    for (const auto &step : expected) {
        toggle->click();
        QCOMPARE(pwd->echoMode(), step.first);
        QCOMPARE(toggle->text(), step.second);
    }
    toggle->click();

    h.drawer().btn_remote_generate_pwd->click();
    QCOMPARE(pwd->text().size(), 10);
    QCOMPARE(pwd->echoMode(), QLineEdit::Normal);
    QCOMPARE(toggle->text(), QStringLiteral("Gizle"));
    toggle->click();
    QCOMPARE(pwd->echoMode(), QLineEdit::Password);
    QCOMPARE(toggle->text(), QStringLiteral("Göster"));
    QVERIFY(h.channel->sent().isEmpty());
}

void RemoteSessionDrawerTest::unattended_answer_without_request_is_ignored()
{
    ModalRecorder modal;
    PanelHarness h;
    QSignalSpy renamed(h.panel.data(), &RemoteSessionWidget::peer_renamed_or_updated);
    h.drawer().inp_remote_set_pwd->setText(QStringLiteral("yazılıyor"));
    emit h.worker->unattended_resp_ready({{"ok", true}, {"device_name", "Ele Geçirildi"}});
    emit h.worker->unattended_resp_ready({{"ok", false}, {"error", "x"}});
    PanelHarness::settle();
    QVERIFY(modal.boxes.isEmpty());
    QVERIFY(renamed.isEmpty());
    QCOMPARE(h.channel->peer_name(), QStringLiteral("Ayşe PC"));
    QCOMPARE(h.drawer().inp_remote_set_pwd->text(), QStringLiteral("yazılıyor"));
}

void RemoteSessionDrawerTest::unattended_failure_answer_is_shown_as_plain_text()
{
    ModalRecorder modal;
    PanelHarness h;
    QSignalSpy renamed(h.panel.data(), &RemoteSessionWidget::peer_renamed_or_updated);
    h.drawer().inp_remote_set_pwd->setText(QStringLiteral("abcdefgh"));
    h.drawer().btn_remote_save->click();
    h.drawer().btn_remote_save->click();
    emit h.worker->unattended_resp_ready({{"ok", false}, {"error", "<b>Reddedildi</b>"}});
    emit h.worker->unattended_resp_ready({});
    PanelHarness::settle();
    // The second answer arrives while the first box runs its own event loop, so the boxes
    // are recorded innermost first.
    QCOMPARE(modal.boxes.size(), 2);
    QStringList texts;
    for (const RecordedBox &box : modal.boxes) {
        QCOMPARE(box.title, QStringLiteral("Karşı Makine Hatası"));
        QCOMPARE(box.format, Qt::PlainText);
        texts << box.text;
    }
    texts.sort();
    QCOMPARE(texts, (QStringList{"<b>Reddedildi</b>", "İşlem başarısız."}));
    QVERIFY(renamed.isEmpty());
    QCOMPARE(h.channel->peer_name(), QStringLiteral("Ayşe PC"));
    QCOMPARE(h.drawer().inp_remote_set_pwd->text(), QStringLiteral("abcdefgh"));
}

void RemoteSessionDrawerTest::unattended_success_reports_what_was_sent_data()
{
    QTest::addColumn<QString>("sent_name");
    QTest::addColumn<QString>("sent_password");
    QTest::addColumn<QString>("typed_later");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QString>("new_name");
    QTest::addColumn<QString>("box_text");
    const QString sentence = QStringLiteral(
        "\n\nBundan sonra buradan '%1' (129 453 341) makinesine bağlanmak istediğinizde karşı "
        "makinede oluşturduğunuz bu parola sorulacaktır.");
    QTest::newRow("name from the answer, password sent")
        << "Kasa"
        << "abcdefgh"
        << "" << QJsonObject{{"ok", true}, {"device_name", "Kasa-1"}} << "Kasa-1"
        << QStringLiteral("✔ Ayarlar karşı makinede kaydedildi.\n• Makine Adı: Kasa-1")
            + sentence.arg(QStringLiteral("Kasa-1"));
    QTest::newRow("name from the request, own message")
        << "  Depo PC  "
        << ""
        << "" << QJsonObject{{"ok", true}, {"message", "<i>Tamam</i>"}} << "Depo PC"
        << "✔ <i>Tamam</i>\n• Makine Adı: Depo PC";
    QTest::newRow("no name anywhere keeps the peer name")
        << ""
        << "abcdefgh"
        << "" << QJsonObject{{"ok", 1}} << "Ayşe PC"
        << QStringLiteral("✔ Ayarlar karşı makinede kaydedildi.\n• Makine Adı: Ayşe PC")
            + sentence.arg(QStringLiteral("Ayşe PC"));
    // A password typed after a name-only request was never sent: no claim that it was set.
    QTest::newRow("password typed after a name-only request")
        << "Kasa"
        << ""
        << "sonradan1" << QJsonObject{{"ok", true}} << "Kasa"
        << "✔ Ayarlar karşı makinede kaydedildi.\n• Makine Adı: Kasa";
}

void RemoteSessionDrawerTest::unattended_success_reports_what_was_sent()
{
    QFETCH(QString, sent_name);
    QFETCH(QString, sent_password);
    QFETCH(QString, typed_later);
    QFETCH(QJsonObject, answer);
    QFETCH(QString, new_name);
    QFETCH(QString, box_text);
    ModalRecorder modal;
    PanelHarness h;
    QSignalSpy renamed(h.panel.data(), &RemoteSessionWidget::peer_renamed_or_updated);
    h.drawer().inp_remote_set_name->setText(sent_name);
    h.drawer().inp_remote_set_pwd->setText(sent_password);
    h.drawer().btn_remote_save->click();
    if (!typed_later.isEmpty())
        h.drawer().inp_remote_set_pwd->setText(typed_later);

    emit h.worker->unattended_resp_ready(answer);
    PanelHarness::settle();
    QCOMPARE(h.channel->peer_name(), new_name);
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed[0][0].toString(), QStringLiteral("129453341"));
    QCOMPARE(renamed[0][1].toString(), new_name);
    QCOMPARE(h.ui().lbl_peer_badge->text(), QStringLiteral("◆ ") + new_name + " (129 453 341)");
    QVERIFY(h.drawer().inp_remote_set_pwd->text().isEmpty());
    QCOMPARE(modal.boxes.size(), 1);
    QCOMPARE(modal.boxes[0].title,
        QStringLiteral("Bağlı Makinede İsim ve Gözetimsiz Parola Oluşturuldu"));
    QCOMPARE(modal.boxes[0].text, box_text);
    QCOMPARE(modal.boxes[0].format, Qt::PlainText);
    if (!sent_password.isEmpty())
        QVERIFY(!modal.boxes[0].text.contains(sent_password));
}

void RemoteSessionDrawerTest::screenshot_before_first_frame()
{
    ModalRecorder modal;
    PanelHarness h;
    h.ui().btn_screenshot->click();
    QCOMPARE(modal.file_dialogs, 0);
    QCOMPARE(modal.boxes.size(), 1);
    QCOMPARE(modal.boxes[0].title, QStringLiteral("Ekran Görüntüsü"));
    QCOMPARE(modal.boxes[0].text, QStringLiteral("Henüz kaydedilecek uzak ekran karesi alınmadı."));
}

void RemoteSessionDrawerTest::screenshot_is_saved_as_png_under_a_safe_name()
{
    ModalRecorder modal;
    HarnessOptions o;
    o.peer_id = QStringLiteral("../../etc/x y");
    PanelHarness h(o);
    receive_frame(h, screen_frame(64, 36));

    QString proposed;
    const QString chosen = m_home.filePath(QStringLiteral("kayit"));
    modal.file_dialog_handler = [&](QFileDialog *dialog) {
        proposed = dialog->selectedFiles().value(0);
        dialog->selectFile(chosen);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides accept()
    };
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    h.ui().btn_screenshot->click();
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const QFileInfo info(proposed);
    QCOMPARE(info.absolutePath(), QDir(m_home.path()).absolutePath());
    const QString name = info.fileName();
    QVERIFY2(name.startsWith(QStringLiteral("R17_Uzak_Ekran_.._.._etc_x_y_")), qPrintable(name));
    QVERIFY(name.endsWith(QStringLiteral(".png")));
    const qint64 stamp = name.section(QLatin1Char('_'), -1).chopped(4).toLongLong();
    QVERIFY(stamp >= before && stamp <= after);

    // PNG data under exactly the chosen name, at the size the frame was received in.
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    QCOMPARE(QImage(chosen, "PNG").size(), QSize(64, 36));
    QCOMPARE(modal.boxes.size(), 1);
    QCOMPARE(modal.boxes[0].title, QStringLiteral("Kaydedildi"));
    QCOMPARE(modal.boxes[0].text, QStringLiteral("Uzak ekran görüntüsü kaydedildi:\n") + chosen);
}

void RemoteSessionDrawerTest::screenshot_is_the_picture_the_host_sent_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("sent");
    QTest::newRow("JPEG, full size") << "jpeg" << QSize(1920, 1080) << 1.0 << QSize(1920, 1080);
    QTest::newRow("JPEG, scaled by the host")
        << "jpeg" << QSize(1920, 1080) << 0.5 << QSize(960, 540);
    QTest::newRow("H.264, full size") << "h264" << QSize(1920, 1080) << 1.0 << QSize(1920, 1080);
}

void RemoteSessionDrawerTest::screenshot_is_the_picture_the_host_sent()
{
    QFETCH(QString, codec);
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFETCH(QSize, sent);
    const QByteArray payload =
        screen_frame(screen.width(), screen.height(), scale, qPrintable(codec));
    if (payload.at(4) != (codec == QLatin1String("h264") ? 1 : 2))
        QSKIP("This build has no H.264 encoder.");
    ModalRecorder modal;
    PanelHarness h;
    // The canvas is smaller than the screen, so what it shows is a fitted copy.
    h.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.host));
    receive_frame(h, payload);
    QVERIFY(h.ui().canvas->current_qimage()->width() < sent.width());

    const QString chosen = m_home.filePath(QStringLiteral("ekran.png"));
    QFile::remove(chosen); // an earlier row's file would make the dialog ask to replace it
    modal.file_dialog_handler = [&](QFileDialog *dialog) {
        dialog->selectFile(chosen);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides accept()
    };
    h.ui().btn_screenshot->click();
    const QImage saved(chosen, "PNG");
    QCOMPARE(saved.size(), sent);
    // The picture itself: dark on the left of the screen, light on the right.
    QVERIFY(qGray(saved.pixel(8, sent.height() / 2)) < 40);
    QVERIFY(qGray(saved.pixel(sent.width() - 8, sent.height() / 2)) > 215);
    QCOMPARE(modal.boxes.size(), 1);
    QCOMPARE(modal.boxes[0].title, QStringLiteral("Kaydedildi"));
}

void RemoteSessionDrawerTest::screenshot_cancelled_shows_nothing()
{
    ModalRecorder modal;
    PanelHarness h;
    receive_frame(h, screen_frame(8, 8));
    h.ui().btn_screenshot->click();
    QCOMPARE(modal.file_dialogs, 1);
    QVERIFY(modal.boxes.isEmpty());
    QCOMPARE(QDir(m_home.path()).entryList(QDir::Files).filter(QStringLiteral("R17_")).size(), 0);
}

void RemoteSessionDrawerTest::screenshot_that_cannot_be_written_says_so_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("read-only folder") << "salt_okunur/shot.png";
    QTest::newRow("missing folder") << "yok/klasor/shot.png";
    QTest::newRow("a file in place of the folder") << "dosya/shot.png";
}

void RemoteSessionDrawerTest::screenshot_that_cannot_be_written_says_so()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("salt_okunur")));
    const QString read_only = dir.filePath(QStringLiteral("salt_okunur"));
    QVERIFY(QFile::setPermissions(read_only, QFile::ReadOwner | QFile::ExeOwner));
    QFile plain_file(dir.filePath(QStringLiteral("dosya")));
    QVERIFY(plain_file.open(QIODevice::WriteOnly));
    plain_file.close();
    const QString path = dir.filePath(target);
    if (target.startsWith(QStringLiteral("salt_okunur/"))
        && QFile(path).open(QIODevice::WriteOnly)) {
        QFile::remove(path);
        QFile::setPermissions(read_only, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("This user may write into read-only folders.");
    }

    ModalRecorder modal;
    PanelHarness h;
    receive_frame(h, screen_frame(8, 8));
    modal.file_dialog_handler = [&](QFileDialog *dialog) {
        dialog->setDirectory(dir.path());
        dialog->selectFile(target);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides accept()
    };
    h.ui().btn_screenshot->click();
    QFile::setPermissions(read_only, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!QFileInfo(path).isFile());
    QCOMPARE(modal.boxes.size(), 1);
    QCOMPARE(modal.boxes[0].title, QStringLiteral("Kaydedilemedi"));
    QCOMPARE(modal.boxes[0].text,
        QStringLiteral("Uzak ekran görüntüsü kaydedilemedi:\n") + path
            + QStringLiteral("\nKlasöre yazma izniniz olduğundan emin olun ya da başka bir konum "
                             "seçin."));
}

QTEST_MAIN(RemoteSessionDrawerTest)
#include "remote_session_drawer_test.moc"
