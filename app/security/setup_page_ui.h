// SetupPageUi - the widgets of the setup and access page, built once with the page.
#pragma once

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

struct SetupPageUi
{
    QHBoxLayout *setup_cards_layout = nullptr;
    QLineEdit *inp_pkg_org = nullptr;
    QLineEdit *inp_pkg_pwd = nullptr;
    /// Hidden and in no layout: they carry the relay address and listen port to the builder.
    QLineEdit *inp_pkg_relay = nullptr;
    QLineEdit *inp_pkg_port = nullptr;
    QCheckBox *chk_pkg_lock_key = nullptr;
    QPushButton *btn_build_pkg = nullptr;
    QTextEdit *txt_pkg_result = nullptr;
    QLabel *lbl_autostart_status = nullptr;
    QPushButton *btn_inst_srv = nullptr;
    QPushButton *btn_uninst_srv = nullptr;
    /// The local web console's card: built, hidden and never placed.
    QFrame *web_box = nullptr;
    QLabel *lbl_web_status = nullptr;
    QCheckBox *chk_enable_web_gateway = nullptr;
    QPushButton *btn_open_web = nullptr;
};
