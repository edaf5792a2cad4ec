/*
 * Returns the start sound's path: the first candidate that exists, either beside the executable or
 * in the data folder one level up, with the ".." cleaned away. If neither exists, it warns and
 * still returns the path beside the executable.
 */
#include "StartSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString startSoundPath()
{
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QString &candidate :
         {program.filePath(QStringLiteral("driveby.wav")),
          program.filePath(QStringLiteral("../share/quorvanta/driveby.wav"))})
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    qWarning("The start sound driveby.wav was not found beside the program or in "
             "../share/quorvanta.");
    return program.filePath(QStringLiteral("driveby.wav"));
}
