#include <algorithm>

#include <QWidget>

#include "components/ui_components.h"

namespace ui_components {

namespace {

int stretch_of(const QWidget *w, Qt::Orientation o)
{
    // QSplitter::setStretchFactor stores the factor in the pane's size policy.
    const QSizePolicy p = w->sizePolicy();
    return o == Qt::Horizontal ? p.horizontalStretch() : p.verticalStretch();
}

int length_of(const QSize &size, Qt::Orientation o)
{
    return o == Qt::Horizontal ? size.width() : size.height();
}

} // namespace

ResponsiveSplitter::ResponsiveSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
}

void ResponsiveSplitter::reflow()
{
    const Qt::Orientation o = orientation();
    int stretch_sum = 0;
    int fixed_sum = 0;
    int visible = 0;
    for (int i = 0; i < count(); ++i) {
        const QWidget *w = widget(i);
        if (w->isHidden())
            continue;
        ++visible;
        const int s = stretch_of(w, o);
        stretch_sum += s;
        if (s == 0)
            fixed_sum += length_of(w->sizeHint(), o);
    }
    const int handles = handleWidth() * std::max(0, visible - 1);
    const int room = std::max(0, length_of(size(), o) - fixed_sum - handles);
    QList<int> sizes;
    for (int i = 0; i < count(); ++i) {
        const QWidget *w = widget(i);
        const int s = stretch_of(w, o);
        if (w->isHidden())
            sizes.append(0);
        else if (s == 0)
            sizes.append(length_of(w->sizeHint(), o));
        else
            sizes.append(room * s / stretch_sum);
    }
    setSizes(sizes);
}

} // namespace ui_components
