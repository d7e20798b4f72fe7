// What a request may name on Windows besides files and folders of this machine's drives: a
// share of another machine (\\server\share), a device path (\\?\, \\.\), a device by its
// reserved name in any folder ("CON", "nul.txt", "COM1"), or a file's alternate stream or
// another drive's current folder through a colon ("a.txt:gizli", "D:belge"). Each of them is
// refused before the file system is asked anything.
#include <QStringList>

#include "components/network_engine.h"

namespace network_engine {

namespace {

bool reserved_device_name(const QString &component)
{
    // The system ignores an extension and trailing blanks and dots after a device's name.
    QString stem = component.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    for (const char *name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (stem == QLatin1String(name))
            return true;
    }
    if (stem.size() != 4
        || !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar digit = stem.at(3);
    return (digit >= QLatin1Char('1') && digit <= QLatin1Char('9')) || digit == QChar(0x00B9)
        || digit == QChar(0x00B2) || digit == QChar(0x00B3);
}

} // namespace

bool FileRootPolicy::names_device_or_other_machine(const QString &request)
{
    if (request.startsWith(QLatin1String("//")))
        return true;
    const QStringList parts = request.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // A colon belongs only to the drive of an absolute path such as "C:/Users".
        const bool drive = i == 0 && part.size() == 2 && part.at(1) == QLatin1Char(':')
            && part.at(0).isLetter() && request.size() > 2 && request.at(2) == QLatin1Char('/');
        if ((part.contains(QLatin1Char(':')) && !drive) || reserved_device_name(part))
            return true;
    }
    return false;
}

} // namespace network_engine
