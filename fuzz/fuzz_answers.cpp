// What the ECU and files give the capture and identity code: a capture text file read line by
// line, the 30-byte answers of a direct screen capture, the 51-byte identity answer.
#include "common/TextCodec.h"
#include "transfer/EcuProtocol.h"
#include "transfer/MapFiles.h"
#include "transfer/MapText.h"
#include "transfer/ScreenCapture.h"
#include "transfer/TransferState.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    (void)TextCodec::crLfLines(TextCodec::decode(bytes), true);
    for (int at = 0, screen = 1; at < bytes.size(); at += 30, screen = screen % 16 + 1)
        (void)ScreenCapture::directAnswerText(bytes.mid(at, 30), screen);
    const EcuIdentity identity = EcuProtocol::identityOf(bytes.left(51));
    (void)MapText::identityLines(identity);
    return 0;
}
