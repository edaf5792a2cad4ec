#pragma once

#include <QChar>
#include <QStringList>

// The RPM-site names of a fuel map's 16 rows, in the sets the ECU's RPM ranges use (bits 2-3
// of the configuration byte), as the table view, the 3D chart's series and its RPM readout
// show them.
namespace MapLabels {

// Row labels 1..16 of the table view, by bits 2-3 of the configuration byte.
QStringList tableRows(int configByte);
// The label at the right end of a table row: "Aux" for row 1, else the row's label.
QString tableRowRight(int configByte, int row);
// The chart's series labels: type "A" ECUs as the table; others by bit 2, then bit 3.
QStringList chartSeries(QChar ecuType, int configByte);
// The chart window's RPM readout texts 1..16 (by bit 3, then bit 2).
QStringList rpmReadouts(int configByte);

} // namespace MapLabels
