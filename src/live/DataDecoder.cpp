/*
 * Fills a LiveValues record from one screen text by fixed positions counted from 1. Screen wraps
 * the text so reads past its end give empty views and code() gives 0, letting a short screen
 * decode without failing. Most numeric fields keep both the text as sent and a number rounded from
 * it. The status, auxiliary and error words are set by overwriting in a fixed order, so later
 * checks take precedence.
 */
#include "DataDecoder.h"

#include "common/NumberFormat.h"
#include "common/TextNumber.h"
#include "Conversions.h"

#include <cmath>

using namespace Conversions;

// Zero-filled placeholder texts of each field's width, with the running REF point and page at 0.
void LiveValues::blank()
{
    rpmText = QStringLiteral(" 0000");
    loadText = waterText = airText = QStringLiteral(" 00");
    timingText = tpsText = fuelPressText = oilText = flexText = QStringLiteral("00");
    afrText = batteryText = lineField = QStringLiteral("00.00");
    refPointText = QStringLiteral("0");
    runningRefPoint = 0;
    runningPage = 0;
}

namespace {

struct Screen
{
    // A reference only: a Screen must not outlive the text it reads.
    const QString &text;
    // The characters at a position (from 1); what lies past the end reads as nothing.
    QStringView at(int position, int length) const
    {
        const qsizetype start = position - 1;
        if (start >= text.size())
            return {};
        // The length is clipped at the end: with 81 characters, at(80, 2) gives both, while at(82,
        // 2) gives nothing.
        return QStringView(text).mid(start, qMin<qsizetype>(length, text.size() - start));
    }
    int code(int position) const
    {
        const QStringView c = at(position, 1);
        return c.isEmpty() ? 0 : c[0].unicode();
    }
};

int rounded(double value)
{
    // Halves round away from zero: 2.5 gives 3.
    return int(std::lround(value));
}

} // namespace

void decodeDataFields(const QString &text, LiveValues &v)
{
    const Screen s{text};
    v.ecuType = s.at(1, 1).toString();
    // Character codes from '0' (48) map to 1, so '0' to '?' cover 1 to 16; a missing character
    // gives -47.
    v.runningRefPoint = s.code(2) - 47;
    v.runningPage = s.code(3) - 47;
    v.lineField = s.at(30, 7).toString();
    v.lineNumber = rounded(numberOfText(v.lineField));

    v.errorBits = s.code(37);
    // The pulse scale is still the previous screen's: position 74 comes later in the pass.
    const bool halfRate = v.halfRate();
    // Bit 0 of position 72 chooses the "sT" unit over "mS" for the injector text.
    v.injUnitSt = s.code(72) & 1;
    v.injText = pulseValue(s.at(38, 2), halfRate) +
                (v.injUnitSt ? QStringLiteral("sT") : QStringLiteral("mS"));
    v.rpmText = thousands(s.at(40, 2));
    v.rpm = rounded(numberOfText(v.rpmText));
    const QString load = s.at(42, 3).toString();
    v.load = rounded(numberOfText(load));
    // Zero and negative loads both take the " Hg" unit.
    v.loadText = load + (v.load > 0 ? QStringLiteral("psi") : QStringLiteral(" Hg"));
    v.timingText = s.at(45, 2).toString();
    v.timing = rounded(numberOfText(v.timingText));
    v.tpsText = s.at(47, 2).toString();
    v.tps = rounded(numberOfText(v.tpsText));
    v.waterText = s.at(49, 3).toString();
    v.water = rounded(numberOfText(v.waterText));
    v.airText = s.at(52, 3).toString();
    v.air = rounded(numberOfText(v.airText));
    v.afrText = s.at(55, 4).toString();
    v.afrNumber = shortestText(numberOfText(v.afrText));
    v.batteryText = fixedPoint(s.at(59, 2));
    v.auxPortText = pulseValue(s.at(61, 2), halfRate);
    v.auxInjText = pulseValue(s.at(63, 2), halfRate);
    v.pwmText = pwmValue(s.at(65, 2));
    v.auxAirText = pulseValue(s.at(67, 2), halfRate);

    v.selectedRefPoint = s.code(69) - 47;
    // Only values above 16 reset to 1; a value below 1 stays and is rejected later by the
    // display's range checks.
    if (v.selectedRefPoint > 16)
        v.selectedRefPoint = 1;
    v.refPointText = QString::number(v.selectedRefPoint);
    v.selectedPage = s.code(70) - 47;
    // The page text is built before the clamp below, so it keeps the number as decoded.
    v.pageText = QString::number(v.selectedPage);
    if (v.selectedPage > 16)
        v.selectedPage = 1;

    v.ecuBits = s.code(72);
    v.alarmBits = s.code(73);
    v.modeBits = s.code(74);
    v.statusBits = s.code(75);
    v.configByte = s.code(76);
    v.outputBits = s.code(77);
    // With 80 characters or fewer, these four texts keep their previous values, from the last
    // longer screen or from blank().
    if (text.size() > 80) {
        v.fuelPressText = hexByte(s.at(80, 2));
        v.oilText = hexByte(s.at(82, 2));
        v.flexText = hexByte(s.at(84, 2));
        v.alarmsText = hexByte(s.at(86, 2));
    }

    v.statusText = QStringLiteral(".");
    // Bit 32 of the config byte enables the RPM words; when mode bits 1 and 2 are both set,
    // "RPMwot" wins.
    if (v.configByte & 32) {
        if (v.modeBits & 2)
            v.statusText = QStringLiteral("RPMcrs");
        if (v.modeBits & 1)
            v.statusText = QStringLiteral("RPMwot");
    }
    v.tpsCal = false;
    // Bit 8 of the ECU bits overrides any RPM word; tpsCal was cleared first, so it is true only
    // for this screen's "TPS_Cal".
    if (v.ecuBits & 8) {
        if (v.outputBits & 32) {
            v.statusText = QStringLiteral("IDLE");
        } else {
            v.statusText = QStringLiteral("TPS_Cal");
            v.tpsCal = true;
        }
    }
    // A line number that parses as 0 replaces every earlier status with the raw line field.
    if (v.lineNumber == 0)
        v.statusText = v.lineField;

    v.auxOutOn = v.outputBits & 4;
    v.fanOn = v.outputBits & 2;
    v.auxInOn = v.outputBits & 1;
    // When several outputs are on, the priority is AuxINP, then Fan ON, then AuxOUT; with none on,
    // the text stays empty.
    v.auxText.clear();
    if (v.auxOutOn)
        v.auxText = QStringLiteral("AuxOUT");
    if (v.fanOn)
        v.auxText = QStringLiteral("Fan ON");
    if (v.auxInOn)
        v.auxText = QStringLiteral("AuxINP");
    v.errorText = errorWord(v.errorBits);
}
