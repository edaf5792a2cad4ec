#pragma once

#include <QString>
#include <QStringList>

// The ECU's pages as the REF-points frame shows them: which site labels, axis legends, chart
// scale and REF text format belong to each screen-type letter. Written once as tables.
namespace PageModel {

enum class Sites { None, Rpm, Load, Temperature, BoostA, BoostB, Tps, Numbered };
enum class Format { None, Wide, Split, Plain, Percent, Degrees };
enum class Scale { None, Milliseconds, Percent, DegreesA, DegreesB, DegreesC };
enum class Layout {
    Sites,     // RPM, temperature, boost and TPS pages: hide help and tables, show REF points
    LoadSites, // "m" and "c": hide help and chart, show REF points, tables as they are
    Numbered,  // "# 1" .. "# 16"
    Setup,     // numbered, and the load labels chosen again next time
    Data,      // "D": help shown, REF points hidden
    Main,      // "M": as "D", and the load labels chosen again next time
    LoadTable, // "T", "t": tables and chart hidden, REF points shown
    Table,     // "Z", "z": the table frame shown
};

struct Page
{
    Layout layout;
    Sites sites;
    Scale scale;
    Format format;
};

// The page of a screen-type letter; letters not in the table show the numbered layout only.
Page pageFor(QChar letter);

// Field width of a REF text format, and the label text of field i (from 1) of a REF text.
int fieldWidth(Format format);
QString fieldLabel(Format format, const QString &refText, int field);

// Site labels 1 to 16 of a set (the load set comes from the load labels).
QStringList siteLabels(Sites sites, int rpmRange, const QStringList &loadLabels);

struct Legends
{
    QString suffix;    // after the page name in legend 8
    QString axisName;  // legend 11
    QStringList ticks; // legends 0 to 7
};
Legends legendsFor(Sites sites, int rpmRange, const QStringList &loadLabels);

struct ScaleSet
{
    QString unit; // legend 12
    double top, bottom, upper, lower;
};
ScaleSet scaleFor(Scale scale);

// Whether an edited value is echoed with a degree sign (true), plain (false), or not at all.
enum class Echo { None, Plain, Degrees };
Echo echoFor(QChar letter);

} // namespace PageModel
