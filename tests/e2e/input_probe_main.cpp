// The host-screen fixture of the end-to-end run: shows InputProbeWindow over the whole screen.
//   qv_e2e_input_probe LOG_FILE
#include <QApplication>
#include <QScreen>

#include "tests/e2e/input_probe_window.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    InputProbeWindow window(QString::fromLocal8Bit(argv[1]));
    window.setGeometry(QApplication::primaryScreen()->geometry());
    window.show();
    window.raise();
    return app.exec();
}
