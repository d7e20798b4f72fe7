#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/ui_components.h"

namespace ui_components {

namespace {

QString button_object_name(ButtonLook look)
{
    switch (look) {
    case ButtonLook::Primary:
        return QStringLiteral("PrimaryBtn");
    case ButtonLook::Info:
        return QStringLiteral("InfoBtn");
    case ButtonLook::Warn:
        return QStringLiteral("WarnBtn");
    case ButtonLook::Danger:
        return QStringLiteral("DangerBtn");
    case ButtonLook::Plain:
        break;
    }
    return {};
}

QString card_object_name(CardLook look)
{
    switch (look) {
    case CardLook::Subtle:
        return QStringLiteral("SubtleBox");
    case CardLook::Accent:
        return QStringLiteral("AccentCard");
    case CardLook::Card:
        break;
    }
    return QStringLiteral("CardFrame");
}

} // namespace

QPushButton *make_button(const QString &text, const Tooltip &tooltip, ButtonLook look)
{
    auto *button = new QPushButton(text);
    button->setToolTip(tooltip.text());
    button->setObjectName(button_object_name(look));
    return button;
}

QCheckBox *make_check_box(const QString &text, const Tooltip &tooltip)
{
    auto *box = new QCheckBox(text);
    box->setToolTip(tooltip.text());
    return box;
}

QLabel *make_label(const QString &text, LabelFlags flags)
{
    auto *label = new QLabel(text);
    if (flags.testFlag(PlainText))
        label->setTextFormat(Qt::PlainText);
    label->setWordWrap(flags.testFlag(WordWrap));
    return label;
}

QLabel *make_label(const QString &text, const StyleSheet &style, LabelFlags flags)
{
    QLabel *label = make_label(text, flags);
    label->setStyleSheet(style.text());
    return label;
}

QFrame *make_card(CardLook look, const QMargins &margins, QVBoxLayout **layout)
{
    auto *card = new QFrame;
    card->setObjectName(card_object_name(look));
    *layout = new QVBoxLayout(card);
    (*layout)->setContentsMargins(margins);
    return card;
}

} // namespace ui_components
