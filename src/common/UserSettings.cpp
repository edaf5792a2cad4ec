/*
 * Opens a new per-user settings store in the platform's native format, owned by the caller.
 */
#include "UserSettings.h"

std::unique_ptr<QSettings> openUserSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvanta"), QStringLiteral("Terminal"));
}
