// The shared widgets: rows that wrap in order, a scroll wrapper that fits the width, a
// splitter that gives a hidden pane's space back, and the kit's buttons, labels and cards.
#include <memory>
#include <type_traits>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "components/ui_components.h"

using namespace ui_components;

// A tooltip or a style sheet is never a plain text: a call that swaps them with the widget's
// text does not compile.
static_assert(!std::is_convertible_v<QString, Tooltip>);
static_assert(!std::is_convertible_v<QString, StyleSheet>);
static_assert(!std::is_convertible_v<Tooltip, StyleSheet>);
static_assert(!std::is_invocable_v<QPushButton *(*)(const QString &, const Tooltip &, ButtonLook),
              const QString &, const QString &, ButtonLook>);

class UiComponentsTest : public QObject
{
    Q_OBJECT
private slots:
    void flow_layout_wraps_rows_in_order();
    void scroll_content_fits_the_width();
    void splitter_reflow_after_hiding_a_pane();
    void navigation_icons_differ_by_state();
    void content_combo_box_follows_current_item();
    void kit_gives_the_object_names_the_stylesheet_knows();
    void kit_labels_read_peer_text_literally();
};

void UiComponentsTest::flow_layout_wraps_rows_in_order()
{
    QWidget host;
    auto *flow = new FlowLayout(&host, 10, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    QList<QPushButton *> buttons;
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(QString::number(i));
        b->setFixedSize(100, 30);
        flow->addWidget(b);
        buttons << b;
    }
    host.resize(330, 200); // three buttons of 100 with 10 between fit, the fourth wraps
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(buttons[0]->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(buttons[1]->geometry().topLeft(), QPoint(110, 0));
    QCOMPARE(buttons[2]->geometry().topLeft(), QPoint(220, 0));
    QCOMPARE(buttons[3]->geometry().topLeft(), QPoint(0, 36));
    QCOMPARE(buttons[4]->geometry().topLeft(), QPoint(110, 36));
    QCOMPARE(flow->heightForWidth(330), 66);
    QCOMPARE(flow->heightForWidth(1000), 30);

    host.resize(150, 400); // one per row
    QTRY_COMPARE(buttons[4]->geometry().topLeft(), QPoint(0, 4 * 36));

    // Nested without a parent, it still lays out inside a box layout.
    auto *nested = new FlowLayout;
    QCOMPARE(nested->parent(), nullptr);
    delete nested;
}

void UiComponentsTest::scroll_content_fits_the_width()
{
    auto *page = new QWidget;
    auto *wide = new QLabel(QStringLiteral("x"), page);
    wide->setMinimumWidth(900);
    page->setMinimumHeight(1200);
    QScrollArea *fitted = scroll_content(page, true);
    fitted->resize(400, 300);
    fitted->show();
    QVERIFY(QTest::qWaitForWindowExposed(fitted));
    QTRY_COMPARE(page->width(), fitted->viewport()->width());
    QVERIFY(!fitted->horizontalScrollBar()->isVisible());
    QVERIFY(fitted->verticalScrollBar()->maximum() > 0);
    delete fitted;

    auto *page2 = new QWidget;
    page2->setMinimumSize(900, 100);
    QScrollArea *free = scroll_content(page2);
    free->resize(400, 300);
    free->show();
    QVERIFY(QTest::qWaitForWindowExposed(free));
    QTRY_VERIFY(free->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(page2->width(), 900);
    delete free;
}

void UiComponentsTest::splitter_reflow_after_hiding_a_pane()
{
    ResponsiveSplitter splitter(Qt::Horizontal);
    auto *screen = new QWidget;
    auto *drawer = new QWidget;
    drawer->setMinimumWidth(100);
    splitter.addWidget(screen);
    splitter.addWidget(drawer);
    splitter.setStretchFactor(0, 3);
    splitter.setStretchFactor(1, 1);
    splitter.resize(800, 400);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    splitter.reflow();
    QVERIFY(drawer->width() > 0);
    QVERIFY(screen->width() > drawer->width());

    drawer->hide();
    splitter.reflow();
    QTRY_COMPARE(screen->width(), splitter.width());

    drawer->show();
    splitter.reflow();
    QTRY_VERIFY(drawer->width() >= 100);
    // The stretch factors share the space out again: three parts screen, one part drawer.
    QVERIFY(screen->width() >= 2 * drawer->width());
    QVERIFY(screen->width() < splitter.width() - 100);
}

void UiComponentsTest::navigation_icons_differ_by_state()
{
    for (int page = 0; page < 6; ++page) {
        const QImage on = navigation_icon(page, true).pixmap(24, 24).toImage();
        const QImage off = navigation_icon(page, false).pixmap(24, 24).toImage();
        QVERIFY(!on.isNull());
        QVERIFY(on != off);
    }
    QVERIFY(navigation_icon(0, false).pixmap(24, 24).toImage()
        != navigation_icon(1, false).pixmap(24, 24).toImage());
}

void UiComponentsTest::content_combo_box_follows_current_item()
{
    ContentComboBox combo;
    combo.addItem(QStringLiteral("A"), 1);
    combo.addItem(QStringLiteral("Çok uzun bir seçenek metni burada"), 2);
    const int narrow = combo.sizeHint().width();
    combo.setCurrentIndex(1);
    QVERIFY(combo.sizeHint().width() > narrow);
    QCOMPARE(combo.currentData().toInt(), 2);
}

void UiComponentsTest::kit_gives_the_object_names_the_stylesheet_knows()
{
    const struct
    {
        ButtonLook look;
        const char *name;
    } buttons[] = {{ButtonLook::Plain, ""}, {ButtonLook::Primary, "PrimaryBtn"},
        {ButtonLook::Info, "InfoBtn"}, {ButtonLook::Warn, "WarnBtn"},
        {ButtonLook::Danger, "DangerBtn"}};
    for (const auto &b : buttons) {
        const std::unique_ptr<QPushButton> button(make_button(
            QStringLiteral("Gönder"), Tooltip(QStringLiteral("Mesajı gönder")), b.look));
        QCOMPARE(button->text(), QStringLiteral("Gönder"));
        QCOMPARE(button->toolTip(), QStringLiteral("Mesajı gönder"));
        QCOMPARE(button->objectName(), QString::fromLatin1(b.name));
    }

    const struct
    {
        CardLook look;
        const char *name;
    } cards[] = {{CardLook::Card, "CardFrame"}, {CardLook::Subtle, "SubtleBox"},
        {CardLook::Accent, "AccentCard"}};
    for (const auto &c : cards) {
        QVBoxLayout *layout = nullptr;
        const std::unique_ptr<QFrame> card(make_card(c.look, QMargins(14, 10, 14, 12), &layout));
        QCOMPARE(card->objectName(), QString::fromLatin1(c.name));
        QVERIFY(layout);
        QCOMPARE(card->layout(), layout);
        QCOMPARE(layout->contentsMargins(), QMargins(14, 10, 14, 12));
    }

    const std::unique_ptr<QCheckBox> check(
        make_check_box(QStringLiteral("Kontrol"), Tooltip(QStringLiteral("Fare ve klavye"))));
    QCOMPARE(check->text(), QStringLiteral("Kontrol"));
    QCOMPARE(check->toolTip(), QStringLiteral("Fare ve klavye"));
}

void UiComponentsTest::kit_labels_read_peer_text_literally()
{
    const QString markup = QStringLiteral("<b>Muhasebe</b>");
    const struct
    {
        LabelFlags flags;
        Qt::TextFormat format;
        bool wrap;
    } cases[] = {{NoLabelFlags, Qt::AutoText, false}, {WordWrap, Qt::AutoText, true},
        {PlainText, Qt::PlainText, false}, {PlainText | WordWrap, Qt::PlainText, true}};
    for (const auto &c : cases) {
        const std::unique_ptr<QLabel> label(make_label(markup, c.flags));
        QCOMPARE(label->text(), markup);
        QCOMPARE(label->textFormat(), c.format);
        QCOMPARE(label->wordWrap(), c.wrap);
        QVERIFY(label->styleSheet().isEmpty());
    }
    const std::unique_ptr<QLabel> styled(
        make_label(markup, StyleSheet(QStringLiteral("color: #15803D;")), PlainText | WordWrap));
    QCOMPARE(styled->styleSheet(), QStringLiteral("color: #15803D;"));
    QCOMPARE(styled->textFormat(), Qt::PlainText);
    QVERIFY(styled->wordWrap());
}

QTEST_MAIN(UiComponentsTest)
#include "ui_components_test.moc"
