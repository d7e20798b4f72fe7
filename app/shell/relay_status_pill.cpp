#include "app/shell/relay_status_pill.h"

#include <QLabel>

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
        colour = QStringLiteral("#15803D");
        tooltip = QStringLiteral("Röle sunucusuna kayıtlısınız; ID ile bağlanılabilir.");
    } else if (status == QLatin1String("rejected")) {
        text = QStringLiteral("● Kayıt reddedildi: ") + detail;
        colour = QStringLiteral("#B91C1C");
        tooltip = QStringLiteral("Röle kaydı reddedildi (saat farkını kontrol edin).");
    } else if (status == QLatin1String("unreachable")) {
        text = QStringLiteral("● Röleye ulaşılamıyor");
        colour = QStringLiteral("#B91C1C");
        tooltip = QStringLiteral("Denenen: ") + detail;
    } else {
        text = QStringLiteral("● Bağlanıyor…");
        colour = QStringLiteral("#B45309");
        tooltip = QStringLiteral("Röle sunucusuna bağlanılıyor.");
    }
    pill->setText(network_engine::clean_text(text, 80));
    pill->setToolTip(tooltip);
    pill->setStyleSheet(QStringLiteral("background-color: #F8FAFC; color: ") + colour
        + QStringLiteral("; border: 1px solid #CBD5E1; border-radius: 8px; padding: 6px 10px; "
                         "font-size: 11.5px; font-weight: 700;"));
}
