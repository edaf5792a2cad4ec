#pragma once

#include <QString>

// A cell of a fuel map: its RPM site (row) and load site (column), each 1 to 16; 0 for none.
struct MapCell
{
    int rpmSite = 0;
    int loadSite = 0;
    bool valid() const { return rpmSite >= 1 && rpmSite <= 16 && loadSite >= 1 && loadSite <= 16; }
    friend bool operator==(MapCell, MapCell) = default;
};

// The live value record decoded from every complete screen: texts as the windows and logs
// show them, numbers for dials and bars, and the ECU's flag bytes.
struct LiveValues
{
    // Header
    QString ecuType;
    int runningRefPoint = 0; // load site where the engine runs (code - 47)
    int runningPage = 0;     // RPM site where the engine runs
    QString lineField = QStringLiteral("00.00");
    int lineNumber = 0;

    // Data fields
    int errorBits = 0;
    QString injText;
    bool injUnitSt = false;
    QString rpmText = QStringLiteral(" 0000");
    int rpm = 0;
    QString loadText = QStringLiteral(" 00");
    int load = 0;
    QString timingText = QStringLiteral("00");
    int timing = 0;
    QString tpsText = QStringLiteral("00");
    int tps = 0;
    QString waterText = QStringLiteral(" 00");
    int water = 0;
    QString airText = QStringLiteral(" 00");
    int air = 0;
    QString afrText = QStringLiteral("00.00");
    QString afrNumber;
    QString batteryText = QStringLiteral("00.00");
    QString auxPortText;
    QString auxInjText;
    QString pwmText;
    QString auxAirText;
    QString refPointText = QStringLiteral("0");
    int selectedRefPoint = 0;
    QString pageText;
    int selectedPage = 0;
    int ecuBits = 0;
    int alarmBits = 0;
    int modeBits = 0;
    int statusBits = 0;
    int configByte = 0;
    int outputBits = 0;
    QString fuelPressText = QStringLiteral("00");
    QString oilText = QStringLiteral("00");
    QString flexText = QStringLiteral("00");
    QString alarmsText = QStringLiteral("00");

    // Derived
    QString statusText;
    bool tpsCal = false;
    QString auxText;
    bool auxOutOn = false;
    bool fanOn = false;
    bool auxInOn = false;
    QString errorText;

    bool halfRate() const { return modeBits & 32; }
    int mapSensorType() const { return configByte & 3; }
    int rpmRange() const { return configByte & 12; }
    // Where the engine runs, and the cell selected on the programmer (a site above 16 is 1).
    MapCell runningCell() const { return {runningPage, runningRefPoint}; }
    MapCell selectedCell() const
    {
        return {selectedPage > 16 ? 1 : selectedPage, selectedRefPoint > 16 ? 1 : selectedRefPoint};
    }

    // Back to the blank texts of a new session; other fields keep their values.
    void blank();
};
