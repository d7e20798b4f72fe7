#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "components/ui_components.h"

namespace ui_components {

ContentComboBox::ContentComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
        updateGeometry();
    });
}

QSize ContentComboBox::sizeHint() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QString text = currentText().isEmpty() ? placeholderText() : currentText();
    const QSize content(
        fontMetrics().horizontalAdvance(text) + iconSize().width() + 8, fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, content, this);
}

QSize ContentComboBox::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace ui_components
