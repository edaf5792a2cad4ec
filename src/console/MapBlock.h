#pragma once

#include <QString>

// The whole fuel map as the ECU sends it in the REF text of a "z" or "Z" screen: 256 cell
// records of five characters, RPM-site-major (records 1..16 are RPM site 1 at load sites
// 1..16). A record is a flag ("=" for a cell without a value) and four digits shown as
// "12.34" exactly as received. What lies past the end of a short block reads as nothing.
class MapBlock
{
public:
    static constexpr int sites = 16;
    static constexpr int recordLength = 5;

    // The REF text as filed; its end byte is not part of the block.
    explicit MapBlock(QString text);

    // The five characters of a cell's record (fewer, or none, past the end of the text).
    QString record(int rpmSite, int loadSite) const;
    // The cell's text for the table: "--.--" for a cell without a value, else digits 2-3, a
    // point and digits 4-5 ("." for a record past the end).
    QString cellText(int rpmSite, int loadSite) const;
    // The cell's value for the chart: the number its digits form; the flag is not looked at.
    double cellValue(int rpmSite, int loadSite) const;

private:
    QStringView recordView(int rpmSite, int loadSite) const;

    QString m_text;
};
