// Bytes from the line into the whole per-screen chain: the screen receiver, the data-field
// decoder, the page display, the table view's markers and the live display's control panel,
// with the line switched into and out of transfer mode on the way.
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "FuzzApp.h"
#include "link/MemorySerialLine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    MemorySerialLine line;
    ScriptedOperator op;
    ManualClock clock;
    Terminal terminal(line, op, clock);
    terminal.start();
    terminal.session().connectLink();
    terminal.live().setWindowActive(true);
    // The table's markers follow the screens too; its loader gives up at once (no block comes).
    terminal.table().loader().setTimeoutMs(0);
    terminal.table().open();
    // The first byte chooses where the line goes into transfer mode and back.
    const size_t switchAt = size > 0 ? data[0] * size / 256 : 0;
    size_t at = size > 0 ? 1 : 0;
    while (at < size) {
        const size_t chunk = std::min<size_t>(1 + (data[at] & 63), size - at);
        if (at <= switchAt && switchAt < at + chunk) {
            terminal.session().enterTransferMode();
            line.feed(QByteArray(reinterpret_cast<const char *>(data + at), int(chunk)));
            terminal.session().resumeStream(true);
        } else {
            line.feed(QByteArray(reinterpret_cast<const char *>(data + at), int(chunk)));
        }
        if (!line.isOpen()) // an incompatible ECU ended the session: connect again
            terminal.session().connectLink();
        at += chunk;
    }
    return 0;
}
