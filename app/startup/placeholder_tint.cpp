#include "app/startup/placeholder_tint.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

QColor halfway(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2,
        (a.alpha() + b.alpha()) / 2);
}

bool shows_placeholders(const QObject *object)
{
    return qobject_cast<const QLineEdit *>(object) || qobject_cast<const QTextEdit *>(object)
        || qobject_cast<const QPlainTextEdit *>(object);
}

} // namespace

void PlaceholderTint::install(QObject *application)
{
    application->installEventFilter(new PlaceholderTint(application));
}

void PlaceholderTint::apply(QWidget *widget)
{
    if (!shows_placeholders(widget))
        return;
    QPalette palette = widget->palette();
    bool changed = false;
    for (const QPalette::ColorGroup group :
        {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor hint =
            halfway(palette.color(group, QPalette::Text), palette.color(group, QPalette::Base));
        if (palette.color(group, QPalette::PlaceholderText) != hint) {
            palette.setColor(group, QPalette::PlaceholderText, hint);
            changed = true;
        }
    }
    // Setting the palette sends one more change, which then finds nothing to do.
    if (changed)
        widget->setPalette(palette);
}

bool PlaceholderTint::eventFilter(QObject *watched, QEvent *event)
{
    // The stylesheet rewrites a widget's palette whenever it polishes it again; each time
    // the widget hears of a palette change, and the hint is tinted anew.
    if (event->type() == QEvent::PaletteChange && watched->isWidgetType())
        apply(static_cast<QWidget *>(watched));
    return false;
}
