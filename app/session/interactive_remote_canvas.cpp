#include "app/session/interactive_remote_canvas.h"

#include <algorithm>

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/session/session_messages.h"
#include "components/os_bridge.h"

namespace msg = session_messages;

namespace {

constexpr double MOVE_INTERVAL_SECS = 0.035;

// The keys the host knows by name; everything else goes as the text it typed, or not at all.
const QHash<int, QString> &key_map()
{
    static const QHash<int, QString> map = [] {
        QHash<int, QString> m{{Qt::Key_Return, QStringLiteral("Return")},
            {Qt::Key_Enter, QStringLiteral("Return")},
            {Qt::Key_Backspace, QStringLiteral("BackSpace")}, {Qt::Key_Tab, QStringLiteral("Tab")},
            {Qt::Key_Escape, QStringLiteral("Escape")}, {Qt::Key_Delete, QStringLiteral("Delete")},
            {Qt::Key_Home, QStringLiteral("Home")}, {Qt::Key_End, QStringLiteral("End")},
            {Qt::Key_Left, QStringLiteral("Left")}, {Qt::Key_Up, QStringLiteral("Up")},
            {Qt::Key_Right, QStringLiteral("Right")}, {Qt::Key_Down, QStringLiteral("Down")},
            {Qt::Key_PageUp, QStringLiteral("PageUp")},
            {Qt::Key_PageDown, QStringLiteral("PageDown")}};
        for (int n = 1; n <= 12; ++n)
            m.insert(Qt::Key_F1 + n - 1, QStringLiteral("F%1").arg(n));
        return m;
    }();
    return map;
}

// Control, format, surrogate, private-use, unassigned and separator characters would reach the
// remote desktop as garbage or as invisible input; the plain space is the one separator typed.
bool is_printable(const QString &text)
{
    const QVector<uint> points = text.toUcs4();
    return std::all_of(points.begin(), points.end(), [](uint cp) {
        return os_bridge::is_printable(char32_t(cp));
    });
}

} // namespace

const QSize InteractiveRemoteCanvas::_FIT_MINIMUM_SIZE(160, 100);

InteractiveRemoteCanvas::InteractiveRemoteCanvas(QWidget *parent)
    : QWidget(parent)
    , m_clock(steady_seconds)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(_FIT_MINIMUM_SIZE);
}

void InteractiveRemoteCanvas::update_frame(const QImage &qimg, int orig_w, int orig_h)
{
    m_current_image = qimg;
    m_remote_width = std::max(1, orig_w);
    m_remote_height = std::max(1, orig_h);
    setMinimumSize(_FIT_MINIMUM_SIZE);
    update();
}

QSize InteractiveRemoteCanvas::sizeHint() const
{
    return {360, 220};
}

std::optional<QImage> InteractiveRemoteCanvas::current_qimage() const
{
    return m_current_image;
}

void InteractiveRemoteCanvas::set_move_clock(SecondsClock clock)
{
    m_clock = std::move(clock);
}

void InteractiveRemoteCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(QStringLiteral("#F8FAFC")));
    if (!m_current_image) {
        painter.setPen(QColor(QStringLiteral("#475569")));
        painter.setFont(QFont(QStringLiteral("Roboto"), 13, QFont::Bold));
        painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextWordWrap,
            QStringLiteral("Uzak Masaüstü Ekranı Yükleniyor...\nLütfen Bekleyin..."));
        return;
    }
    // Scaled anew on every paint; Qt merges the repaints of frames that arrive in between. A
    // null image still counts as a frame: only the background shows.
    const QImage scaled = m_current_image->isNull()
        ? QImage()
        : m_current_image->scaled(width(), height(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int dx = (width() - scaled.width()) / 2;
    const int dy = (height() - scaled.height()) / 2;
    m_draw_rect = QRect(dx, dy, std::max(1, scaled.width()), std::max(1, scaled.height()));
    painter.drawImage(dx, dy, scaled);
}

std::optional<std::pair<int, int>> InteractiveRemoteCanvas::_map_to_remote(const QPoint &pos) const
{
    const int rx = pos.x() - m_draw_rect.x();
    const int ry = pos.y() - m_draw_rect.y();
    const int dw = m_draw_rect.width();
    const int dh = m_draw_rect.height();
    // The far edges are inclusive: one pixel past the picture still maps to its last column.
    if (rx < 0 || ry < 0 || rx > dw || ry > dh)
        return std::nullopt;
    const int real_x = static_cast<int>(static_cast<double>(rx) / dw * m_remote_width);
    const int real_y = static_cast<int>(static_cast<double>(ry) / dh * m_remote_height);
    return std::make_pair(
        std::clamp(real_x, 0, m_remote_width - 1), std::clamp(real_y, 0, m_remote_height - 1));
}

QString InteractiveRemoteCanvas::_btn_name(Qt::MouseButton btn)
{
    if (btn == Qt::RightButton)
        return QStringLiteral("right");
    if (btn == Qt::MiddleButton)
        return QStringLiteral("middle");
    return QStringLiteral("left");
}

bool InteractiveRemoteCanvas::_forwarding() const
{
    // Before the first frame the remote size is a guess: a click would land in a corner of
    // the remote desktop, and keys would go to whatever has the focus there.
    return input_enabled && m_current_image.has_value();
}

void InteractiveRemoteCanvas::_emit_button(const QString &action, QMouseEvent *event)
{
    if (!_forwarding())
        return;
    if (const auto mapped = _map_to_remote(event->pos()))
        emit mouse_action(
            msg::mouse_event(action, mapped->first, mapped->second, _btn_name(event->button())));
}

void InteractiveRemoteCanvas::mousePressEvent(QMouseEvent *event)
{
    // Focus first and always, so typing follows a click even while forwarding is off.
    setFocus();
    _emit_button(QStringLiteral("down"), event);
}

void InteractiveRemoteCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    _emit_button(QStringLiteral("up"), event);
}

void InteractiveRemoteCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    _emit_button(QStringLiteral("dblclick"), event);
}

void InteractiveRemoteCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!_forwarding())
        return;
    // Only emitted moves restart the interval; a dropped one leaves no trace.
    const double now = m_clock();
    if (now - m_last_move_ts < MOVE_INTERVAL_SECS)
        return;
    const auto mapped = _map_to_remote(event->pos());
    if (!mapped)
        return;
    m_last_move_ts = now;
    emit mouse_action(msg::mouse_event(
        QStringLiteral("move"), mapped->first, mapped->second, QStringLiteral("left")));
}

void InteractiveRemoteCanvas::wheelEvent(QWheelEvent *event)
{
    if (!_forwarding())
        return;
    if (const auto mapped = _map_to_remote(event->position().toPoint()))
        emit mouse_action(
            msg::scroll_event(mapped->first, mapped->second, event->angleDelta().y()));
}

void InteractiveRemoteCanvas::keyPressEvent(QKeyEvent *event)
{
    if (!_forwarding())
        return;
    const auto named = key_map().constFind(event->key());
    if (named != key_map().constEnd()) {
        emit key_action(msg::key_press(*named));
        return;
    }
    const QString txt = event->text();
    if (!txt.isEmpty() && is_printable(txt))
        emit key_action(msg::key_text(txt));
}
