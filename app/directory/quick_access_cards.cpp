#include "app/directory/quick_access_cards.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/directory/contact_endpoint.h"
#include "app/foundation/palette.h"
#include "app/foundation/runtime_error_hook.h"
#include "components/ui_components.h"

using crypto_protocol::OrderedRecord;

namespace {

constexpr int MAX_CARDS = 3;

void empty_row(QBoxLayout *row)
{
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QFrame *card(const OrderedRecord &r, int bound_port, const QuickAccessCards::Actions &actions)
{
    const ContactEndpoint e = ContactEndpoint::of(r, bound_port);
    const QString name =
        r.text(QStringLiteral("name")).isEmpty() ? e.id : r.text(QStringLiteral("name"));
    const QString os = r.text(QStringLiteral("os")).isEmpty() ? QStringLiteral("Windows / Linux")
                                                              : r.text(QStringLiteral("os"));
    // A machine saved by address is reached, and shown, by its address.
    const QString where = e.by_id() ? QStringLiteral("ID: ") + e.display_target()
                                    : QStringLiteral("Adres: ") + e.display_target();
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("SubtleBox"));
    auto *h = new QHBoxLayout(frame);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(12);
    auto *info_v = new QVBoxLayout;
    info_v->setSpacing(2);
    // Names and notes may come from other machines: never markup.
    info_v->addWidget(ui_components::make_label(name,
        ui_components::StyleSheet(
            palette::qss("color: $text; font-size: 13.5px; font-weight: 700;")),
        ui_components::PlainText | ui_components::WordWrap));
    info_v->addWidget(ui_components::make_label(where + QStringLiteral("  •  ") + os,
        ui_components::StyleSheet(palette::qss(
            "font-family: 'Roboto Mono', 'Consolas', monospace; color: $text_secondary; "
            "font-size: 12px;")),
        ui_components::PlainText | ui_components::WordWrap));
    h->addLayout(info_v, 1);
    auto *btn_qc = new QPushButton(QStringLiteral("Hızlı Bağlan"));
    btn_qc->setObjectName(QStringLiteral("PrimaryBtn"));
    btn_qc->setToolTip(name + QStringLiteral(" (") + e.display_target()
        + QStringLiteral(") bilgisayarına bağlan"));
    const QString target = e.display_target();
    const auto connect_to = actions.connect;
    RuntimeErrorHook::connect_guarded(
        btn_qc, btn_qc, &QPushButton::clicked, "quick connect", [connect_to, target] {
            connect_to(target);
        });
    h->addWidget(btn_qc);
    return frame;
}

void add_empty_state(QBoxLayout *row, const QuickAccessCards::Actions &actions)
{
    auto *label = new QLabel(QStringLiteral("Henüz kayıtlı cihazınız yok.\nSık bağlandığınız "
                                            "bilgisayarları cihaz listenize ekleyin."));
    label->setObjectName(QStringLiteral("PageCaption"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    auto *add = new QPushButton(QStringLiteral("Cihaz ekle"));
    add->setToolTip(QStringLiteral("Hızlı erişim için cihaz listenize bir bilgisayar ekleyin"));
    const auto add_machine = actions.add_machine;
    RuntimeErrorHook::connect_guarded(
        add, add, &QPushButton::clicked, "_show_add_contact_dialog", add_machine);
    row->addWidget(add);
}

} // namespace

void QuickAccessCards::rebuild(QBoxLayout *row, const QVector<OrderedRecord> &contacts,
    const QString &own_id, int bound_port, const Actions &actions)
{
    empty_row(row);
    int shown = 0;
    for (const OrderedRecord &r : contacts) {
        if (shown == MAX_CARDS)
            break;
        if (crypto_protocol::normalize_device_id(r.text(QStringLiteral("id"))) == own_id)
            continue;
        row->addWidget(card(r, bound_port, actions), 1);
        ++shown;
    }
    if (shown == 0)
        add_empty_state(row, actions);
}
