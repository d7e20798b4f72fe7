// SecurityAuditUi - the widgets of the security and logs page, built once with the page.
#pragma once

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace ui_components {
class ContentComboBox;
}

struct SecurityAuditUi
{
    ui_components::ContentComboBox *cmb_host_allowed_mode = nullptr;
    QCheckBox *chk_require_approval = nullptr;
    QCheckBox *chk_allow_remote_shell = nullptr;
    QCheckBox *chk_allow_unattended_setup = nullptr;
    QLabel *transfer_root = nullptr;
    QPushButton *btn_ref_audit = nullptr;
    QTextEdit *txt_audit_log = nullptr;
};
