/*
 * Turns an ECU type, a configuration byte and a load-scale flag into the labels and wording of a
 * fuel map's sites, and checks a recording for one setup. Both text and differenceFrom name the
 * load scale only where it changes the load labels. of walks the recording's setup records, skips
 * those without a configuration byte or ECU type, and returns the first setup unless a later one
 * differs.
 */
#include "EngineSetup.h"

#include "live/LoadLabels.h"
#include "live/PageModel.h"
#include "recording/RecordingData.h"
#include "recording/RecordingFormat.h"

QStringList EngineSetup::rpmLabels() const
{
    // Only the RPM range bits choose the labels: configByte & 12 gives 0, 4, 8 or 12.
    return PageModel::siteLabels(PageModel::Sites::Rpm, rpmRange(), {});
}

// An empty ECU type passes a null character as the type.
QStringList EngineSetup::loadLabels() const
{
    // As the fuel map's grid is labelled: its screen is not one that loads by throttle.
    return LoadLabels::labelsFor(ecuType.isEmpty() ? QChar() : ecuType.at(0), mapSensor(), false,
                                 extendedScale);
}

QString EngineSetup::text() const
{
    // The scale is named only where it changes the labels.
    EngineSetup normal = *this;
    // A copy with the scale off: where the extended scale gives the same load labels for this type
    // and sensor, the text leaves the scale out.
    normal.extendedScale = false;
    const bool scaled = extendedScale && loadLabels() != normal.loadLabels();
    return QStringLiteral("E.C.U. %1, MAP sensor %2, RPM range %3%4")
        .arg(ecuType.isEmpty() ? QStringLiteral("?") : ecuType)
        .arg(mapSensor())
        .arg(rpmRange())
        .arg(scaled ? QStringLiteral(", %1 scale")
                          .arg(QString::fromUtf16(RecordingFormat::extendedLoadScale))
                    : QString());
}

QString EngineSetup::differenceFrom(const EngineSetup &other) const
{
    QStringList differences;
    const auto differ = [&](const QString &what, const QString &mine, const QString &theirs) {
        if (mine != theirs)
            differences << QStringLiteral("%1 %2 against %3").arg(what, mine, theirs);
    };
    differ(QStringLiteral("E.C.U."), ecuType, other.ecuType);
    differ(QStringLiteral("MAP sensor"), QString::number(mapSensor()),
           QString::number(other.mapSensor()));
    differ(QStringLiteral("RPM range"), QString::number(rpmRange()),
           QString::number(other.rpmRange()));
    // The scale is compared only when type, sensor and range agree and the labels still differ.
    if (differences.isEmpty() && loadLabels() != other.loadLabels()) {
        const auto scale = [](bool extended) {
            return extended ? QString::fromUtf16(RecordingFormat::extendedLoadScale)
                            : QStringLiteral("normal");
        };
        differ(QStringLiteral("load scale"), scale(extendedScale), scale(other.extendedScale));
    }
    return differences.join(QStringLiteral("; "));
}

std::optional<EngineSetup> EngineSetup::of(const RecordingData &data, QString *changed)
{
    std::optional<EngineSetup> first;
    for (const RecordingData::Setup &s : data.setups) {
        if (s.configByte < 0 || s.ecuType.isEmpty())
            continue; // a record that does not say
        // Only bits 0-3 are kept, so records differing in higher bits agree.
        const EngineSetup setup{s.ecuType, s.configByte & 15,
                                s.loadScale == QStringView(RecordingFormat::extendedLoadScale)};
        if (!first) {
            first = setup;
            continue;
        }
        const QString difference = first->differenceFrom(setup);
        if (!difference.isEmpty()) {
            // Records are named from 1: the record at index 0 is "record 1".
            if (changed)
                *changed = QStringLiteral("the setup changes at record %1 (%2)")
                               .arg(s.record + 1)
                               .arg(difference);
            return std::nullopt;
        }
    }
    // Cleared on success, and also when no record says which setup it used.
    if (changed)
        changed->clear();
    return first;
}
