// ui_components - shared widgets: flow layout, content-sized combo box, responsive splitter,
// sidebar navigation icons, the scroll wrapper for pages and drawer tabs, and the kit that
// makes the buttons, labels and cards of the pages.
#pragma once

#include <utility>

#include <QComboBox>
#include <QFlags>
#include <QIcon>
#include <QLayout>
#include <QList>
#include <QMargins>
#include <QMessageBox>
#include <QSplitter>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ui_components {

/// Lays its items out left to right and wraps them into new rows when the width runs out.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int h_spacing = 8, int v_spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int do_layout(const QRect &rect, bool test_only) const;

    QList<QLayoutItem *> m_items;
    int m_h_spacing;
    int m_v_spacing;
};

/// A combo box whose size hint follows its current content rather than its widest item.
class ContentComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ContentComboBox(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

/// A splitter that can share its space out again after a pane was shown or hidden.
class ResponsiveSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit ResponsiveSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);
    /// Gives every visible pane its share of the space by stretch factor.
    void reflow();
};

/// Message boxes whose texts carry device IDs, names and error texts that other machines
/// supply: always plain text, never markup.
class PlainTextBox
{
public:
    /// A modal box with the given buttons; returns the button that closed it.
    static QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon,
        const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton default_button = QMessageBox::NoButton);

    static void critical(QWidget *parent, const QString &title, const QString &text);
    static void warning(QWidget *parent, const QString &title, const QString &text);
    static void information(QWidget *parent, const QString &title, const QString &text);
    /// Yes or No, with No as the default: Enter, Escape and closing all answer No.
    static bool question(QWidget *parent, const QString &title, const QString &text);

    /// The same box, not yet shown, for a caller that does not wait for it.
    static QMessageBox *make(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton default_button);
};

/// The sidebar icon of a page (0..5), highlighted when active.
QIcon navigation_icon(int page_index, bool active);

/// Wraps a page in a scroll area; with fit_width the page follows the available width and
/// only scrolls vertically.
QScrollArea *scroll_content(QWidget *page, bool fit_width = false);

// The widget kit. A widget's text is a plain QString; whatever else is text has a type of its
// own, so that two texts cannot change places in a call and still compile.

/// A text that is not a widget's own text; the tag makes each kind a type of its own.
template <typename Tag> class TaggedText
{
public:
    explicit TaggedText(QString text)
        : m_text(std::move(text))
    {
    }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

/// A widget's tooltip.
using Tooltip = TaggedText<struct TooltipTag>;
/// A widget's own style sheet, which overrides the window's for that widget.
using StyleSheet = TaggedText<struct StyleSheetTag>;

/// The looks the global stylesheet gives a button by its object name ("PrimaryBtn" and so on).
enum class ButtonLook { Plain, Primary, Info, Warn, Danger };

/// How a label treats its text. PlainText is for text that other machines supply (names,
/// addresses, notes): it is shown as it is and never read as markup.
enum LabelFlag { NoLabelFlags = 0x0, WordWrap = 0x1, PlainText = 0x2 };
Q_DECLARE_FLAGS(LabelFlags, LabelFlag)

/// The looks the global stylesheet gives a frame by its object name ("CardFrame", "SubtleBox",
/// "AccentCard").
enum class CardLook { Card, Subtle, Accent };

/// A push button with its text, tooltip and look.
QPushButton *make_button(
    const QString &text, const Tooltip &tooltip, ButtonLook look = ButtonLook::Plain);
/// A check box with its text and tooltip.
QCheckBox *make_check_box(const QString &text, const Tooltip &tooltip);
/// A label in the window's look.
QLabel *make_label(const QString &text, LabelFlags flags = NoLabelFlags);
/// A label with a style sheet of its own.
QLabel *make_label(const QString &text, const StyleSheet &style, LabelFlags flags = NoLabelFlags);
/// A framed card of that look with a vertical layout inside (handed back through `layout`)
/// whose contents margins are `margins`.
QFrame *make_card(CardLook look, const QMargins &margins, QVBoxLayout **layout);

} // namespace ui_components

Q_DECLARE_OPERATORS_FOR_FLAGS(ui_components::LabelFlags)
