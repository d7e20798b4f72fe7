// The helpers that turn the peer's values into text: file-name safety, number forms,
// truthiness of answers and the code-point cut.
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "app/panel/panel_text.h"

class PanelTextTest : public QObject
{
    Q_OBJECT
private slots:
    void file_name_safe_data();
    void file_name_safe();
    void display_text_data();
    void display_text();
    void json_truthy_data();
    void json_truthy();
};

void PanelTextTest::file_name_safe_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("device id") << "129453341"
                               << "129453341";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("parent folders") << "../../x"
                                    << ".._.._x";
    QTest::newRow("windows separators and drive") << "C:\\Windows\\x"
                                                  << "C__Windows_x";
    QTest::newRow("control and non-ascii") << QString::fromUtf8("a\nb\x01ç") << "a_b__";
    QTest::newRow("host and port") << "10.0.0.5:5900"
                                   << "10.0.0.5_5900";
}

void PanelTextTest::file_name_safe()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(panel_text::file_name_safe(in), out);
}

void PanelTextTest::display_text_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QJsonValue("<b>x</b>") << "<b>x</b>";
    QTest::newRow("whole number") << QJsonValue(16.0) << "16";
    QTest::newRow("fraction") << QJsonValue(12.5) << "12.5";
    QTest::newRow("negative") << QJsonValue(-3) << "-3";
    QTest::newRow("bool") << QJsonValue(true) << "true";
    QTest::newRow("list") << QJsonValue(QJsonArray{1, "a"}) << "[1,\"a\"]";
    QTest::newRow("null falls back") << QJsonValue(QJsonValue::Null) << "yok";
    QTest::newRow("missing falls back") << QJsonValue(QJsonValue::Undefined) << "yok";
}

void PanelTextTest::display_text()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    QCOMPARE(panel_text::display_text(value, QStringLiteral("yok")), text);
}

void PanelTextTest::json_truthy_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("truthy");
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("false") << QJsonValue(false) << false;
    QTest::newRow("1") << QJsonValue(1) << true;
    QTest::newRow("0") << QJsonValue(0) << false;
    QTest::newRow("text") << QJsonValue("evet") << true;
    QTest::newRow("empty text") << QJsonValue("") << false;
    QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
}

void PanelTextTest::json_truthy()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, truthy);
    QCOMPARE(panel_text::json_truthy(value), truthy);
}

QTEST_MAIN(PanelTextTest)
#include "panel_text_test.moc"
