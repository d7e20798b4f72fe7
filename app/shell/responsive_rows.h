// ResponsiveRows - turns a page's card rows into columns when the page's scroll area is too
// narrow for them side by side, and back once there is room.
#pragma once

#include <QVector>

class QBoxLayout;
class QScrollArea;

class ResponsiveRows
{
public:
    /// Judges each row on its own against the width the area offers now. Sets a row's
    /// direction only when it changes, so a resize that crosses no threshold costs nothing.
    static void apply(QScrollArea *area, const QVector<QBoxLayout *> &rows);
    /// Margins, the items' minimum widths and the spacing between them.
    static int required_width(const QBoxLayout *row);
};
