// FileTransferUi - the widgets of the file transfer page that its handlers and tests reach,
// built once with the page.
#pragma once

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui_components {
class ContentComboBox;
}

struct FileTransferUi
{
    ui_components::ContentComboBox *cmb_file_session = nullptr;
    QPushButton *btn_refresh_both = nullptr;
    QBoxLayout *file_panes_layout = nullptr;
    QLineEdit *inp_local_path = nullptr;
    QPushButton *btn_loc_up = nullptr;
    QTableWidget *tbl_local_files = nullptr;
    QLabel *local_files_error = nullptr;
    QPushButton *btn_file_upload = nullptr;
    QLineEdit *inp_remote_path = nullptr;
    QPushButton *btn_rem_up = nullptr;
    QTableWidget *tbl_remote_files = nullptr;
    QLabel *remote_files_empty = nullptr;
    QPushButton *btn_file_download = nullptr;
    QPushButton *btn_remote_mkdir = nullptr;
};
