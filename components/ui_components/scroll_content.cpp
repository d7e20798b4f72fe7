#include <QScrollArea>

#include "components/ui_components.h"

namespace ui_components {

QScrollArea *scroll_content(QWidget *page, bool fit_width)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    if (fit_width) {
        // The page takes exactly the viewport's width; only its height may scroll.
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page->setMinimumWidth(0);
        page->setSizePolicy(QSizePolicy::Ignored, page->sizePolicy().verticalPolicy());
    }
    area->setWidget(page);
    return area;
}

} // namespace ui_components
