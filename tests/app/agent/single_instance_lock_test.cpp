// One agent per place: the lock is held until its holder lets it go, against a second open in
// this very process too (as against another process).
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/agent/single_instance_lock.h"

TEST(SingleInstanceLock, HeldUntilReleasedThenFreeAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("agent.lock"));
    QString error;
    bool held = true;
    auto first = SingleInstanceLock::acquire(path, &error, &held);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_FALSE(held);

    EXPECT_FALSE(SingleInstanceLock::acquire(path, &error, &held));
    EXPECT_TRUE(held);
    EXPECT_EQ(error, QStringLiteral("Bu bilgisayarda başka bir Quorvel ajanı zaten çalışıyor."));

    first.reset();
    auto again = SingleInstanceLock::acquire(path, &error, &held);
    EXPECT_TRUE(again);
    EXPECT_FALSE(held);
}

TEST(SingleInstanceLock, AFolderThatIsNotThereIsAnErrorNotAHeldLock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path =
        QDir(dir.filePath(QStringLiteral("yok"))).filePath(QStringLiteral("a.lock"));
    QString error;
    bool held = true;
    EXPECT_FALSE(SingleInstanceLock::acquire(path, &error, &held));
    EXPECT_FALSE(held);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ajan kilit dosyası açılamadı")))
        << error.toStdString();
}
