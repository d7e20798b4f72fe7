// ui_components - shared widgets: flow layout, content-sized combo box, responsive splitter,
// sidebar navigation icons and the scroll wrapper for pages and drawer tabs.
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QLayout>
#include <QList>
#include <QMessageBox>
#include <QSplitter>

class QScrollArea;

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

} // namespace ui_components
