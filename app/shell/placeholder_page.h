// PlaceholderPage - the frame of a page whose subsystem has not landed yet: a card with the
// page's name. The connection centre's placeholder also carries the access widgets that the
// status tick writes.
#pragma once

#include <QWidget>

#include "app/shell/local_access_ui.h"
#include "app/shell/shell_page.h"

class QVBoxLayout;

class PlaceholderPage : public QWidget, public ShellPage
{
    Q_OBJECT
public:
    PlaceholderPage(int index, QWidget *parent);

    QWidget *page_widget() override { return this; }
    /// The access widgets the status tick writes: the connection centre's frame only.
    const LocalAccessUi *local_access() const;

private:
    void _build_access_widgets(QVBoxLayout *column);

    int m_index;
    LocalAccessUi m_access;
};
