// WebConsoleControl - the handlers of the setup page's web console card: the check box that
// switches the local web console on and off, with its status text and audit records, and the
// button that opens the console in the desktop's browser. GUI thread only.
#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QUrl>

class AppHub;
class QCheckBox;
class QLabel;
class QPushButton;

/// The card's widgets; the card owns them.
struct WebConsoleCardUi
{
    QCheckBox *chk_enable_web_gateway = nullptr;
    QLabel *lbl_web_status = nullptr;
    QPushButton *btn_open_web = nullptr;
};

class WebConsoleControl : public QObject
{
    Q_OBJECT

public:
    using UrlOpener = std::function<void(const QUrl &)>;
    using ErrorBox = std::function<void(const QString &title, const QString &text)>;

    /// Leaves the box unticked before connecting it, so that building the card never
    /// switches the console on.
    WebConsoleControl(AppHub &hub, const WebConsoleCardUi &ui, QObject *parent = nullptr);

    /// Tests record the address instead of starting a browser.
    void set_url_opener(UrlOpener opener) { m_open_url = std::move(opener); }
    /// Tests record the box instead of showing it.
    void set_error_box(ErrorBox box) { m_error_box = std::move(box); }

public slots:
    void _on_toggle_web_gateway(bool checked);
    void _open_web_gateway_in_browser();

private:
    void _switch_on();
    void _switch_off();
    /// Puts the box back without running the handler again.
    void _set_box(bool ticked);
    QString _address() const;

    AppHub &m_hub;
    WebConsoleCardUi m_ui;
    UrlOpener m_open_url;
    ErrorBox m_error_box;
};
