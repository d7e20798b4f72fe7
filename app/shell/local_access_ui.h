// LocalAccessUi - the widgets of the connection centre that the status tick writes: how this
// machine is reached, and who is connected to it.
#pragma once

class QLabel;
class QTableWidget;
class QWidget;

struct LocalAccessUi
{
    QLabel *local_access_badge = nullptr;
    QLabel *local_access_help = nullptr;
    QWidget *local_password_box = nullptr;
    /// May be null: the tick then only fills the table.
    QWidget *incoming_container = nullptr;
    QTableWidget *tbl_incoming = nullptr;
};
