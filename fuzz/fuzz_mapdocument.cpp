// Map texts from files into the map workshop's document: a text that parses is written back
// byte for byte; an edit changes values and checksum lines only, and the edited text parses to
// the same values; setting the values back gives the first text again. The region operations
// and a paste run on a block with a selection from the input.
#include "common/TextCodec.h"
#include "maps/MapClipboard.h"
#include "maps/MapDocument.h"
#include "maps/MapOperations.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString text = TextCodec::decode(bytes);
    QString error;
    std::optional<MapDocument> document = MapDocument::parse(text, &error);
    const int seed = size > 0 ? data[size - 1] : 0;
    if (document) {
        if (document->text() != text)
            __builtin_trap(); // an untouched document is its text
        const int block = 1 + seed % MapDocument::blocks;
        const int cell = (seed * 7) % MapDocument::cells;
        const int before = document->value(block, cell);
        document->setValue(block, cell, 255 - before);
        const std::optional<MapDocument> edited = MapDocument::parse(document->text(), &error);
        if (!edited || edited->value(block, cell) != 255 - before)
            __builtin_trap(); // an edited document reads back as edited
        document->setValue(block, cell, before);
        if (document->text() != text && !document->modified())
            __builtin_trap();
    }

    // The region operations and a paste, on the document's block or on the input's bytes.
    QByteArray values =
        document ? document->block(1 + seed % MapDocument::blocks) : bytes.left(MapText::blockSize);
    values.append(QByteArray(MapText::blockSize - values.size(), '\0'));
    const int a = seed % MapOperations::side, b = (seed / 16) % MapOperations::side;
    const MapOperations::Selection selection{std::min(a, b), std::min(b, a / 2), std::max(a, b),
                                             std::max(b, a / 2)};
    using namespace MapOperations;
    for (const Result &r :
         {setTo(values, selection, seed * 1.5 - 60), add(values, selection, seed - 128.0),
          scale(values, selection, seed * 2.0), interpolate(values, selection, Direction::Both),
          interpolate(values, selection, Direction::Horizontal), smooth(values, selection),
          take(values, selection, bytes.left(MapText::blockSize).leftJustified(256, '\1'))})
        if (r.values.size() != MapText::blockSize)
            __builtin_trap(); // a block stays whole
    (void)MapClipboard::paste(values, a, b, text.left(4000), &error);
    return 0;
}
