// ModalRecorder - answers every modal dialog that a test opens, so no test blocks: message
// boxes are recorded and dismissed, file dialogs go to a handler or are cancelled.
#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QFileDialog;

struct RecordedBox
{
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

class ModalRecorder : public QObject
{
    Q_OBJECT
public:
    ModalRecorder();

    QList<RecordedBox> boxes;
    int file_dialogs = 0;
    /// Runs for a file dialog and must accept or reject it; unset, the dialog is cancelled.
    std::function<void(QFileDialog *)> file_dialog_handler;

private:
    void _answer_modal();

    QTimer m_timer;
};
