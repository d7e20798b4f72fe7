// palette - the application's colours by name. Style sheets written here name a colour as
// "$name" (the constant's name in lower case) and pass through qss(), which puts the value in;
// painting code takes the constants themselves.
#pragma once

#include <QString>

namespace palette {

// Surfaces, from the window behind everything to the cards and inputs on top.
inline constexpr char WINDOW[] = "#F4F7FB";
inline constexpr char SURFACE[] = "#FFFFFF";
inline constexpr char SURFACE_SUBTLE[] = "#F8FAFC";
inline constexpr char SURFACE_HOVER[] = "#F1F5F9";
inline constexpr char FOCUS_FILL[] = "#FBFEFC";

// Lines: card and table borders, then the stronger borders of inputs and buttons.
inline constexpr char LINE[] = "#E2E8F0";
inline constexpr char LINE_STRONG[] = "#CBD5E1";

// Text, from the darkest to the faintest.
inline constexpr char TEXT[] = "#0F172A";
inline constexpr char TEXT_STRONG[] = "#334155";
inline constexpr char TEXT_SECONDARY[] = "#475569";
inline constexpr char TEXT_MUTED[] = "#64748B";
inline constexpr char TEXT_FAINT[] = "#94A3B8";

// The green accent: titles, selection, primary buttons and every "ready" state.
inline constexpr char ACCENT[] = "#15803D";
inline constexpr char ACCENT_DARK[] = "#166534";
inline constexpr char ACCENT_SOFT[] = "#ECFDF5";
inline constexpr char ACCENT_TINT[] = "#D1FAE5";
inline constexpr char ACCENT_LINE[] = "#86EFAC";

// Information (blue), warnings (amber) and danger (red).
inline constexpr char INFO[] = "#0284C7";
inline constexpr char INFO_DARK[] = "#0369A1";
inline constexpr char INFO_SOFT[] = "#F0F9FF";
inline constexpr char WARN[] = "#D97706";
inline constexpr char WARN_DARK[] = "#B45309";
inline constexpr char DANGER[] = "#DC2626";
inline constexpr char DANGER_DARK[] = "#B91C1C";

/// `sheet` with every "$name" of a colour above replaced by its value; a "$" word that names
/// no colour stays as it is.
QString qss(const char *sheet);
/// The colour of one name ("accent", "text_muted"); an empty text for an unknown name.
QString colour(QStringView name);

} // namespace palette
