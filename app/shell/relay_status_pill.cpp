#include "app/shell/relay_status_pill.h"

#include <QLabel>

#include "app/foundation/palette.h"
#include "components/network_engine.h"

void RelayStatusPill::apply(QLabel *pill, const QString &status, const QString &detail)
{
    if (!pill)
        return;
    QString text;
    QString colour;
    QString tooltip;
    if (status == QLatin1String("registered")) {
        text = QStringLiteral("● Röleye kayıtlı");
        colour = QLatin1String(palette::ACCENT);
        tooltip = QStringLiteral("Röle sunucusuna kayıtlısınız; ID ile bağlanılabilir.");
    } else if (status == QLatin1String("rejected")) {
        text = QStringLiteral("● Kayıt reddedildi: ") + detail;
        colour = QLatin1String(palette::DANGER_DARK);
        tooltip = QStringLiteral("Röle kaydı reddedildi (saat farkını kontrol edin).");
    } else if (status == QLatin1String("unreachable")) {
        text = QStringLiteral("● Röleye ulaşılamıyor");
        colour = QLatin1String(palette::DANGER_DARK);
        tooltip = QStringLiteral("Denenen: ") + detail;
    } else {
        text = QStringLiteral("● Bağlanıyor…");
        colour = QLatin1String(palette::WARN_DARK);
        tooltip = QStringLiteral("Röle sunucusuna bağlanılıyor.");
    }
    pill->setText(network_engine::clean_text(text, 80));
    pill->setToolTip(tooltip);
    pill->setStyleSheet(palette::qss("background-color: $surface_subtle; color: %1; border: 1px "
                                     "solid $line_strong; border-radius: 8px; padding: 6px 10px; "
                                     "font-size: 11.5px; font-weight: 700;")
                            .arg(colour));
}
