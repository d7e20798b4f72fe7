// The key lock on the real channel: a host prepared by a controller admits only that device,
// even to another device with a right password, and records each refusal.
#include "tests/components/network_engine/host_server_fixture.h"

namespace {

const char LOCK_REFUSED[] = "Anahtar kilidi: yönetici olmayan cihaz reddedildi";

} // namespace

class KeyLockTest : public HostServerTest
{
protected:
    /// How the host answers a login of `who` with the password; Other when it admits it.
    ErrorReason login_as(DeviceIdentity &who, const QString &password)
    {
        ConnectRequest r;
        r.identity = &who;
        r.target_input = QStringLiteral("127.0.0.1:%1").arg(port);
        r.password = password;
        r.requested_mode = QStringLiteral("full");
        r.trust_callback = [](const QString &, const QString &) {
            return true;
        };
        try {
            connect_to_remote_device(r)->close();
        } catch (const SecurityError &e) {
            last_error = e.message();
            return e.reason();
        }
        return ErrorReason::Other;
    }

    QString last_error;
};

TEST_F(KeyLockTest, OnlyTheControllerGetsInEvenWithTheRightPassword)
{
    host_id->set_controller_key(client_id->public_key_b64(), true);
    DeviceIdentity third(home.filePath(QStringLiteral("third")));
    for (const char *password : {"kalici-parola-1", "gecici12", "yanlis-parola"}) {
        EXPECT_EQ(
            login_as(third, QString::fromLatin1(password)), ErrorReason::ControllerKeyRequired)
            << password;
    }
    EXPECT_EQ(last_error,
        QStringLiteral("Karşı bilgisayar anahtar kilidiyle korunuyor: yalnız onu kuran yönetici "
                       "bilgisayar bağlanabilir."));
    EXPECT_TRUE(audit_has(QString::fromUtf8(LOCK_REFUSED)));
    // The controller still needs its password; refusals of the others cost it no guesses.
    EXPECT_EQ(login_as(*client_id, QStringLiteral("yanlis-parola")), ErrorReason::WrongPassword);
    EXPECT_EQ(login_as(*client_id, QStringLiteral("kalici-parola-1")), ErrorReason::Other);
    EXPECT_EQ(login_as(*client_id, QStringLiteral("gecici12")), ErrorReason::Other);
}

TEST_F(KeyLockTest, ALockWithoutAKeyAdmitsNobodyAndNoLockAdmitsAnyone)
{
    DeviceIdentity third(home.filePath(QStringLiteral("third")));
    host_id->set_controller_key(QString(), true);
    EXPECT_EQ(login_as(*client_id, QStringLiteral("kalici-parola-1")),
        ErrorReason::ControllerKeyRequired);
    // The key alone, without the lock, restricts nothing.
    host_id->set_controller_key(client_id->public_key_b64(), false);
    EXPECT_EQ(login_as(third, QStringLiteral("kalici-parola-1")), ErrorReason::Other);
}
