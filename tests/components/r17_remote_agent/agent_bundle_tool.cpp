// Builds one agent package for the scripted tests of its installers (the wine test of the
// Windows installer):
//   qv_agent_bundle_tool OUTPUT_DIR AGENT_PROGRAM WINDOWS_PROGRAMS_DIR
// prints the package folder's path on success.
#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "components/r17_remote_agent.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: qv_agent_bundle_tool OUTPUT_DIR AGENT_PROGRAM WINDOWS_DIR\n");
        return 2;
    }
    r17_remote_agent::AgentBundleRequest r;
    r.output_dir = args[1];
    r.agent_program = args[2];
    r.windows_programs_dir = args[3];
    r.organization = QStringLiteral("Quorvel Test");
    r.relay_port = 47101;
    r.listen_port = 47100;
    const r17_remote_agent::AgentBundleResult res = r17_remote_agent::build_remote_agent_bundle(r);
    if (!res.ok) {
        std::fprintf(stderr, "%s\n", res.error.toUtf8().constData());
        return 1;
    }
    std::printf("%s\n", res.folder.toUtf8().constData());
    return 0;
}
