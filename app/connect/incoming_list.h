// IncomingList - the card under the connection centre's two cards: quick access to saved
// machines (filled by the directory) and, while someone is connected here, who that is.
#pragma once

class QFrame;
class QWidget;
struct ConnectionCenterUi;

class IncomingList
{
public:
    /// The card, without a parent. The status tick fills the incoming table.
    static QFrame *build(ConnectionCenterUi &ui);

private:
    static QWidget *_build_incoming(ConnectionCenterUi &ui);
};
