#include "app/startup/global_light_stylesheet.h"

// The rules are applied in this order; later rules win over earlier ones of equal weight.
const char GLOBAL_LIGHT_STYLESHEET[] = R"QSS(
QMainWindow, QDialog {
    background-color: #F4F7FB;
    color: #0F172A;
    font-family: 'Roboto', 'Segoe UI', 'Noto Sans', sans-serif;
    font-weight: 600;
}
QWidget {
    color: #0F172A;
    font-family: 'Roboto', 'Segoe UI', 'Noto Sans', sans-serif;
    font-weight: 600;
    font-size: 13px;
    font-style: normal;
}
QFrame#SidebarFrame {
    background-color: #FFFFFF;
    border-right: 1px solid #E2E8F0;
}
QFrame#WorkspaceHeader {
    background: #FFFFFF;
    border-bottom: 1px solid #E2E8F0;
}
QLabel#PageTitle {
    font-size: 25px;
    font-weight: 700;
    color: #0F172A;
}
QLabel#PageCaption {
    font-size: 13px;
    color: #475569;
}
QLabel#Eyebrow {
    font-size: 11px;
    color: #64748B;
    font-weight: 700;
}
QLabel#StatusBadge {
    background: #F8FAFC;
    color: #475569;
    border: 1px solid #E2E8F0;
    border-radius: 8px;
    padding: 8px 12px;
}
QPushButton#NavBtn {
    background-color: transparent;
    color: #334155;
    border: 1px solid transparent;
    border-radius: 8px;
    padding: 0 16px;
    text-align: left;
    font-size: 13px;
    font-weight: 700;
}
QPushButton#NavBtn:hover {
    background-color: #F1F5F9;
    color: #0F172A;
}
QPushButton#NavBtn:checked {
    background-color: #ECFDF5;
    color: #15803D;
    border: 1px solid #D1FAE5;
}
QFrame#SidebarStatusCard {
    background-color: #F8FAFC;
    border: 1px solid #E2E8F0;
    border-radius: 10px;
}
QFrame#CardFrame {
    background-color: #FFFFFF;
    border: 1px solid #E2E8F0;
    border-radius: 16px;
}
QFrame#SubtleBox {
    background-color: #F8FAFC;
    border: 1px solid #E2E8F0;
    border-radius: 10px;
}
QFrame#HeaderBanner {
    background-color: #FFFFFF;
    border: 1px solid #CBD5E1;
    border-radius: 10px;
}
QFrame#AccentCard {
    background-color: #ECFDF5;
    border: 1px solid #86EFAC;
    border-radius: 10px;
}
QTabWidget::pane {
    background-color: #F4F7FB;
    border: 1px solid #CBD5E1;
    border-radius: 8px;
    top: -1px;
}
QTabBar::tab {
    background-color: #FFFFFF;
    color: #334155;
    border: 1px solid #CBD5E1;
    border-bottom: none;
    border-top-left-radius: 8px;
    border-top-right-radius: 8px;
    padding: 8px 14px;
    min-height: 28px;
    margin-right: 4px;
    font-weight: 700;
    font-size: 12.5px;
}
QTabBar::tab:selected {
    background-color: #15803D;
    color: #FFFFFF;
    border-color: #15803D;
}
QTabBar::tab:hover:!selected {
    background-color: #ECFDF5;
    color: #15803D;
}
QLineEdit, QComboBox, QTextEdit {
    background-color: #FFFFFF;
    color: #0F172A;
    border: 1px solid #CBD5E1;
    border-radius: 8px;
    padding: 5px 12px;
    font-weight: 600;
}
QLineEdit, QComboBox {
    min-height: 34px;
}
QLineEdit:focus, QComboBox:focus, QTextEdit:focus {
    border: 1px solid #15803D;
    background-color: #FBFEFC;
}
QLineEdit:read-only {
    background-color: #F8FAFC;
}
QComboBox QAbstractItemView::item {
    padding: 0 12px;
}
QMenu {
    background-color: #FFFFFF;
    border: 1px solid #CBD5E1;
    padding: 4px;
}
QMenu::item {
    min-height: 20px;
    padding: 12px 16px;
}
QMenu::item:selected {
    background-color: #ECFDF5;
    color: #15803D;
}
QPushButton:disabled {
    background: #F1F5F9;
    color: #94A3B8;
    border-color: #E2E8F0;
}
QPushButton#PrimaryBtn:disabled {
    background: #E2E8F0;
    color: #64748B;
    border-color: #E2E8F0;
}
QScrollArea, QStackedWidget {
    background: #F4F7FB;
    border: none;
}
QScrollBar:vertical {
    background: transparent;
    width: 8px;
    margin: 4px 1px;
}
QScrollBar::handle:vertical {
    background: #CBD5E1;
    min-height: 32px;
    border-radius: 3px;
}
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    height: 0px;
}
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {
    background: transparent;
}
QToolTip {
    background: #FFFFFF;
    color: #0F172A;
    border: 1px solid #CBD5E1;
    padding: 8px;
}
QPushButton {
    background-color: #FFFFFF;
    color: #0F172A;
    border: 1px solid #CBD5E1;
    border-radius: 8px;
    padding: 0 16px;
    min-height: 44px;
    font-weight: 700;
}
QCheckBox {
    min-height: 44px;
    spacing: 10px;
}
QPushButton:hover {
    background-color: #F1F5F9;
    border-color: #94A3B8;
}
QPushButton#PrimaryBtn {
    background-color: #15803D;
    color: #FFFFFF;
    border: 1px solid #15803D;
}
QPushButton#PrimaryBtn:hover {
    background-color: #166534;
}
QPushButton#InfoBtn {
    background-color: #0284C7;
    color: #FFFFFF;
    border: 1px solid #0284C7;
}
QPushButton#InfoBtn:hover {
    background-color: #0369A1;
}
QPushButton#InfoBtn:disabled, QPushButton#DangerBtn:disabled, QPushButton#WarnBtn:disabled {
    background: #E2E8F0;
    color: #64748B;
    border-color: #E2E8F0;
}
QPushButton#WarnBtn {
    background-color: #D97706;
    color: #FFFFFF;
    border: 1px solid #D97706;
}
QPushButton#DangerBtn {
    background-color: #DC2626;
    color: #FFFFFF;
    border: 1px solid #DC2626;
}
QPushButton#DangerBtn:hover {
    background-color: #B91C1C;
}
QTableWidget, QTreeWidget {
    background-color: #FFFFFF;
    alternate-background-color: #F8FAFC;
    color: #0F172A;
    border: 1px solid #E2E8F0;
    border-radius: 8px;
    gridline-color: #E2E8F0;
    font-weight: 600;
}
QHeaderView::section {
    background-color: #F1F5F9;
    color: #0F172A;
    border: none;
    border-bottom: 1px solid #E2E8F0;
    border-right: 1px solid #E2E8F0;
    padding: 8px 10px;
    font-weight: 700;
}
QStatusBar {
    background-color: #FFFFFF;
    color: #0F172A;
    border-top: 1px solid #CBD5E1;
    font-weight: 700;
}
)QSS";
