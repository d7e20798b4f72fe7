// InteractiveRemoteCanvas - draws the remote screen fitted to the widget, in device pixels, and
// turns mouse and keyboard use into input records in remote-screen pixels.
#pragma once

#include <optional>
#include <utility>

#include <QImage>
#include <QJsonObject>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include "app/session/seconds_clock.h"

class InteractiveRemoteCanvas : public QWidget
{
    Q_OBJECT
public:
    static const QSize _FIT_MINIMUM_SIZE;

    explicit InteractiveRemoteCanvas(QWidget *parent = nullptr);

    /// Keeps the newest frame (shared, not copied) and the remote screen's full size, and
    /// repaints all of it.
    void update_frame(const QImage &qimg, int orig_w, int orig_h);
    /// The same for a frame that differs from the one before only in changed (picture
    /// pixels): a picture shown 1:1 repaints only there.
    void update_frame(const QImage &qimg, int orig_w, int orig_h, const QRegion &changed);
    QSize sizeHint() const override;
    /// The held frame, or no value before the first one. A null image still counts as a frame.
    std::optional<QImage> current_qimage() const;
    /// The remote pixel under a widget point, or no value outside the drawn picture.
    std::optional<std::pair<int, int>> _map_to_remote(const QPoint &pos) const;
    static QString _btn_name(Qt::MouseButton btn);
    /// The widget's size in device pixels: what a picture must measure to be shown unscaled.
    QSize device_size() const;
    /// The clock that thins mouse moves; the steady clock unless a test sets another.
    void set_move_clock(SecondsClock clock);

    /// Whether mouse and keyboard use is forwarded; the panel's input switch sets it. Nothing
    /// is forwarded before the first frame, whatever it says. A change applies from the next
    /// event on; nothing is queued meanwhile.
    bool input_enabled() const { return m_input_enabled; }
    void set_input_enabled(bool enabled) { m_input_enabled = enabled; }

signals:
    void mouse_action(const QJsonObject &event);
    void key_action(const QJsonObject &event);
    /// The size in device pixels changed (see device_size).
    void display_size_changed(const QSize &device_pixels);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool _forwarding() const;
    void _publish_device_size();
    /// Where a picture of this size is drawn, in device pixels: fitted and centred.
    QRect _target_rect(const QSize &image) const;
    void _emit_button(const QString &action, QMouseEvent *event);

    bool m_input_enabled = true;
    std::optional<QImage> m_current_image;
    int m_remote_width = 1920;
    int m_remote_height = 1080;
    double m_last_move_ts = 0.0;
    QRect m_draw_rect{0, 0, 1, 1};
    SecondsClock m_clock;
    QSize m_published_size;
};
