#pragma once

#include <memory>
#include <QSettings>

// The per-user settings store of the terminal. Tests redirect it with XDG_CONFIG_HOME or
// QSettings::setPath.
std::unique_ptr<QSettings> openUserSettings();
