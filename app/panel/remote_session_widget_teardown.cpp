// The one-shot end of a session, and releasing its receive thread.
#include "app/panel/remote_session_widget.h"
#include "app/panel/session_presentation.h"
#include "app/session/remote_client_worker.h"

namespace {

// The closed channel wakes a blocked receive at once, and the decoders' budgets keep the frame
// in hand to a fraction of a second. The GUI thread waits no longer than this on a worker.
constexpr unsigned long WORKER_EXIT_WAIT_MS = 250;

} // namespace

void RemoteSessionWidget::close_session()
{
    if (m_session_finished)
        return;
    // Sends the closing notice and closes the channel; the worker's loop then ends silently.
    m_worker->stop_session();
    _finish_session();
}

void RemoteSessionWidget::_finish_session()
{
    if (m_session_finished)
        return;
    m_session_finished = true;
    m_presentation->close_window_for_teardown();
    emit session_closed(this);
    // Connect before reading isRunning: a thread that ends in between still triggers the
    // deletion through finished. The destructor waits for the thread either way.
    connect(m_worker, &QThread::finished, this, &QObject::deleteLater, Qt::QueuedConnection);
    if (!m_worker->isRunning())
        deleteLater();
}

void RemoteSessionWidget::_release_worker()
{
    if (!m_worker)
        return;
    disconnect(m_worker, nullptr, this, nullptr);
    // Destroyed while the thread still blocks in its receive (the main window went first, or
    // the panel went with it after a teardown that had not stopped the worker): only closing
    // the channel wakes it. Without a teardown the session also ends with its notice.
    if (m_worker->isRunning()) {
        if (m_session_finished)
            m_channel->close();
        else
            m_worker->stop_session();
    }
    m_worker->requestInterruption();
    m_worker->quit();
    // Deleting a running QThread aborts the process, so a thread still busy after the wait
    // releases itself when it ends. Connected first: it may end just after the wait gives up.
    // It holds its own share of the channel and nothing of the panel.
    connect(m_worker, &QThread::finished, m_worker, &QObject::deleteLater);
    if (m_worker->wait(WORKER_EXIT_WAIT_MS))
        delete m_worker;
    m_worker = nullptr;
}
