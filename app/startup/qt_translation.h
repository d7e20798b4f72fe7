// QtTranslation - Qt's own texts in Turkish: the buttons of message boxes, the file dialog and
// the input dialog, the line edits' context menu.
#pragma once

#include <QStringList>

class QCoreApplication;

class QtTranslation
{
public:
    /// Qt's Turkish catalogue for its base module.
    static constexpr const char *CATALOGUE = "qtbase_tr";

    /// Qt's own translations folder, then "translations" beside the program.
    static QStringList folders();
    /// Loads the catalogue from the first folder that has it and installs it in the
    /// application, which keeps it. False when none has it: Qt's texts stay English.
    static bool install(QCoreApplication &app, const QStringList &search = folders());
};
