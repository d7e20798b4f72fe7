// PlaceholderTint - keeps the hint text of empty inputs lighter than typed text. A stylesheet
// that sets `color` gives Qt 5 the same colour for both, so a hint would read as filled in.
#pragma once

#include <QObject>

class QWidget;

class PlaceholderTint : public QObject
{
    Q_OBJECT
public:
    /// Watches every widget of the application from now on; the tint lives as long as it.
    static void install(QObject *application);

    /// Gives a line edit or text edit a hint colour halfway between its text and its
    /// background, in every colour group; other widgets are left alone.
    static void apply(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
