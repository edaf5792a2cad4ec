#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct RecordingData;

// What gives a fuel map's sites their meaning, as a recording tells it: the ECU type, the MAP
// sensor and the RPM range (bits 0-3 of the configuration byte) and the load scale. Two
// setups agree when they name every site alike; recordings pooled into one suggestion must.
struct EngineSetup
{
    QString ecuType;
    int configByte = 0;
    bool extendedScale = false;

    int mapSensor() const { return configByte & 3; }
    int rpmRange() const { return configByte & 12; }
    // The sites as the terminal labels the fuel map's grid (16 each).
    QStringList rpmLabels() const;
    QStringList loadLabels() const;
    // "E.C.U. B, MAP sensor 2, RPM range 0", with ", 55psi scale" where that scale is shown.
    QString text() const;
    // What differs from `other` ("E.C.U. A against B; MAP sensor 1 against 2"); empty when
    // both name the sites alike.
    QString differenceFrom(const EngineSetup &other) const;

    // The setup a recording was made with: nothing when it does not say (recordings made
    // before they carried it); when it changes within the recording, nothing and `changed`
    // says where and how.
    static std::optional<EngineSetup> of(const RecordingData &data, QString *changed);
};
