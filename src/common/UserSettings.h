#pragma once

#include <QSettings>
#include <memory>

// The per-user settings store of the terminal. Tests redirect it with XDG_CONFIG_HOME or
// QSettings::setPath.
std::unique_ptr<QSettings> openUserSettings();
