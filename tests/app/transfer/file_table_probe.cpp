#include "tests/app/transfer/file_table_probe.h"

#include <QApplication>
#include <QInputDialog>
#include <QJsonObject>
#include <QTableWidget>
#include <QTimer>

namespace file_table_probe {

int row_named(const QTableWidget *table, const QString &name)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *item = table->item(r, 0);
        if (item && item->data(Qt::UserRole).toJsonObject().value("name").toString() == name)
            return r;
    }
    return -1;
}

void answer_next_input(const QString &text)
{
    // The dialog runs its own event loop; this timer keeps firing inside it.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            dialog->setTextValue(text);
            dialog->accept();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace file_table_probe
