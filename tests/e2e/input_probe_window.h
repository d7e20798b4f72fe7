// InputProbeWindow - a full-screen window on the host's display that shows the test pattern,
// takes the keyboard focus and appends every click and typed text to a log as JSON lines, so
// the operator side can see what its input did on the host.
#pragma once

#include <QFile>
#include <QWidget>

class InputProbeWindow : public QWidget
{
    Q_OBJECT
public:
    explicit InputProbeWindow(const QString &log_path, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _append(const QJsonObject &record);

    QFile m_log;
    bool m_announced = false;
};
