#include "app/shell/responsive_rows.h"

#include <algorithm>

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

int ResponsiveRows::required_width(const QBoxLayout *row)
{
    const QMargins m = row->contentsMargins();
    int width = m.left() + m.right();
    const int n = row->count();
    for (int i = 0; i < n; ++i)
        width += row->itemAt(i)->minimumSize().width();
    return width + row->spacing() * std::max(0, n - 1);
}

void ResponsiveRows::apply(QScrollArea *area, const QVector<QBoxLayout *> &rows)
{
    if (!area || rows.isEmpty())
        return;
    // The scroll bar's width counts whether or not it shows, so rows do not flip back and
    // forth as the bar comes and goes.
    const int usable =
        area->maximumViewportSize().width() - area->verticalScrollBar()->sizeHint().width();
    QWidget *content = area->widget();
    // A page just shown may have had its layout invalidated since (a label that wraps anew,
    // a row refilled), which leaves the rows without a geometry until the next layout pass.
    // Laying it out now costs nothing when nothing changed, and the rows are judged on their
    // real widths.
    if (content && content->layout())
        content->layout()->activate();
    for (QBoxLayout *row : rows) {
        if (!row)
            continue;
        const int surrounding = (content ? content->width() : 0) - row->geometry().width();
        const int available = usable - surrounding;
        const QBoxLayout::Direction target =
            available < required_width(row) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (row->direction() != target)
            row->setDirection(target);
    }
}
