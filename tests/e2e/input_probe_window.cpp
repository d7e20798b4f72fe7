#include "tests/e2e/input_probe_window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "tests/e2e/e2e_pattern.h"

InputProbeWindow::InputProbeWindow(const QString &log_path, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
    , m_log(log_path)
{
    m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
}

void InputProbeWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int row = 0; row < e2e_pattern::ROWS; ++row) {
        for (int column = 0; column < e2e_pattern::COLUMNS; ++column)
            p.fillRect(e2e_pattern::cell_rect(size(), column, row),
                QColor(e2e_pattern::cell_color(column, row)));
    }
}

void InputProbeWindow::showEvent(QShowEvent *)
{
    // There is no window manager on the test display: the window asks for the focus itself,
    // and says it is ready only once it has it, so injected keys cannot go elsewhere.
    activateWindow();
    setFocus();
    QTimer::singleShot(200, this, [this] {
        if (m_announced)
            return;
        activateWindow();
        m_announced = true;
        _append({{QStringLiteral("ready"), true}});
    });
}

void InputProbeWindow::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->globalPos();
    _append({{QStringLiteral("click"), QJsonArray{at.x(), at.y()}}});
}

void InputProbeWindow::keyPressEvent(QKeyEvent *event)
{
    if (!event->text().isEmpty())
        _append({{QStringLiteral("text"), event->text()}});
}

void InputProbeWindow::_append(const QJsonObject &record)
{
    m_log.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
    m_log.flush();
}
