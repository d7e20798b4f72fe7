// ShellHarness - a main window on recording fake services and a temporary home, plus real
// session panels on scripted channels; it tears everything down in a safe order.
#pragma once

#include <memory>

#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include "app/panel/remote_session_widget.h"
#include "app/shell/page_factory.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "tests/app/shell/fake_services.h"
#include "tests/support/fake_channel.h"

class ShellHarness
{
public:
    /// Builds the window at once unless the test wants to script the log first.
    explicit ShellHarness(bool build = true);
    ~ShellHarness();
    ShellHarness(const ShellHarness &) = delete;
    ShellHarness &operator=(const ShellHarness &) = delete;

    void build(std::unique_ptr<PageFactory> pages = nullptr);
    /// A new panel on a scripted channel, handed to the window as the connect flow does.
    RemoteSessionWidget *open_session(const QString &peer_name, const QString &peer_id);
    /// Sets what the service manager answers and waits until the status tick's watcher has
    /// read it, so that the next tick acts on it. False when no reading came in time.
    bool read_service(const QString &state, bool active = true);
    /// Lets queued signals and deferred deletions run.
    static void settle();

    QTemporaryDir home;
    std::shared_ptr<FakeServiceLog> log = std::make_shared<FakeServiceLog>();
    std::unique_ptr<R17RemoteDesktopMainWindow> window;
};
