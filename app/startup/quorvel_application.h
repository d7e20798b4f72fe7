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
};
