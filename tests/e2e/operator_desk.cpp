#include "tests/e2e/operator_desk.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include "app/connect/connection_center_page.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/interactive_remote_canvas.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "app/shell/service_factory.h"
#include "app/startup/default_page_factory.h"
#include "app/startup/font_registrar.h"
#include "app/transfer/file_transfer_page.h"
#include "components/ui_components.h"
#include "tests/e2e/pattern_check.h"

namespace {

// The host's display, which run_e2e.sh starts at this size.
constexpr int HOST_WIDTH = 1920;
constexpr int HOST_HEIGHT = 1080;

void type_into(QLineEdit *field, const QString &text)
{
    field->clear();
    QTest::keyClicks(field, text);
}

} // namespace

void OperatorDesk::prepare_application()
{
    for (const char *name : {"QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING"}) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, "1");
    }
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void OperatorDesk::apply_program_look()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    FontRegistrar::register_application_fonts();
    QApplication::setFont(QFont(QStringLiteral("Roboto"), 10, QFont::Bold));
}

OperatorDesk::OperatorDesk()
    : m_window(std::make_unique<R17RemoteDesktopMainWindow>(
        nullptr, std::make_unique<DefaultPageFactory>()))
{
    m_window->showMaximized();
    m_window->_fit_to_current_screen(true);
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the operator's window was not shown");
}

OperatorDesk::~OperatorDesk() = default;

ConnectionCenterPage &OperatorDesk::centre() const
{
    return *dynamic_cast<ConnectionCenterPage *>(m_window->page(PAGE_CONNECT));
}

FileTransferPage &OperatorDesk::files() const
{
    return *dynamic_cast<FileTransferPage *>(m_window->page(PAGE_FILES));
}

QString OperatorDesk::transfer_by(QPushButton *button)
{
    const int before = m_answerer.boxes.size();
    QTest::mouseClick(button, Qt::LeftButton);
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (m_answerer.boxes.size() == before && !deadline.hasExpired())
        QTest::qWait(20);
    return m_answerer.boxes.size() > before ? m_answerer.boxes.constLast().title : QString();
}

RemoteSessionWidget *OperatorDesk::connect(
    const QString &target, const QString &password, const QString &mode)
{
    m_window->_switch_nav_page(PAGE_CONNECT);
    const ConnectionCenterUi &ui = centre().ui();
    type_into(ui.inp_target_id, target);
    type_into(ui.inp_target_pwd, password);
    ui.cmb_connect_mode->setCurrentIndex(ui.cmb_connect_mode->findData(mode));
    const QList<RemoteSessionWidget *> before = m_window->client_sessions();
    // The connect step runs inside the click, its boxes answered from the answerer's timer.
    QTest::mouseClick(ui.btn_connect, Qt::LeftButton);
    for (RemoteSessionWidget *panel : m_window->client_sessions()) {
        if (!before.contains(panel))
            return panel;
    }
    return nullptr;
}

QString OperatorDesk::await_pattern(RemoteSessionWidget *panel, std::chrono::milliseconds timeout)
{
    QString last = QStringLiteral("no frame on the canvas");
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        const std::optional<QImage> image = panel->ui().canvas->current_qimage();
        if (image && !image->isNull()) {
            last = pattern_check::mismatch(*image, HOST_WIDTH, HOST_HEIGHT);
            if (last.isEmpty())
                return last;
        }
        QTest::qWait(50);
    }
    return last;
}

bool OperatorDesk::disconnect(RemoteSessionWidget *panel)
{
    QTest::mouseClick(panel->ui().btn_disconnect, Qt::LeftButton);
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (m_window->client_sessions().contains(panel) && !deadline.hasExpired())
        QTest::qWait(20);
    return !m_window->client_sessions().contains(panel);
}
