#include "app/security/package_form.h"

#include <QJsonObject>
#include <QStringList>

namespace package_form {

PortTextError::PortTextError(const QString &text)
    : std::invalid_argument(
        QStringLiteral("port text is not a decimal integer: '%1'").arg(text).toStdString())
{
}

int port_or(const QString &text, int fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    bool ok = false;
    const int port = t.toInt(&ok, 10);
    if (!ok)
        throw PortTextError(t);
    return port;
}

std::pair<QString, int> split_relay(const QString &relay_raw, int default_port)
{
    const QString raw = relay_raw.trimmed();
    const int colon = raw.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        return {raw.left(colon).trimmed(), port_or(raw.mid(colon + 1), default_port)};
    if (!raw.isEmpty())
        return {raw, default_port};
    return {QStringLiteral("127.0.0.1"), default_port};
}

QString summary(const r17_remote_agent::AgentBundleResult &res, bool key_lock)
{
    const QJsonObject &preset = res.preset;
    // The builder leaves out a relay that names this machine: on the far side it would name
    // that machine, whose own relay it then uses, as with no relay at all.
    const QString relay_host = preset.value(QLatin1String("relay_host")).toString().trimmed();
    const QString relay = relay_host.isEmpty()
        ? QStringLiteral("Ayarlanmadı (karşı bilgisayar kendi yerel rölesini kullanır)")
        : relay_host + QLatin1Char(':')
            + QString::number(preset.value(QLatin1String("relay_port")).toInt());
    return QStringList{
        QStringLiteral("✔ KARŞI TARAF SÜREKLİ ERİŞİM PAKETİ BAŞARIYLA OLUŞTURULDU!"),
        QString(68, QChar(0x2501)),
        QStringLiteral("• ZIP Arşivi   : ") + res.zip_path,
        QStringLiteral("• Açık Klasör  : ") + res.folder,
        QStringLiteral("• Kurum / Grup : ")
            + preset.value(QLatin1String("organization")).toString(),
        QStringLiteral("• Röle Sunucu  : ") + relay,
        QStringLiteral("• Yönetici Ed25519 Kilidi: ")
            + (key_lock ? QStringLiteral("AKTİF") : QStringLiteral("Parola + Ed25519 Doğrulamalı")),
        QString(),
        QStringLiteral("Karşı bilgisayara bu ZIP dosyasını gönderip:"),
        QStringLiteral("  ▸ Windows'ta: 'Windows_Karsi_Taraf_Kurulum_ve_Baslat.bat'"),
        QStringLiteral("  ▸ Linux'ta  : './Linux_Karsi_Taraf_Kurulum_ve_Baslat.sh'"),
        QStringLiteral("kurucusunu çalıştırın. Kurulumdan sonra gözetimsiz erişim ayarını ve "
                       "bağlantı durumunu doğrulayın."),
        QStringLiteral("macOS için yerel derleme ayrıca gereklidir."),
    }
        .join(QLatin1Char('\n'));
}

} // namespace package_form
