#include "tests/support/modal_answerer.h"

#include <QApplication>
#include <QPushButton>

#include "app/launch/unattended_password_prompt_dialog.h"

ModalAnswerer::ModalAnswerer()
{
    // A modal dialog runs its own event loop; the timer keeps firing inside it.
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::_answer);
    m_timer.start();
}

QStringList ModalAnswerer::titles() const
{
    QStringList out;
    for (const AnsweredBox &b : boxes)
        out << b.title;
    return out;
}

void ModalAnswerer::_answer()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (box->property("answerer_seen").toBool())
            return;
        box->setProperty("answerer_seen", true);
        QPushButton *def = box->defaultButton();
        boxes.append({box->windowTitle(), box->text(), box->textFormat(),
            def ? box->standardButton(def) : QMessageBox::NoButton});
        if (on_box)
            on_box(box);
        if (hold)
            return;
        QMessageBox::StandardButton answer =
            box->buttons().size() > 1 ? QMessageBox::No : QMessageBox::Ok;
        if (!script.isEmpty())
            answer = script.takeFirst();
        box->done(answer);
    } else if (auto *prompt = qobject_cast<UnattendedPasswordPromptDialog *>(modal)) {
        if (prompt->property("answerer_seen").toBool())
            return;
        prompt->setProperty("answerer_seen", true);
        ++prompts;
        if (prompt_handler)
            prompt_handler(prompt);
        else
            prompt->reject();
    } else if (modal && other_modal && !modal->property("answerer_seen").toBool()) {
        modal->setProperty("answerer_seen", true);
        other_modal(modal);
    }
}
