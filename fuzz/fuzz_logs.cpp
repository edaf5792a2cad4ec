// Log texts from files: the .QVL reader, the logger's chart rebuild and CSV export, playback,
// and the conversion of the ECU's own log.
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/TextCodec.h"
#include "FuzzApp.h"
#include "link/MemorySerialLine.h"
#include "logging/LogFormat.h"
#include "logging/PlaybackModel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const QString text =
        TextCodec::decode(QByteArray(reinterpret_cast<const char *>(data), int(size)));

    LogFormat::Reader reader(text);
    while (const auto record = reader.next())
        (void)record->number(LogFormat::Rpm);

    MemorySerialLine line;
    ScriptedOperator op;
    ManualClock clock;
    Terminal terminal(line, op, clock);
    LoggerModel &logger = terminal.logger();
    logger.setTextFromEditor(text);
    logger.redrawChart();
    logger.showStatistic(LoggerModel::Statistic::Average);
    logger.chart().setCursor(logger.chart().sampleCount() / 2);
    logger.selectCursorRecord();
    (void)LogFormat::csvOf(text);

    terminal.sharedLog().replace(text);
    PlaybackModel playback(terminal.session(), terminal.live(), terminal.sharedLog());
    playback.load();
    playback.play();
    for (int tick = 0; tick < 64 && playback.playing(); ++tick)
        playback.tick();

    (void)LogFormat::convertEcuLog(text, size % 2 == 1, clock.now());
    return 0;
}
