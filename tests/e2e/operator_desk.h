// OperatorDesk - the person at the operator machine: the application's real main window on this
// machine's display, used through its widgets (page 0's connect form, the session panel), with
// every modal box it opens recorded and answered by a timer, as a person would click it.
#pragma once

#include <chrono>
#include <memory>

#include <QString>

#include "tests/support/modal_answerer.h"

class ConnectionCenterPage;
class FileTransferPage;
class QPushButton;
class InteractiveRemoteCanvas;
class R17RemoteDesktopMainWindow;
class RemoteSessionWidget;

class OperatorDesk
{
public:
    OperatorDesk();
    ~OperatorDesk();
    OperatorDesk(const OperatorDesk &) = delete;
    OperatorDesk &operator=(const OperatorDesk &) = delete;

    /// Before the QApplication: the program's own high-DPI set-up (see its main), so this
    /// machine's window scales and lays out as a user's does.
    static void prepare_application();
    /// After it: the program's style and fonts.
    static void apply_program_look();

    R17RemoteDesktopMainWindow &window() { return *m_window; }
    ConnectionCenterPage &centre() const;
    FileTransferPage &files() const;
    ModalAnswerer &answerer() { return m_answerer; }

    /// Goes to page 0, types the target and the password, picks the mode and presses connect.
    /// Returns the panel of the session that opened, or null when none did.
    RemoteSessionWidget *connect(
        const QString &target, const QString &password, const QString &mode);
    /// Waits until the panel's canvas shows the host's pattern: empty, or what was wrong last.
    static QString await_pattern(RemoteSessionWidget *panel, std::chrono::milliseconds timeout);
    /// Presses a transfer button of page 3 and waits for the box that ends the transfer; its
    /// title, or empty when none came.
    QString transfer_by(QPushButton *button);
    /// Presses the panel's disconnect button; true once the session has left the window's list.
    bool disconnect(RemoteSessionWidget *panel);

private:
    ModalAnswerer m_answerer;
    std::unique_ptr<R17RemoteDesktopMainWindow> m_window;
};
