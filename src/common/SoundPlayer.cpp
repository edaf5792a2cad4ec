#include "SoundPlayer.h"

#include <QFile>
#include <QtEndian>

// Reads only the header and chunk headers of a RIFF WAVE file, skipping every chunk but "fmt " and
// "data", and returns at the first data chunk.
qint64 waveDurationMs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return -1;
    quint32 byteRate = 0;
    // Walk the chunks: "fmt " gives the byte rate, "data" the length of the samples.
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return -1;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 12)
                return -1;
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            // RIFF chunks are padded to an even size, so an odd chunk is followed by one pad byte.
            if (size % 2)
                file.read(1);
        } else if (chunk.startsWith("data")) {
            // A data chunk before any fmt chunk has no rate and gives -1.
            if (byteRate == 0)
                return -1;
            // Example: 176400 data bytes at a byte rate of 176400 give 1000 ms.
            return qint64(size) * 1000 / byteRate;
        } else if (!file.seek(file.pos() + size + (size % 2))) {
            return -1;
        }
    }
    return -1;
}
