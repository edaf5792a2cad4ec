// Bytes from the line into the whole per-screen chain: the screen receiver, the data-field
// decoder, the page display, the table view's markers, the live screen's typed state and the
// views that paint it on the control panel, with the line switched into and out of transfer
// mode on the way. Each input runs on a terminal made new for it, as the program makes one; on a
// few inputs a second terminal runs the same input and must end the same.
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

    // What the input left: the panel and the terminal's own state.
    QStringList state()
    {
        QStringList s = PanelSnapshot::state(terminal.panel());
        const LiveValues &v = terminal.live().values();
        s << v.rpmText << v.pageText << v.statusText << QString::number(v.configByte)
          << QString::number(terminal.strip1().sampleCount());
        return s;
    }

    // The session ends; messages it posted for later are shown now, not left to pile up.
    void finish()
    {
        QCoreApplication::sendPostedEvents();
        terminal.session().closeForExit();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const auto rig = std::make_unique<Rig>();
    rig->run(data, size);
    if (checkRound()) {
        const auto again = std::make_unique<Rig>();
        again->run(data, size);
        if (again->state() != rig->state()) {
            const QStringList a = again->state(), b = rig->state();
            for (const QString &x : a)
                if (!b.contains(x))
                    fprintf(stderr, "SECOND ONLY %s\n", qPrintable(x));
            for (const QString &x : b)
                if (!a.contains(x))
                    fprintf(stderr, "FIRST ONLY %s\n", qPrintable(x));
            __builtin_trap();
        } // the same bytes ended otherwise: something outside the input decided
        again->finish();
    }
    rig->finish();
    return 0;
}
