#include "app/foundation/global_light_stylesheet.h"

#include "app/foundation/palette.h"

namespace {

// The rules are applied in this order; later rules win over earlier ones of equal weight.
// Colours are named from the palette.
const char SHEET[] = R"QSS(
QMainWindow, QDialog {
    background-color: $window;
    color: $text;
    font-family: 'Roboto', 'Segoe UI', 'Noto Sans', sans-serif;
    font-weight: 600;
}
QWidget {
    color: $text;
    font-family: 'Roboto', 'Segoe UI', 'Noto Sans', sans-serif;
    font-weight: 600;
    font-size: 13px;
    font-style: normal;
}
QFrame#SidebarFrame {
    background-color: $surface;
    border-right: 1px solid $line;
}
QFrame#WorkspaceHeader {
    background: $surface;
    border-bottom: 1px solid $line;
}
QLabel#PageTitle {
    font-size: 25px;
    font-weight: 700;
    color: $text;
}
QLabel#PageCaption {
    font-size: 13px;
    color: $text_secondary;
}
QLabel#Eyebrow {
    font-size: 11px;
    color: $text_muted;
    font-weight: 700;
}
QLabel#StatusBadge {
    background: $surface_subtle;
    color: $text_secondary;
    border: 1px solid $line;
    border-radius: 8px;
    padding: 8px 12px;
}
QPushButton#NavBtn {
    background-color: transparent;
    color: $text_strong;
    border: 1px solid transparent;
    border-radius: 8px;
    padding: 0 16px;
    text-align: left;
    font-size: 13px;
    font-weight: 700;
}
QPushButton#NavBtn:hover {
    background-color: $surface_hover;
    color: $text;
}
QPushButton#NavBtn:checked {
    background-color: $accent_soft;
    color: $accent;
    border: 1px solid $accent_tint;
}
QFrame#SidebarStatusCard {
    background-color: $surface_subtle;
    border: 1px solid $line;
    border-radius: 10px;
}
QFrame#CardFrame {
    background-color: $surface;
    border: 1px solid $line;
    border-radius: 16px;
}
QFrame#SubtleBox {
    background-color: $surface_subtle;
    border: 1px solid $line;
    border-radius: 10px;
}
QFrame#HeaderBanner {
    background-color: $surface;
    border: 1px solid $line_strong;
    border-radius: 10px;
}
QFrame#AccentCard {
    background-color: $accent_soft;
    border: 1px solid $accent_line;
    border-radius: 10px;
}
QTabWidget::pane {
    background-color: $window;
    border: 1px solid $line_strong;
    border-radius: 8px;
    top: -1px;
}
QTabBar::tab {
    background-color: $surface;
    color: $text_strong;
    border: 1px solid $line_strong;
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
    background-color: $accent;
    color: $surface;
    border-color: $accent;
}
QTabBar::tab:hover:!selected {
    background-color: $accent_soft;
    color: $accent;
}
QLineEdit, QComboBox, QTextEdit {
    background-color: $surface;
    color: $text;
    border: 1px solid $line_strong;
    border-radius: 8px;
    padding: 5px 12px;
    font-weight: 600;
}
QLineEdit, QComboBox {
    min-height: 34px;
}
QLineEdit:focus, QComboBox:focus, QTextEdit:focus {
    border: 1px solid $accent;
    background-color: $focus_fill;
}
QLineEdit:read-only {
    background-color: $surface_subtle;
}
QComboBox QAbstractItemView::item {
    padding: 0 12px;
}
QMenu {
    background-color: $surface;
    border: 1px solid $line_strong;
    padding: 4px;
}
QMenu::item {
    min-height: 20px;
    padding: 12px 16px;
}
QMenu::item:selected {
    background-color: $accent_soft;
    color: $accent;
}
QPushButton:disabled {
    background: $surface_hover;
    color: $text_faint;
    border-color: $line;
}
QPushButton#PrimaryBtn:disabled {
    background: $line;
    color: $text_muted;
    border-color: $line;
}
QScrollArea, QStackedWidget {
    background: $window;
    border: none;
}
QScrollBar:vertical {
    background: transparent;
    width: 8px;
    margin: 4px 1px;
}
QScrollBar::handle:vertical {
    background: $line_strong;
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
    background: $surface;
    color: $text;
    border: 1px solid $line_strong;
    padding: 8px;
}
QPushButton {
    background-color: $surface;
    color: $text;
    border: 1px solid $line_strong;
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
    background-color: $surface_hover;
    border-color: $text_faint;
}
QPushButton#PrimaryBtn {
    background-color: $accent;
    color: $surface;
    border: 1px solid $accent;
}
QPushButton#PrimaryBtn:hover {
    background-color: $accent_dark;
}
QPushButton#InfoBtn {
    background-color: $info;
    color: $surface;
    border: 1px solid $info;
}
QPushButton#InfoBtn:hover {
    background-color: $info_dark;
}
QPushButton#InfoBtn:disabled, QPushButton#DangerBtn:disabled, QPushButton#WarnBtn:disabled {
    background: $line;
    color: $text_muted;
    border-color: $line;
}
QPushButton#WarnBtn {
    background-color: $warn;
    color: $surface;
    border: 1px solid $warn;
}
QPushButton#DangerBtn {
    background-color: $danger;
    color: $surface;
    border: 1px solid $danger;
}
QPushButton#DangerBtn:hover {
    background-color: $danger_dark;
}
QTableWidget, QTreeWidget {
    background-color: $surface;
    alternate-background-color: $surface_subtle;
    color: $text;
    border: 1px solid $line;
    border-radius: 8px;
    gridline-color: $line;
    font-weight: 600;
}
QHeaderView::section {
    background-color: $surface_hover;
    color: $text;
    border: none;
    border-bottom: 1px solid $line;
    border-right: 1px solid $line;
    padding: 8px 10px;
    font-weight: 700;
}
QStatusBar {
    background-color: $surface;
    color: $text;
    border-top: 1px solid $line_strong;
    font-weight: 700;
}
)QSS";

} // namespace

const QString &GLOBAL_LIGHT_STYLESHEET()
{
    static const QString sheet = palette::qss(SHEET);
    return sheet;
}
