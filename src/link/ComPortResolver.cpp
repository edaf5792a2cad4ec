/*
 * Resolves a Com number to a device path from the environment, then the per-user settings, then
 * the platform default; the first non-empty answer wins.
 */
#include "ComPortResolver.h"

#include "common/UserSettings.h"

#include <QSettings>

QString devicePathForPort(int port)
{
    const QByteArray variable = "QUORVANTA_COM" + QByteArray::number(port);
    const QString fromEnvironment = qEnvironmentVariable(variable.constData());
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const auto settings = openUserSettings();
    const QString fromSettings =
        settings->value(QStringLiteral("Ports/Com%1").arg(port)).toString();
    if (!fromSettings.isEmpty())
        return fromSettings;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    // Com 1 gives /dev/ttyS0, because these device names count from zero.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
#endif
}
