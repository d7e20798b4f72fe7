// TEST DOUBLE of InteractiveRemoteCanvas (app/session/interactive_remote_canvas.h), compiled
// only into the panel's tests until the session library lands. It keeps the last frame and
// turns mouse moves and key presses into records while input is enabled; no scaling or
// coordinate mapping.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/session/interactive_remote_canvas.h"

const QSize InteractiveRemoteCanvas::_FIT_MINIMUM_SIZE(320, 180);

InteractiveRemoteCanvas::InteractiveRemoteCanvas(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(_FIT_MINIMUM_SIZE);
}

void InteractiveRemoteCanvas::update_frame(const QImage &qimg, int orig_w, int orig_h)
{
    setProperty("double_frame", qimg);
    setProperty("double_orig", QSize(orig_w, orig_h));
    update();
}

QSize InteractiveRemoteCanvas::sizeHint() const
{
    return _FIT_MINIMUM_SIZE;
}

std::optional<QImage> InteractiveRemoteCanvas::current_qimage() const
{
    const QVariant frame = property("double_frame");
    if (!frame.isValid())
        return std::nullopt;
    return frame.value<QImage>();
}

std::optional<std::pair<int, int>> InteractiveRemoteCanvas::_map_to_remote(const QPoint &pos) const
{
    return std::make_pair(pos.x(), pos.y());
}

QString InteractiveRemoteCanvas::_btn_name(Qt::MouseButton)
{
    return QStringLiteral("left");
}

void InteractiveRemoteCanvas::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void InteractiveRemoteCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (input_enabled) {
        emit mouse_action({{QStringLiteral("action"), QStringLiteral("move")},
            {QStringLiteral("x"), event->pos().x()}, {QStringLiteral("y"), event->pos().y()}});
    }
}

void InteractiveRemoteCanvas::mousePressEvent(QMouseEvent *) { }
void InteractiveRemoteCanvas::mouseReleaseEvent(QMouseEvent *) { }
void InteractiveRemoteCanvas::mouseDoubleClickEvent(QMouseEvent *) { }
void InteractiveRemoteCanvas::wheelEvent(QWheelEvent *) { }

void InteractiveRemoteCanvas::keyPressEvent(QKeyEvent *event)
{
    if (input_enabled) {
        emit key_action({{QStringLiteral("action"), QStringLiteral("type")},
            {QStringLiteral("text"), event->text()}});
    }
}
