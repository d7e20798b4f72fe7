// Times build_remote_agent_bundle as the setup page calls it on the GUI thread:
//   agent_bundle_bench AGENT_PROGRAM [RUNS]
// AGENT_PROGRAM is the program packaged as the Linux agent (the application binary).
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "components/crypto_protocol.h"
#include "components/r17_remote_agent.h"
#include "lib/bench_stats.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: agent_bundle_bench AGENT_PROGRAM [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? args[2].toInt() : 5;
    QTemporaryDir tmp;
    crypto_protocol::DeviceIdentity controller(tmp.filePath(QStringLiteral("controller")));
    r17_remote_agent::AgentBundleRequest r;
    r.output_dir = tmp.filePath(QStringLiteral("agent_packages"));
    r.unattended_password = QStringLiteral("Olcum-Parolasi-1");
    r.organization = QStringLiteral("Ölçüm");
    r.relay_host = QStringLiteral("relay.example");
    r.relay_port = 47101;
    r.listen_port = 47100;
    r.controller_pubkey_b64 = controller.public_key_b64();
    r.restrict_to_controller_key = true;
    r.agent_program = args[1];
    r.windows_programs_dir = QFileInfo(args[1]).absolutePath();

    std::vector<double> ms;
    qint64 zip_bytes = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const r17_remote_agent::AgentBundleResult res =
            r17_remote_agent::build_remote_agent_bundle(r);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!res.ok) {
            std::fprintf(stderr, "build failed: %s\n", res.error.toUtf8().constData());
            return 1;
        }
        zip_bytes = QFileInfo(res.zip_path).size();
        QDir(res.folder).removeRecursively();
        QFile::remove(res.zip_path);
    }
    std::printf("agent program: %.1f MB, ZIP: %.1f MB, %d builds\n",
        double(QFileInfo(args[1]).size()) / 1e6, double(zip_bytes) / 1e6, runs);
    std::printf("build time ms: median %.0f, p90 %.0f, max %.0f\n",
        bench_stats::percentile(ms, 0.5), bench_stats::percentile(ms, 0.9),
        bench_stats::percentile(ms, 1.0));
    return 0;
}
