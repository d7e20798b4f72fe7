// FontRegistrar - registers the application's font files from the program folders.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class FontRegistrar
{
public:
    using AddFont = std::function<void(const QString &path)>;

    /// For each file ("Roboto-Bold.ttf", then "RobotoMono-Bold.ttf") and within it each folder
    /// in order, hands every existing path to add_font. Returns the paths handed over.
    static QStringList register_fonts(const QStringList &folders, const AddFont &add_font);

    /// The same with QFontDatabase, from BASE_DIR and the executable's folder, followed by
    /// the symbol fallback.
    static void register_application_fonts();

    /// The face for symbols that the text faces lack (the "⏳" of the connect status), from
    /// Debian's fonts-symbola.
    static constexpr const char *SYMBOL_FONT_FILE = "Symbola_hint.ttf";
    /// Where that package puts it.
    static constexpr const char *SYSTEM_SYMBOL_FONT =
        "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";
    /// Registers the first symbol font found (in each folder, then at SYSTEM_SYMBOL_FONT) and
    /// makes its family the substitute of the faces "Roboto" and "Roboto Mono" resolve to: text
    /// in them then takes a glyph they lack from it. Returns the family, empty when none.
    static QString register_symbol_fallback(const QStringList &folders);
};
