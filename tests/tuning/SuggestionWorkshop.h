#pragma once

// The map workshop of the suggestion window tests: a terminal on an in-memory line with its
// main window, a map whose block 3 is the fuel map the ECU sends for "T", recordings in a
// temporary folder.
#include "common/TextCodec.h"
#include "maps/ui/MapWorkshop.h"
#include "support/SyntheticRecording.h"
#include "support/WorkshopFixture.h"
#include "transfer/SafeBurn.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace SuggestionWorkshop {

using SyntheticRecording::Stretch;

inline QByteArray image()
{
    QByteArray bytes;
    for (int i = 0; i < 2048; ++i)
        bytes += char(i / 256 == 2 ? 80 + i % 256 / 3 : (i * 7) % 200);
    return bytes;
}

// The fuel map as the ECU sends it for "T": block 3 at 0.05 a step.
inline QByteArray sentFuelMap()
{
    QByteArray text;
    for (int i = 0; i < 256; ++i)
        text += ' ' + QByteArray::number(uchar(image().at(512 + i)) * 5).rightJustified(4, '0');
    return text;
}

// Long enough for a window to be activated, or a recording read, on a machine loaded by other
// builds: a wait ends as soon as what it waits for is done.
constexpr int patientMs = 60000;

struct SuggestionFixture : ::Workshop
{
    QString file(const char *name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // The dialog of a kind that is open over the workshop (one closed before may linger).
    template <typename Dialog> Dialog *shown(QWidget *w)
    {
        for (Dialog *dialog : w->findChildren<Dialog *>())
            if (dialog->isVisible() && QTest::qWaitForWindowExposed(dialog, patientMs))
                return dialog;
        return nullptr;
    }
    // The workshop with the map of image() open.
    MapWorkshop *openMap()
    {
        MapWorkshop *w = open();
        const QString map = dir.filePath(QStringLiteral("car.QVM"));
        TextCodec::writeFile(
            map, SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, image()));
        return w && w->openFile(map) ? w : nullptr;
    }
    // A recording of three cells 10 % lean, one cold and one with 12 samples.
    QString leanRun()
    {
        return file("run.csv", SyntheticRecording::csv({{Stretch::Good, 0x22},
                                                        {Stretch::Good, 0x23},
                                                        {Stretch::Good, 0x55, 12},
                                                        {Stretch::Cold, 0x56},
                                                        {Stretch::Good, 0x24}},
                                                       100, 0.05, [](int) { return 14.7 * 1.1; }));
    }
};

} // namespace SuggestionWorkshop
