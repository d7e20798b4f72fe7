#include "app/session/interactive_remote_canvas.h"

#include <algorithm>
#include <cmath>

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>

#include "app/foundation/palette.h"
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
    // paintEvent covers every pixel, so nothing behind the canvas is painted for each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void InteractiveRemoteCanvas::update_frame(const QImage &qimg, int orig_w, int orig_h)
{
    update_frame(qimg, orig_w, orig_h, QRegion(qimg.rect()));
}

void InteractiveRemoteCanvas::update_frame(
    const QImage &qimg, int orig_w, int orig_h, const QRegion &changed)
{
    const bool same_size =
        m_current_image && !qimg.isNull() && m_current_image->size() == qimg.size();
    m_current_image = qimg;
    m_remote_width = std::max(1, orig_w);
    m_remote_height = std::max(1, orig_h);
    setMinimumSize(_FIT_MINIMUM_SIZE);
    const QRect target = _target_rect(qimg.size());
    // Only a picture shown 1:1 in the same place repaints just its changes; anything else is
    // painted whole.
    if (!same_size || target.size() != qimg.size()) {
        update();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QRegion logical;
    for (const QRect &r : changed) {
        const QRect device = r.translated(target.topLeft());
        logical += QRectF(
            device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio)
                       .toAlignedRect();
    }
    if (!logical.isEmpty())
        update(logical);
}

QRect InteractiveRemoteCanvas::_target_rect(const QSize &image) const
{
    const QSize device = device_size();
    const QSize fitted = image.isEmpty() ? QSize(0, 0) : image.scaled(device, Qt::KeepAspectRatio);
    return {QPoint((device.width() - fitted.width()) / 2, (device.height() - fitted.height()) / 2),
        fitted};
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

QSize InteractiveRemoteCanvas::device_size() const
{
    // The device pixels the widget touches: at a fractional scale the window's last row and
    // column (1080 rows for 1036.8 logical ones) belong to it too, and must be painted 1:1.
    const qreal ratio = devicePixelRatioF();
    const QPoint at = mapTo(window(), QPoint(0, 0));
    const auto span = [ratio](int from, int length) {
        constexpr qreal SLACK = 1e-6;
        return int(std::ceil((from + length) * ratio - SLACK) - std::floor(from * ratio + SLACK));
    };
    return {span(at.x(), width()), span(at.y(), height())};
}

void InteractiveRemoteCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _publish_device_size();
}

void InteractiveRemoteCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The ratio is known for sure only once the widget is on a screen.
    _publish_device_size();
}

void InteractiveRemoteCanvas::_publish_device_size()
{
    const QSize size = device_size();
    if (size == m_published_size)
        return;
    m_published_size = size;
    emit display_size_changed(size);
}

void InteractiveRemoteCanvas::paintEvent(QPaintEvent *event)
{
    // A move inside the window can shift the widget's device pixels by one without a resize.
    _publish_device_size();
    QPainter painter(this);
    const QColor background = QColor(QLatin1String(palette::SURFACE_SUBTLE));
    if (!m_current_image) {
        painter.fillRect(rect(), background);
        painter.setPen(QColor(QLatin1String(palette::TEXT_SECONDARY)));
        painter.setFont(QFont(QStringLiteral("Roboto"), 13, QFont::Bold));
        painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextWordWrap,
            QStringLiteral("Uzak Masaüstü Ekranı Yükleniyor...\nLütfen Bekleyin..."));
        return;
    }
    // Everything below is in device pixels, so a picture the worker fitted to this canvas
    // lands 1:1 on the screen's pixels whatever the screen's scale. A picture of another size
    // (a resize the worker has not caught up with) is scaled here. A null image still counts
    // as a frame: only the background shows.
    const qreal ratio = devicePixelRatioF();
    const QSize device = device_size();
    const QImage &image = *m_current_image;
    const QRect target = image.isNull() ? _target_rect(QSize()) : _target_rect(image.size());
    const QSize fitted = target.size();
    m_draw_rect = QRect(qRound(target.x() / ratio), qRound(target.y() / ratio),
        std::max(1, qRound(fitted.width() / ratio)), std::max(1, qRound(fitted.height() / ratio)));
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    // Only the margins: the picture covers the rest, and the widget paints every pixel itself.
    const QRegion margins = QRegion(QRect(QPoint(0, 0), device)).subtracted(target);
    for (const QRect &margin : margins)
        painter.fillRect(margin, background);
    if (image.isNull())
        return;
    if (fitted == image.size()) {
        // Only what needs painting is copied: after a frame, the parts it changed.
        for (const QRect &r : event->region()) {
            const QRect part =
                QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio)
                    .toAlignedRect()
                & target;
            if (!part.isEmpty())
                painter.drawImage(part.topLeft(), image, part.translated(-target.topLeft()));
        }
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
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
    return m_input_enabled && m_current_image.has_value();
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
