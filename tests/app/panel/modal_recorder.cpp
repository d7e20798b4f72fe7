#include "tests/app/panel/modal_recorder.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

ModalRecorder::ModalRecorder()
{
    // A modal dialog runs its own event loop; this timer keeps firing inside it.
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalRecorder::_answer_modal);
    m_timer.start();
}

void ModalRecorder::_answer_modal()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        boxes.append({box->windowTitle(), box->text(), box->textFormat()});
        box->done(QMessageBox::Ok);
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        ++file_dialogs;
        if (file_dialog_handler)
            file_dialog_handler(dialog);
        else
            dialog->reject();
    }
}
