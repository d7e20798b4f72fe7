// DetachedSessionWindow - the separate top-level window that holds one session panel while it is
// detached or in fullscreen; it destroys itself when closed.
#pragma once

#include <QMainWindow>

class DetachedSessionWindow : public QMainWindow
{
    Q_OBJECT
public:
    DetachedSessionWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
};
