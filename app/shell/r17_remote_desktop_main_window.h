// R17RemoteDesktopMainWindow - the application's main window and the owner of its services.
#pragma once

#include <QMainWindow>
#include <QString>

class QScreen;

class R17RemoteDesktopMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit R17RemoteDesktopMainWindow(QWidget *parent = nullptr);
    ~R17RemoteDesktopMainWindow() override;

    /// Keeps the window on its screen; maximises it when asked to.
    void _fit_to_current_screen(bool force_maximize = false);
    QScreen *_current_screen() const;

signals:
    /// Holder: a shared approval record passed through QVariant.
    void approval_requested(const QString &client_id, const QString &client_label,
        const QString &mode, const QVariant &holder);
    void relay_status_changed(const QString &status, const QString &detail);
};
