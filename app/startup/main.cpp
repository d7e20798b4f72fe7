// The program's entry: environment defaults and the display probe before Qt, then the
// application object, the look, the main window and the event loop. With "--system-agent" the
// same application serves this machine as its access agent instead of opening the window.
#include <memory>

#include <QCoreApplication>

#include "app/agent/agent_mode.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "app/shell/service_factory.h"
#include "app/startup/agent_setup_command.h"
#include "app/startup/default_page_factory.h"
#include "app/startup/display_platform_probe.h"
#include "app/startup/quorvel_application.h"
#include "app/startup/termination_signals.h"

namespace {

void set_default_if_absent(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, "1");
}

} // namespace

int main(int argc, char **argv)
{
    QString preset_file;
    if (AgentSetupCommand::requested(argc, argv, &preset_file)) {
        QCoreApplication setup(argc, argv);
        return AgentSetupCommand::run(preset_file);
    }
    set_default_if_absent("QT_AUTO_SCREEN_SCALE_FACTOR");
    set_default_if_absent("QT_ENABLE_HIGHDPI_SCALING");
    DisplayPlatformProbe::_configure_display_platform();

    // The runtime error hook is reached through QuorvelApplication::notify.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    QuorvelApplication app(argc, argv);
    app.apply_look();
    TerminationSignals::quit_on_termination();
    if (AgentMode::requested(argc, argv))
        return AgentMode::run();

    R17RemoteDesktopMainWindow window(nullptr, std::make_unique<DefaultPageFactory>());
    window.showMaximized();
    window._fit_to_current_screen(true);
    window.raise();
    window.activateWindow();
    return app.exec();
}
