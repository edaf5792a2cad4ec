// Bytes from the line into the whole per-screen chain: the screen receiver, the data-field
// decoder, the page display, the table view's markers and the live display's control panel,
// with the line switched into and out of transfer mode on the way. One terminal serves the
// whole run; after each input it is reset as a connect resets it, and its panel put back as it
// was when new. On a few inputs a new terminal runs the same input and must end the same.
#include "FuzzApp.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Rig : TerminalParts
{

    Rig() { terminal.start(); }

    void run(const uint8_t *data, size_t size)
    {
        terminal.session().connectLink();
        terminal.live().setWindowActive(true);
        // The table's markers follow the screens too; its loader gives up at once (no block
        // comes).
        terminal.table().loader().setTimeoutMs(0);
        terminal.table().open();
        // The first byte chooses where the line goes into transfer mode and back.
        const size_t switchAt = size > 0 ? data[0] * size / 256 : 0;
        size_t at = size > 0 ? 1 : 0;
        while (at < size) {
            const size_t chunk = std::min<size_t>(1 + (data[at] & 63), size - at);
            const QByteArray bytes(reinterpret_cast<const char *>(data + at), int(chunk));
            if (at <= switchAt && switchAt < at + chunk) {
                terminal.session().enterTransferMode();
                line.feed(bytes);
                terminal.session().resumeStream(true);
            } else {
                line.feed(bytes);
            }
            if (!line.isOpen()) // an incompatible ECU ended the session: connect again
                terminal.session().connectLink();
            at += chunk;
        }
    }

    // What a later input could see: the panel and the terminal's own state.
    QStringList state()
    {
        QStringList s = PanelSnapshot::state(terminal.panel());
        const LiveValues &v = terminal.live().values();
        s << v.rpmText << v.pageText << v.statusText << QString::number(v.configByte)
          << QString::number(terminal.strip1().sampleCount());
        return s;
    }

    // Back to what a connect leaves, with the panel as it was when the terminal was new.
    void reset(PanelSnapshot &pristine)
    {
        // Messages the session posted for later are shown now, not left to pile up.
        QCoreApplication::sendPostedEvents();
        terminal.session().closeForExit();
        terminal.session().resetLinkState();
        // The last block and ECU log received outlive a connect; a new terminal has neither.
        terminal.session().receiver().clearMapBlock();
        terminal.session().receiver().clearEcuLog();
        line.clearWritten();
        line.clearHistory();
        op.clear();
        // A connect blanks the decoded texts only; a new terminal has none of the last
        // session's flags either.
        terminal.live().values() = LiveValues();
        terminal.live().loadLabels() = LoadLabels();
        terminal.table().forgetMarkers();
        terminal.strip1().reset();
        terminal.strip1().setSamplePosition(16);
        pristine.restore();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    static Rig &rig = *new Rig;
    static PanelSnapshot &pristine = *new PanelSnapshot(rig.terminal.panel());
    rig.run(data, size);
    if (checkRound()) {
        const auto fresh = std::make_unique<Rig>();
        fresh->run(data, size);
        if (fresh->state() != rig.state()) {
            const QStringList a = fresh->state(), b = rig.state();
            for (const QString &x : a)
                if (!b.contains(x))
                    fprintf(stderr, "FRESH ONLY %s\n", qPrintable(x));
            for (const QString &x : b)
                if (!a.contains(x))
                    fprintf(stderr, "REUSED ONLY %s\n", qPrintable(x));
            __builtin_trap();
        } // the last input's effects leaked into this one
    }
    // Reset at the end, so that what this input allocated is freed within it: libFuzzer takes
    // an input with more allocations than frees for a possible leak and runs it again.
    rig.reset(pristine);
    return 0;
}
