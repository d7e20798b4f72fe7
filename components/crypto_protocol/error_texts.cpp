#include "components/crypto_protocol/error_texts.h"

#include <QDir>

namespace crypto_protocol {

QString reason_text(ErrorReason reason)
{
    switch (reason) {
    case ErrorReason::WrongPassword:
        return QStringLiteral("Parola hatalı. Karşı cihazdaki oturum parolasını veya gözetimsiz "
                              "erişim parolasını kontrol edin.");
    case ErrorReason::FingerprintMismatch:
        return QStringLiteral("Karşı cihazın parmak izi kayıtlı parmak iziyle eşleşmiyor. "
                              "Bağlantı güvenlik nedeniyle kesildi; parola gönderilmedi.");
    case ErrorReason::FingerprintRefused:
        return QStringLiteral("Karşı cihazın parmak izi onaylanmadı. Bağlantı iptal edildi; "
                              "parola gönderilmedi.");
    case ErrorReason::RefusedByHost:
        return QStringLiteral("Karşı taraf bağlantı isteğini reddetti.");
    case ErrorReason::Timeout:
        return QStringLiteral(
            "Karşı cihaz zamanında yanıt vermedi; bağlantı zaman aşımına uğradı.");
    case ErrorReason::ProtocolError:
        return QStringLiteral("Karşı cihazdan geçersiz veri alındı. Bağlantı güvenlik nedeniyle "
                              "kapatıldı.");
    case ErrorReason::ConnectionLost:
        return QStringLiteral("Bağlantı koptu.");
    case ErrorReason::RateLimited:
        return QStringLiteral("Çok fazla hatalı parola denemesi yapıldı. Lütfen bir süre sonra "
                              "tekrar deneyin.");
    case ErrorReason::Storage:
        return QStringLiteral("Güvenlik verileri diske yazılamadı.");
    case ErrorReason::SessionPasswordRetired:
        return QStringLiteral("Oturum şifresi çok sayıda hatalı deneme nedeniyle devre dışı "
                              "bırakıldı; karşı taraftan yeni şifre isteyin.");
    case ErrorReason::ControllerKeyRequired:
        return QStringLiteral("Karşı bilgisayar anahtar kilidiyle korunuyor: yalnız onu kuran "
                              "yönetici bilgisayar bağlanabilir.");
    case ErrorReason::Other:
        break;
    }
    return QStringLiteral("Güvenlik hatası.");
}

SecurityError security_error(ErrorReason reason)
{
    return SecurityError(reason, reason_text(reason));
}

SecurityError protocol_error()
{
    return security_error(ErrorReason::ProtocolError);
}

SecurityError tampered_frame_error()
{
    return SecurityError(ErrorReason::ProtocolError,
        QStringLiteral("Şifreli paket doğrulanamadı (bozulmuş, tekrarlanmış veya sırası "
                       "değişmiş). Bağlantı güvenlik nedeniyle kapatıldı."));
}

SecurityError oversized_frame_error()
{
    return SecurityError(ErrorReason::ProtocolError,
        QStringLiteral("Karşı cihazdan izin verilen boyutu (16 MiB) aşan bir paket geldi. "
                       "Bağlantı kapatıldı."));
}

SecurityError channel_closed_error()
{
    return SecurityError(ErrorReason::ConnectionLost, QStringLiteral("Bağlantı kapatıldı."));
}

SecurityError bad_signature_error()
{
    return SecurityError(ErrorReason::ProtocolError,
        QStringLiteral("Karşı cihazın kimliği doğrulanamadı (geçersiz Ed25519 imzası). "
                       "Bağlantı kesildi."));
}

SecurityError bad_host_confirmation_error()
{
    return SecurityError(ErrorReason::ProtocolError,
        QStringLiteral("Karşı cihaz parola doğrulamasını kanıtlayamadı. Bağlantı güvenlik "
                       "nedeniyle kesildi."));
}

SecurityError approval_timeout_error()
{
    return SecurityError(ErrorReason::Timeout,
        QStringLiteral("Karşı taraf bağlantı isteğini zamanında onaylamadı."));
}

SecurityError storage_error(const QString &path)
{
    return SecurityError(ErrorReason::Storage,
        QStringLiteral("Güvenlik verileri okunamadı veya yazılamadı: %1")
            .arg(QDir::toNativeSeparators(path)));
}

} // namespace crypto_protocol
