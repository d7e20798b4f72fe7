// The application-wide look that start-up adds to the stylesheet: hints in empty inputs that
// do not read as typed text, Qt's own buttons in Turkish, and a face for symbols the text
// faces lack. Fontconfig sees only the DejaVu and Roboto faces here, so a glyph found for a
// symbol comes from the fallback the application registers.
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include "app/foundation/global_light_stylesheet.h"
#include "app/startup/font_registrar.h"
#include "app/startup/placeholder_tint.h"
#include "app/startup/qt_translation.h"

namespace {

// The darkest grey level of the widget's opaque pixels, 0 (black) to 255 (white).
int darkest_grey(QWidget *widget)
{
    const QImage picture = widget->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) == 255)
                darkest = std::min(darkest, qGray(pixel));
        }
    }
    return darkest;
}

QString without_mnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The faces that the text, laid out in the font, is drawn from, counting only runs whose
// glyphs are all real ones (index 0 is the box).
QStringList faces_with_glyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    // Sorted: the runs come in no particular order.
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QVector<quint32> glyphs = run.glyphIndexes();
        // A face with substitutes is named with them, after a comma.
        if (!glyphs.contains(0))
            faces << run.rawFont().familyName().section(QLatin1Char(','), 0, 0);
    }
    faces.sort();
    return faces;
}

} // namespace

class ApplicationLookTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hints_are_lighter_than_typed_text_data();
    void hints_are_lighter_than_typed_text();
    void qt_buttons_are_turkish_data();
    void qt_buttons_are_turkish();
    void symbols_fall_back_to_a_face_that_has_them();
};

void ApplicationLookTest::initTestCase()
{
    PlaceholderTint::install(qApp);
}

void ApplicationLookTest::hints_are_lighter_than_typed_text_data()
{
    QTest::addColumn<bool>("text_edit");
    QTest::newRow("line edit") << false;
    QTest::newRow("text edit") << true;
}

void ApplicationLookTest::hints_are_lighter_than_typed_text()
{
    QFETCH(bool, text_edit);
    QMainWindow window;
    window.setStyleSheet(GLOBAL_LIGHT_STYLESHEET());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QWidget *hinted = nullptr;
    QWidget *typed = nullptr;
    for (QWidget **input : {&hinted, &typed}) {
        if (text_edit) {
            auto *edit = new QTextEdit;
            edit->setPlaceholderText(QStringLiteral("Cihaz ID veya IP:port"));
            if (input == &typed)
                edit->setPlainText(QStringLiteral("129 453 341"));
            *input = edit;
        } else {
            auto *edit = new QLineEdit;
            edit->setPlaceholderText(QStringLiteral("Cihaz ID veya IP:port"));
            if (input == &typed)
                edit->setText(QStringLiteral("129 453 341"));
            *input = edit;
        }
        column->addWidget(*input);
    }
    window.setCentralWidget(content);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No text cursor in the pictures: it is drawn in the text colour.
    hinted->clearFocus();
    typed->clearFocus();

    // Polished again, as a stylesheet change does, the hint is tinted again.
    for (int round = 0; round < 2; ++round) {
        const QPalette palette = hinted->palette();
        QCOMPARE(palette.color(QPalette::Text), QColor(0x0F, 0x17, 0x2A));
        QVERIFY(palette.color(QPalette::PlaceholderText) != palette.color(QPalette::Text));
        QCOMPARE(typed->palette().color(QPalette::Text), QColor(0x0F, 0x17, 0x2A));
        const int hint_grey = darkest_grey(hinted);
        const int typed_grey = darkest_grey(typed);
        QVERIFY2(typed_grey < 60, qPrintable(QString::number(typed_grey)));
        QVERIFY2(hint_grey > typed_grey + 60,
            qPrintable(QStringLiteral("hint %1, typed %2").arg(hint_grey).arg(typed_grey)));
        window.setStyleSheet(window.styleSheet() + QLatin1Char('\n'));
    }
}

void ApplicationLookTest::qt_buttons_are_turkish_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << "Evet";
    QTest::newRow("No") << int(QMessageBox::No) << "Hayır";
    QTest::newRow("OK") << int(QMessageBox::Ok) << "Tamam";
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "İptal";
}

void ApplicationLookTest::qt_buttons_are_turkish()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    static const bool installed = QtTranslation::install(*qApp);
    QVERIFY2(installed, "Qt's Turkish catalogue (qttranslations5-l10n) is not installed");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Soru"), QStringLiteral("?"),
        QMessageBox::StandardButtons(button));
    QCOMPARE(without_mnemonic(box.button(QMessageBox::StandardButton(button))->text()), text);
    QInputDialog prompt;
    prompt.setLabelText(QStringLiteral("Klasör adı:"));
    prompt.show();
    const QList<QPushButton *> buttons = prompt.findChildren<QPushButton *>();
    QStringList texts;
    for (const QPushButton *b : buttons)
        texts << without_mnemonic(b->text());
    QVERIFY2(texts.contains(QStringLiteral("Tamam")) && texts.contains(QStringLiteral("İptal")),
        qPrintable(texts.join(QLatin1Char(','))));
}

void ApplicationLookTest::symbols_fall_back_to_a_face_that_has_them()
{
    const QString status = QStringLiteral("⏳ Bağlanılıyor");
    // Made anew after the registration: a font keeps the faces it was first drawn with.
    const auto faces = [](const QString &text, const char *family) {
        return faces_with_glyphs(text, QFont(QString::fromLatin1(family), 10, QFont::Bold));
    };
    if (faces(QStringLiteral("⏳"), "Roboto").size() == 1)
        QSKIP("A face fontconfig knows draws the symbol already.");
    const QString missing_face = QFontInfo(QFont(QStringLiteral("Roboto Mono"))).family();

    const QString family = FontRegistrar::register_symbol_fallback({});
    QVERIFY2(!family.isEmpty(), "fonts-symbola is not installed");
    QVERIFY(QRawFont(QString::fromLatin1(FontRegistrar::SYSTEM_SYMBOL_FONT), 12)
                .supportsCharacter(0x23F3));
    // The symbol from the fallback, the rest of the line in the text face; also for a face
    // that is not installed here ("Roboto Mono"), whose stand-in keeps drawing the letters.
    QCOMPARE(faces(QStringLiteral("⏳"), "Roboto"), QStringList{family});
    QCOMPARE(faces(status, "Roboto"), (QStringList{QStringLiteral("Roboto"), family}));
    QStringList mono{family, missing_face};
    mono.sort();
    QCOMPARE(faces(status, "Roboto Mono"), mono);
}

int main(int argc, char **argv)
{
    QTemporaryDir fonts;
    QFile config(fonts.filePath(QStringLiteral("fonts.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                "  <dir>/usr/share/fonts/truetype/roboto</dir>\n"
                                "  <cachedir>%1</cachedir>\n</fontconfig>\n")
                     .arg(fonts.filePath(QStringLiteral("cache")))
                     .toUtf8());
    config.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    ApplicationLookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_look_test.moc"
