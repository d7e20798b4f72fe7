// PanelHarness - one session panel on a scripted channel, its receive worker and a fake main
// window; it tears all of them down in a safe order at the end of a test.
#pragma once

#include <memory>

#include <QPointer>
#include <QString>

#include "app/panel/remote_session_widget.h"
#include "app/panel/session_drawer.h"
#include "app/panel/session_presentation.h"
#include "tests/app/panel/fake_session_host.h"
#include "tests/support/fake_channel.h"

class RemoteClientWorker;

struct HarnessOptions
{
    QString mode = QStringLiteral("full");
    bool loopback = false;
    QString peer_name = QStringLiteral("Ayşe PC");
    QString peer_id = QStringLiteral("129453341");
    bool h264 = false;
    bool fail_sends = false;
};

class PanelHarness
{
public:
    /// With `shared_host`, the panel joins that fake main window (as a further session tab)
    /// instead of getting one of its own; the host must outlive the harness.
    explicit PanelHarness(
        const HarnessOptions &options = {}, FakeSessionHost *shared_host = nullptr);
    ~PanelHarness();
    PanelHarness(const PanelHarness &) = delete;
    PanelHarness &operator=(const PanelHarness &) = delete;

    const RemoteSessionUi &ui() const { return panel->ui(); }
    const SessionDrawerUi &drawer() const { return panel->drawer().ui(); }
    const SessionPresentationUi &presentation() const { return panel->presentation().ui(); }
    /// Lets queued signals and deferred deletions run.
    static void settle();

    std::shared_ptr<FakeChannel> channel;
    RemoteClientWorker *worker = nullptr;
    std::unique_ptr<FakeSessionHost> own_host;
    FakeSessionHost &host;
    QPointer<RemoteSessionWidget> panel;
};
