// Log texts from files: the .QVL reader, the logger's chart rebuild and CSV export, playback,
// and the conversion of the ECU's own log. One terminal and one gauges model serve the whole
// run, reset after each input; on a few inputs a new pair runs the same input and must end
// the same.
#include "common/TextCodec.h"
#include "FuzzApp.h"
#include "logging/LogFormat.h"
#include "logging/PlaybackModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Rig : TerminalParts
{
    PlaybackModel playback{terminal.session(), terminal.live(), terminal.sharedLog()};

    void run(const QString &text, bool halfRate)
    {
        LogFormat::Reader reader(text);
        while (const auto record = reader.next())
            (void)record->number(LogFormat::Rpm);

        LoggerModel &logger = terminal.logger();
        logger.setTextFromEditor(text);
        logger.redrawChart();
        logger.showStatistic(LoggerModel::Statistic::Average);
        logger.chart().setCursor(logger.chart().sampleCount() / 2);
        logger.selectCursorRecord();
        (void)LogFormat::csvOf(text);

        terminal.sharedLog().replace(text);
        playback.load();
        playback.play();
        for (int tick = 0; tick < 64 && playback.playing(); ++tick)
            playback.tick();

        (void)LogFormat::convertEcuLog(text, halfRate, clock.now());
    }

    QStringList state()
    {
        QStringList s = PanelSnapshot::state(terminal.panel()) +
                        PanelSnapshot::state(terminal.logger().panel()) +
                        PanelSnapshot::state(playback.panel());
        s << QString::number(terminal.logger().chart().sampleCount())
          << QString::number(playback.chart().sampleCount())
          << QString::number(playback.playCount());
        return s;
    }

    void reset(PanelSnapshot &main, PanelSnapshot &logger, PanelSnapshot &gauges)
    {
        QCoreApplication::sendPostedEvents();
        playback.stop();
        playback.tickTimer().stop();
        playback.blinkTimer().stop();
        playback.chart().clear();
        terminal.logger().setTextFromEditor(QString());
        terminal.logger().chart().clear();
        terminal.sharedLog().clear();
        op.clear();
        main.restore();
        logger.restore();
        gauges.restore();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    static Rig &rig = *new Rig;
    static PanelSnapshot &main = *new PanelSnapshot(rig.terminal.panel());
    static PanelSnapshot &logger = *new PanelSnapshot(rig.terminal.logger().panel());
    static PanelSnapshot &gauges = *new PanelSnapshot(rig.playback.panel());
    const QString text =
        TextCodec::decode(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    rig.run(text, size % 2 == 1);
    if (checkRound()) {
        const auto fresh = std::make_unique<Rig>();
        fresh->run(text, size % 2 == 1);
        if (fresh->state() != rig.state())
            __builtin_trap(); // the last input's effects leaked into this one
    }
    rig.reset(main, logger, gauges);
    return 0;
}
