// FontRegistrar - registers the application's font files from the program folders.
#pragma once

#include <functional>

#include <QStringList>

class FontRegistrar
{
public:
    using AddFont = std::function<void(const QString &path)>;

    /// For each file ("Roboto-Bold.ttf", then "RobotoMono-Bold.ttf") and within it each folder
    /// in order, hands every existing path to add_font. Returns the paths handed over.
    static QStringList register_fonts(const QStringList &folders, const AddFont &add_font);

    /// The same with QFontDatabase, from BASE_DIR and the executable's folder.
    static void register_application_fonts();
};
