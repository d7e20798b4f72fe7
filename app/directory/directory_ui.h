// DirectoryUi - the widgets of the directory page, built once with it; the page's actions and
// tests reach them through the page.
#pragma once

class QLabel;
class QPushButton;
class QTreeWidget;

struct DirectoryUi
{
    QLabel *lbl_list_title = nullptr;
    QPushButton *btn_scan_lan = nullptr;
    QPushButton *btn_export = nullptr;
    QPushButton *btn_add_dev = nullptr;
    QPushButton *btn_rename_dev = nullptr;
    QPushButton *btn_connect_sel = nullptr;
    QPushButton *btn_del_sel = nullptr;
    QTreeWidget *tree_contacts = nullptr;
};
