// ConnectCard - the connection centre's right card: the form that starts an outgoing session
// (target, password, access mode) and the button that saves the typed target.
#pragma once

class QFrame;
class QVBoxLayout;
struct ConnectionCenterUi;

class ConnectCard
{
public:
    /// The card, without a parent; its actions are wired by the page.
    static QFrame *build(ConnectionCenterUi &ui);

private:
    static void _build_fields(QVBoxLayout *r_vbox, ConnectionCenterUi &ui);
    static void _build_actions(QVBoxLayout *r_vbox, ConnectionCenterUi &ui);
};
