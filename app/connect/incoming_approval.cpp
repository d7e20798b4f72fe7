#include "app/connect/incoming_approval.h"

#include <mutex>
#include <utility>

#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "app/connect/plain_text_box.h"
#include "components/crypto_protocol.h"

namespace {

/// How often an open question looks whether its wait has ended.
constexpr int SETTLED_POLL_MS = 100;
/// The operator's name as the question shows it: what another machine sent, on one line.
constexpr int SHOWN_NAME_CHARS = 64;
constexpr int SHOWN_ADDRESS_CHARS = 64;

QString mode_label(const QString &mode)
{
    if (mode == QLatin1String("full"))
        return QStringLiteral("Tam Kontrol");
    if (mode == QLatin1String("file_only"))
        return QStringLiteral("Yalnız dosya aktarımı");
    return QStringLiteral("Sadece İzleme");
}

} // namespace

/// What the callback shares with the page: the object to ask while it lives. The host server
/// keeps copies of the callback on threads that may outlast the page.
struct IncomingApproval::Link
{
    std::mutex mutex;
    IncomingApproval *target = nullptr;
    std::chrono::milliseconds timeout{0};

    std::pair<bool, QString> request(const QString &client_id, const QString &client_name,
        const QString &peer_ip, const QString &mode);
};

std::pair<bool, QString> IncomingApproval::Link::request(const QString &client_id,
    const QString &client_name, const QString &peer_ip, const QString &mode)
{
    const auto holder = std::make_shared<ApprovalHolder>();
    // The name comes from the operator's machine before anyone has approved it: a line break
    // in it would add a line of its own to the question, such as a false mode.
    const QString client_text = network_engine::clean_text(client_name, SHOWN_NAME_CHARS)
        + QStringLiteral(" (") + network_engine::clean_text(peer_ip, SHOWN_ADDRESS_CHARS)
        + QStringLiteral(")");
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A GUI-thread caller would wait on the very loop that must show the question.
        if (!target || QThread::currentThread() == target->thread())
            return {false, mode};
        // Posted under the lock: the page's destructor clears target under it too, and a
        // posted call to a deleted object is dropped by Qt.
        IncomingApproval *to = target;
        QMetaObject::invokeMethod(
            to,
            [to, client_id, client_text, mode, holder] {
                to->_show_incoming_approval_dialog(client_id, client_text, mode, holder);
            },
            Qt::QueuedConnection);
    }
    holder->wait_for(timeout);
    // Settles an unanswered question as refused (an answer given first is kept), which also
    // closes it on the GUI thread.
    holder->answer(false);
    return {holder->wait_for(std::chrono::milliseconds(0)), mode};
}

IncomingApproval::IncomingApproval(
    QWidget *dialog_parent, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_dialog_parent(dialog_parent)
    , m_link(std::make_shared<Link>())
{
    m_link->target = this;
    m_link->timeout = timeout;
}

IncomingApproval::~IncomingApproval()
{
    std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->target = nullptr;
}

network_engine::R17HostServer::ApprovalCallback IncomingApproval::callback() const
{
    std::shared_ptr<Link> link = m_link;
    return [link](const QString &client_id, const QString &client_name, const QString &peer_ip,
               const QString &mode) {
        return link->request(client_id, client_name, peer_ip, mode);
    };
}

QString IncomingApproval::question_text(
    const QString &client_id, const QString &client_text, const QString &mode)
{
    return QStringLiteral("Aşağıdaki bilgisayar geçici oturum parolasıyla bu makineye bağlanmak "
                          "istiyor:\n\n• Bağlanan Makine: ")
        + client_text + QStringLiteral("\n• Cihaz ID: ")
        + crypto_protocol::format_device_id(client_id) + QStringLiteral("\n• İstenen Yetki Modu: ")
        + mode_label(mode) + QStringLiteral("\n\nBu bağlantıyı kabul ediyor musunuz?");
}

void IncomingApproval::_show_incoming_approval_dialog(const QString &client_id,
    const QString &client_text, const QString &mode, const ApprovalHolderPtr &holder)
{
    if (holder->answered())
        return;
    // Shown without a nested event loop: each request has its own box, and an earlier box can
    // close on its time-out while a later one is open above it.
    QMessageBox *box = PlainTextBox::make(m_dialog_parent, QMessageBox::Question,
        QStringLiteral("Gelen Uzak Masaüstü Bağlantı İsteği"),
        question_text(client_id, client_text, mode), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    connect(box, &QMessageBox::finished, box, [holder](int result) {
        holder->answer(result == QMessageBox::Yes);
    });
    auto *settled = new QTimer(box);
    settled->setInterval(SETTLED_POLL_MS);
    QPointer<QMessageBox> guard(box);
    connect(settled, &QTimer::timeout, box, [guard, holder] {
        if (guard && holder->answered())
            guard->done(QMessageBox::No);
    });
    settled->start();
    box->show();
}
