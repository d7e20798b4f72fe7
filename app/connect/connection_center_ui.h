// ConnectionCenterUi - the widgets of the connection centre page, built once with the page and
// kept for its life. The status tick, the directory and tests reach them through the page.
#pragma once

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace ui_components {
class ContentComboBox;
}

struct ConnectionCenterUi
{
    // Frame and identity card
    QHBoxLayout *connection_cards_layout = nullptr;
    QLabel *local_access_badge = nullptr;
    QLabel *local_access_help = nullptr;
    QLineEdit *inp_my_id = nullptr;
    QPushButton *btn_copy_id = nullptr;
    QPushButton *identity_toggle = nullptr;
    QWidget *identity_details = nullptr;
    QLineEdit *identity_fp = nullptr;
    QPushButton *fingerprint_copy = nullptr;
    QLabel *protection = nullptr;

    // Password and name boxes
    QFrame *local_password_box = nullptr;
    QLineEdit *inp_my_session_pwd = nullptr;
    QPushButton *show_password = nullptr;
    QPushButton *btn_regen_pwd = nullptr;
    QLineEdit *inp_my_device_name = nullptr;
    QPushButton *btn_save_my_name = nullptr;
    QPushButton *btn_toggle_unatt_panel = nullptr;
    QWidget *unatt_form_widget = nullptr;
    QLineEdit *inp_unattended_pwd = nullptr;
    QPushButton *btn_toggle_my_unatt = nullptr;
    QPushButton *btn_gen_unatt = nullptr;
    QPushButton *btn_save_unatt = nullptr;

    // Connect card
    QLineEdit *inp_target_id = nullptr;
    QLineEdit *inp_target_pwd = nullptr;
    ui_components::ContentComboBox *cmb_connect_mode = nullptr;
    QPushButton *btn_connect = nullptr;
    QPushButton *btn_add_to_list = nullptr;

    // Quick access and incoming list
    QPushButton *btn_open_all_contacts = nullptr;
    QWidget *quick_devices_container = nullptr;
    QHBoxLayout *quick_devices_layout = nullptr;
    QWidget *incoming_container = nullptr;
    QTableWidget *tbl_incoming = nullptr;
};
