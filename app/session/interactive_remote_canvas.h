// InteractiveRemoteCanvas - draws the remote screen scaled to the widget and turns mouse and
// keyboard use into input records in remote-screen pixels.
#pragma once

#include <optional>
#include <utility>

#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QWidget>

class InteractiveRemoteCanvas : public QWidget
{
    Q_OBJECT
public:
    static const QSize _FIT_MINIMUM_SIZE;

    explicit InteractiveRemoteCanvas(QWidget *parent = nullptr);

    void update_frame(const QImage &qimg, int orig_w, int orig_h);
    QSize sizeHint() const override;
    std::optional<QImage> current_qimage() const;
    std::optional<std::pair<int, int>> _map_to_remote(const QPoint &pos) const;
    static QString _btn_name(Qt::MouseButton btn);

    bool input_enabled = true;

signals:
    void mouse_action(const QJsonObject &event);
    void key_action(const QJsonObject &event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
