// Map texts and images from files: the burn's parse of all eight blocks, the block parser, the
// description, the binary image shown as hexadecimal, and the table's map block.
#include "common/TextCodec.h"
#include "console/MapBlock.h"
#include "transfer/MapFiles.h"
#include "transfer/MapText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString text = TextCodec::decode(bytes);
    QString error;
    if (const auto blocks = MapText::parseAll(text, &error)) {
        for (const QByteArray &block : *blocks)
            if (block.size() != MapText::blockSize)
                __builtin_trap(); // a parsed block is always whole
    }
    // parseAll has read blocks 1 to 8; the numbers outside them too.
    for (int n : {0, 9})
        (void)MapText::parseBlock(text, n, &error);
    (void)MapText::description(text);

    (void)MapFiles::hexList(bytes.left(MapFiles::imageSize + 1));

    const MapBlock block(text);
    for (int r = 0; r <= 17; ++r)
        for (int l = 0; l <= 17; ++l) {
            (void)block.cellText(r, l);
            (void)block.cellValue(r, l);
        }
    return 0;
}
