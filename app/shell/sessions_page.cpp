#include "app/shell/sessions_page.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/foundation/palette.h"
#include "app/panel/remote_session_widget.h"
#include "components/crypto_protocol.h"
#include "components/ui_components.h"

SessionsPage::SessionsPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    m_ui.session_tabs = new QTabWidget;
    m_ui.session_tabs->setTabsClosable(false);
    m_ui.session_tabs->setElideMode(Qt::ElideNone);
    m_ui.session_tabs->setUsesScrollButtons(true);
    m_ui.detached_sessions = new QVBoxLayout;
    m_ui.detached_sessions->setSpacing(10);
    layout->addLayout(m_ui.detached_sessions);
    m_ui.empty_sessions_card = _build_empty_card();
    layout->addWidget(m_ui.empty_sessions_card);
    layout->addWidget(m_ui.session_tabs, 1);
    m_ui.session_tabs->hide();
}

QFrame *SessionsPage::_build_empty_card()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("CardFrame"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(ui_components::navigation_icon(2, true).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Çalışma alanınız hazır"));
    title->setObjectName(QStringLiteral("PageTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("Henüz açık bir uzak masaüstü bağlantınız yok.\n"
                                           "Bir bilgisayara bağlandığınızda oturumunuz burada "
                                           "görünecek."));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(palette::qss("color: $text_secondary; font-size: 14px;"));
    column->addWidget(text);
    m_ui.btn_connect = new QPushButton(QStringLiteral("Bir bilgisayara bağlan"));
    m_ui.btn_connect->setObjectName(QStringLiteral("PrimaryBtn"));
    m_ui.btn_connect->setToolTip(
        QStringLiteral("Bağlantı merkezini açın ve karşı bilgisayarın ID’sini girin"));
    connect(m_ui.btn_connect, &QPushButton::clicked, this, &SessionsPage::connect_requested);
    column->addWidget(m_ui.btn_connect, 0, Qt::AlignCenter);
    m_ui.btn_loopback_test = new QPushButton(QStringLiteral("Bu bilgisayarda bağlantıyı test et"));
    m_ui.btn_loopback_test->setToolTip(QStringLiteral(
        "Kendi bilgisayarınıza şifreli geri-döngü (loopback) uzak masaüstü oturumu başlatır"));
    connect(m_ui.btn_loopback_test, &QPushButton::clicked, this,
        &SessionsPage::loopback_test_requested);
    column->addWidget(m_ui.btn_loopback_test, 0, Qt::AlignCenter);
    column->addStretch(1);
    return card;
}

QString SessionsPage::_peer_label(const RemoteSessionWidget *panel)
{
    const crypto_protocol::ChannelPtr &channel = panel->channel();
    return channel->peer_name() + QStringLiteral(" (")
        + crypto_protocol::format_device_id(channel->peer_device_id()) + QStringLiteral(")");
}

void SessionsPage::add_session(RemoteSessionWidget *panel)
{
    m_client_sessions.append(panel);
    _rebuild_session_tabs();
    if (!panel->detached_window())
        m_ui.session_tabs->setCurrentWidget(panel);
}

void SessionsPage::_rebuild_session_tabs()
{
    QWidget *previous = m_ui.session_tabs->currentWidget();
    // Only taken out of the tab widget: the panels belong to themselves.
    m_ui.session_tabs->clear();
    while (QLayoutItem *item = m_ui.detached_sessions->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QList<RemoteSessionWidget *> docked;
    for (RemoteSessionWidget *panel : qAsConst(m_client_sessions)) {
        if (!panel->detached_window())
            docked.append(panel);
    }
    for (int k = 0; k < docked.size(); ++k) {
        m_ui.session_tabs->addTab(
            docked.at(k), QStringLiteral("◆ Oturum #%1: ").arg(k + 1) + _peer_label(docked.at(k)));
    }
    for (RemoteSessionWidget *panel : qAsConst(m_client_sessions)) {
        if (!panel->detached_window())
            continue;
        auto *btn =
            new QPushButton(QStringLiteral("Ayrı pencereyi göster · ") + _peer_label(panel));
        btn->setToolTip(QStringLiteral("Uzak oturumun ayrı penceresini öne getir"));
        connect(btn, &QPushButton::clicked, panel, &RemoteSessionWidget::_show_detached_window);
        m_ui.detached_sessions->addWidget(btn);
    }
    emit session_count_changed(m_client_sessions.size());
    m_ui.empty_sessions_card->setVisible(m_client_sessions.isEmpty());
    m_ui.session_tabs->setVisible(!docked.isEmpty());
    if (docked.isEmpty())
        return;
    auto *keep = qobject_cast<RemoteSessionWidget *>(previous);
    m_ui.session_tabs->setCurrentWidget(docked.contains(keep) ? keep : docked.constLast());
}

void SessionsPage::_on_session_widget_closed(RemoteSessionWidget *session_widget)
{
    if (!m_client_sessions.contains(session_widget))
        return;
    emit session_leaving(session_widget);
    m_client_sessions.removeAll(session_widget);
    _rebuild_session_tabs();
    emit sessions_changed();
}

void SessionsPage::_on_session_presentation_changed(RemoteSessionWidget *session)
{
    _rebuild_session_tabs();
    if (session->detached_window() || !m_client_sessions.contains(session))
        return;
    m_ui.session_tabs->setCurrentWidget(session);
    emit panel_docked(session);
}

void SessionsPage::_on_worker_disconnected(
    RemoteSessionWidget *session_widget, const QString &reason)
{
    if (!m_client_sessions.contains(session_widget))
        return;
    // Emits session_closed, which takes the panel out of the list before this returns.
    session_widget->_finish_session();
    emit status_message(QStringLiteral("● Uzak oturum kapandı: ") + reason, 5000);
}
