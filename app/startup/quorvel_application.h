// QuorvelApplication - the application object; an exception escaping any event handler is
// handed to the runtime error hook and the event loop carries on.
#pragma once

#include <QApplication>

class QuorvelApplication : public QApplication
{
    Q_OBJECT
public:
    QuorvelApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    /// The program's look, before its first window: Qt's own texts in Turkish, the Fusion
    /// style with lighter hints, the application's name and its fonts.
    void apply_look();
};
