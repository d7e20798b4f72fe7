// size_table_columns - the one column behaviour of the application's list tables: columns as
// wide as their content, texts never cut, sideways scrolling by pixels.
#pragma once

#include <QAbstractItemView>
#include <QHeaderView>

inline void size_table_columns(QAbstractItemView *view, QHeaderView *header)
{
    view->setTextElideMode(Qt::ElideNone);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
}
