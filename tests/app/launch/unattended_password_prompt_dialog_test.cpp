// The password prompt before a connection: what it shows, what it accepts and what it returns.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/launch/unattended_password_prompt_dialog.h"
#include "components/ui_components.h"

class UnattendedPasswordPromptDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void shows_the_machine_as_plain_text_data();
    void shows_the_machine_as_plain_text();
    void password_rules_data();
    void password_rules();
    void echo_toggle_and_mode();

private:
    static QList<QLabel *> card_labels(const UnattendedPasswordPromptDialog &d)
    {
        QList<QLabel *> out;
        for (QLabel *l : d.findChildren<QLabel *>()) {
            if (l->wordWrap())
                out << l;
        }
        return out;
    }
};

void UnattendedPasswordPromptDialogTest::shows_the_machine_as_plain_text_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("first_line");
    QTest::newRow("all") << "Muhasebe PC"
                         << "129453341"
                         << "10.0.0.5:47100"
                         << "▸ Bağlanılacak Makine: Muhasebe PC"
                         << "Cihaz ID: 129 453 341   |   Adres: 10.0.0.5:47100";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "▸ Bağlanılacak Makine: "
                           << "Cihaz ID: -   |   Adres: ";
    QTest::newRow("markup") << "<b>kötü</b>"
                            << "129453341"
                            << ""
                            << "▸ Bağlanılacak Makine: <b>kötü</b>"
                            << "Cihaz ID: 129 453 341   |   Adres: ";
}

void UnattendedPasswordPromptDialogTest::shows_the_machine_as_plain_text()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, endpoint);
    QFETCH(QString, heading);
    QFETCH(QString, first_line);
    UnattendedPasswordPromptDialog d(name, id, endpoint);
    QCOMPARE(
        d.windowTitle(), QStringLiteral("◆ Gözetimsiz Erişim Parolası Sor — Şifreli Bağlantı"));
    const QList<QLabel *> labels = card_labels(d);
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels[0]->text(), heading);
    QCOMPARE(labels[0]->textFormat(), Qt::PlainText);
    QCOMPARE(labels[1]->text().section(QLatin1Char('\n'), 0, 0), first_line);
    QCOMPARE(labels[1]->textFormat(), Qt::PlainText);
    QCOMPARE(d.inp_machine_name->text(), name);
    QCOMPARE(d.inp_password->echoMode(), QLineEdit::Password);
}

void UnattendedPasswordPromptDialogTest::password_rules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("by_return");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("returned");
    QTest::newRow("blank") << "   " << false << false << "";
    QTest::newRow("empty by return") << "" << true << false << "";
    QTest::newRow("one char") << "x" << false << true << "x";
    QTest::newRow("trimmed") << "  gizli parola  " << true << true << "gizli parola";
}

void UnattendedPasswordPromptDialogTest::password_rules()
{
    QFETCH(QString, typed);
    QFETCH(bool, by_return);
    QFETCH(bool, accepted);
    QFETCH(QString, returned);
    UnattendedPasswordPromptDialog d(QStringLiteral("  Ofis  "), QString(), QString());
    d.show();
    QString warning;
    QTimer::singleShot(0, [&] {
        d.inp_password->setText(typed);
        if (by_return) {
            QTest::keyClick(d.inp_password, Qt::Key_Return);
        } else {
            for (QPushButton *b : d.findChildren<QPushButton *>()) {
                if (b->objectName() == QLatin1String("PrimaryBtn"))
                    b->click();
            }
        }
    });
    // A warning box, when it comes, is read and closed; the prompt must still be open then.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            warning = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
            QTimer::singleShot(0, &d, &QDialog::reject);
        }
    });
    closer.start(20);
    const int result = d.exec();
    QCOMPARE(result == QDialog::Accepted, accepted);
    if (!accepted)
        QCOMPARE(warning,
            QStringLiteral("Parola Gerekli|Lütfen karşı makinede oluşturduğunuz Gözetimsiz Erişim "
                           "Parolasını girin!"));
    // Return belongs to the password field alone: no auto-default button is pressed with it.
    QCOMPARE(d.inp_password->echoMode(), QLineEdit::Password);
    QCOMPARE(d.btn_toggle_echo->text(), QStringLiteral("Göster"));
    const auto [password, name, mode] = d.get_values();
    if (accepted)
        QCOMPARE(password, returned);
    QCOMPARE(name, QStringLiteral("Ofis"));
    QCOMPARE(mode, QStringLiteral("full"));
}

void UnattendedPasswordPromptDialogTest::echo_toggle_and_mode()
{
    UnattendedPasswordPromptDialog d(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("b"));
    d.btn_toggle_echo->click();
    QCOMPARE(d.inp_password->echoMode(), QLineEdit::Normal);
    QCOMPARE(d.btn_toggle_echo->text(), QStringLiteral("Gizle"));
    d.btn_toggle_echo->click();
    QCOMPARE(d.inp_password->echoMode(), QLineEdit::Password);
    QCOMPARE(d.btn_toggle_echo->text(), QStringLiteral("Göster"));

    QCOMPARE(d.cmb_mode->count(), 3);
    QCOMPARE(d.cmb_mode->findData(QStringLiteral("bogus")), -1); // a preset not held leaves "full"
    d.cmb_mode->setCurrentIndex(d.cmb_mode->findData(QStringLiteral("view")));
    QCOMPARE(std::get<2>(d.get_values()), QStringLiteral("view"));
    d.cmb_mode->setCurrentIndex(-1);
    QCOMPARE(std::get<2>(d.get_values()), QStringLiteral("full"));
}

QTEST_MAIN(UnattendedPasswordPromptDialogTest)
#include "unattended_password_prompt_dialog_test.moc"
