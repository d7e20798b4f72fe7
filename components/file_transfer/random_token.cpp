#include "components/file_transfer/random_token.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace file_transfer {

QString random_token()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

} // namespace file_transfer
