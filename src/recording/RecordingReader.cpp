/*
 * Turns a file, or bytes already in memory, into RecordingData columns. Recordings and the data
 * log's CSV are recognised by their first bytes. They are streamed in fixed pieces through
 * RecordingCsvParser, which fills the same RecordingData that finish() then completes. Anything
 * else is decoded whole as a logger's data log: each numeric CSV column becomes a float channel.
 * The load-unit, status and errors text is interned into a shared word list. When the file does
 * not give a wall-clock start, it is taken from the file's name.
 */
#include "RecordingReader.h"

#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "live/Channels.h"
#include "logging/LogFormat.h"
#include "RecordingCsvParser.h"
#include "RecordingFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// 4 MiB (4 × 2^20 bytes) per read, reused for every piece, so memory for reading stays flat
// however long the recording is.
constexpr qint64 pieceBytes = 4 << 20;
// A data log is read whole, as text: one beyond this (a hundred hours of the logger's records)
// is some other file, which would take all the memory there is.
constexpr qint64 dataLogLimitBytes = qint64(256) << 20;

// A data log: the channels of the CSV export, one record every 175 ms when the title says the
// logger made it, else counted in records.
void readDataLog(const QString &text, RecordingData &data)
{
    data.dataLog = true;
    // No spacing in the title means the records are only counted: timeInRecords is set, and the
    // time axis uses countedStepMs per record.
    const std::optional<int> spacing = LogFormat::recordSpacingMs(text);
    data.timeInRecords = !spacing;
    const QStringList columns = LogFormat::csvColumns();
    std::vector<int> numeric;
    // Text columns are skipped. `numeric` keeps each kept column's position in the CSV, in the
    // same order as data.channels, so channel c reads field numeric[c].
    for (int i = 0; i < columns.size(); ++i) {
        if (LogFormat::csvTextColumn(columns[i]))
            continue;
        numeric.push_back(i);
        const RecordingFormat::ColumnLabel label = RecordingFormat::labelOf(columns[i]);
        data.channels.push_back({columns[i], label.name, label.unit, {}, {}});
    }
    // Interns repeated text: each distinct string gets the next index into data.words, and rows
    // store only that 16-bit index.
    QHash<QString, quint16> ids;
    const auto word = [&](const QString &text) {
        auto found = ids.constFind(text);
        if (found == ids.constEnd()) {
            data.words << text;
            found = ids.insert(text, quint16(data.words.size() - 1));
        }
        return *found;
    };
    // Interned first, so in a fresh RecordingData an empty cell always maps to index 0.
    word(QString());
    const auto indexOf = [&columns](const char *column) {
        return int(columns.indexOf(QLatin1String(column)));
    };
    const int loadUnit = indexOf(Channels::Column::loadUnit);
    const int status = indexOf(Channels::Column::status);
    const int errors = indexOf(Channels::Column::errors);
    LogFormat::Reader reader(text);
    while (const std::optional<LogFormat::Record> record = reader.next()) {
        const QStringList values = LogFormat::csvValues(*record);
        // Record i sits at i × spacing. With 175 ms spacing, the fifth record (i = 4) is at 700
        // ms.
        data.timeMs.push_back(double(data.timeMs.size()) *
                              spacing.value_or(RecordingData::countedStepMs));
        for (size_t c = 0; c < numeric.size(); ++c) {
            // No value where there is none, or where it is beyond what a float holds.
            const QByteArray cell = values.at(numeric[c]).toLatin1();
            double value = 0;
            const bool ok =
                numberOfWholeText(std::string_view(cell.data(), size_t(cell.size())), value);
            // An unparsable cell, or one whose magnitude is beyond valueLimit, becomes NaN, so the
            // row keeps its place in every channel.
            data.channels[c].values.push_back(
                ok && std::abs(value) <= RecordingData::valueLimit ? float(value) : std::nanf(""));
        }
        data.loadUnit.push_back(word(values.at(loadUnit)));
        data.status.push_back(word(values.at(status)));
        data.errors.push_back(word(values.at(errors)));
    }
}

void fromDataLogText(const QString &text, RecordingData &data)
{
    readDataLog(text, data);
    // Zero records still go through finish(), so the returned data is complete in form, carrying
    // only the error.
    if (data.timeMs.empty())
        data.error = QStringLiteral("it is neither a recording nor a data log with records");
    data.finish();
}

// A recording, or the data log's CSV (its rows counted), rather than a data log's text.
bool looksLikeRecording(const QByteArray &start)
{
    // A UTF-8 byte order mark is stepped over so that it does not hide the leading column name.
    const QByteArray head = start.startsWith("\xEF\xBB\xBF") ? start.mid(3) : start;
    return head.startsWith(Channels::Column::timeMs) ||
           head.startsWith(QByteArray(RecordingFormat::recordColumn) + ',');
}

// The wall-clock start of a recording that does not say it: the name the terminal gave it.
void startFromName(RecordingData &data)
{
    // A start already read from the file's header, or any data log, keeps what it has.
    if (data.start.isValid() || data.dataLog)
        return;
    data.start = RecordingFormat::startOfFileName(QFileInfo(data.path).fileName());
    // Marks the start as guessed from the name, and only when the name actually parsed as one.
    data.startFromName = data.start.isValid();
}

} // namespace

namespace RecordingReader {

RecordingData read(const QString &path, Progress *progress)
{
    RecordingData data;
    data.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        data.error = file.errorString();
        return data;
    }
    const qint64 total = file.size();
    if (total == 0) {
        data.error = QStringLiteral("the file is empty");
        return data;
    }
    // peek() does not consume, so the parser still gets the file from its first byte.
    if (!looksLikeRecording(file.peek(16))) {
        // The size limit applies only to data logs, which are read whole. Recordings are streamed
        // and have none.
        if (total > dataLogLimitBytes) {
            data.error = QStringLiteral("it is not a recording, and at %1 far larger than any "
                                        "data log")
                             .arg(QLocale::c().formattedDataSize(total));
            return data;
        }
        QString text, error;
        if (!TextCodec::readFile(path, text, &error))
            data.error = error;
        else
            fromDataLogText(text, data);
        return data;
    }
    RecordingCsvParser parser(data, total);
    std::vector<char> piece(pieceBytes);
    qint64 done = 0;
    int lastPercent = -1;
    for (;;) {
        const qint64 got = file.read(piece.data(), pieceBytes);
        if (got < 0) {
            data.error = file.errorString();
            return data;
        }
        done += got;
        // Stops at end of file or once the size seen at open is reached, so bytes appended while
        // reading are not taken.
        const bool last = got == 0 || done >= total;
        // When feed() returns false, the read ends with whatever data holds, without finish() or
        // the name-based start.
        if (!parser.feed(piece.data(), got, last))
            return data;
        if (progress && progress->cancelled())
            return RecordingData{};
        // Integer percent of bytes consumed. 3 MiB of 12 MiB gives 25. The max() keeps the divisor
        // at least 1.
        const int percent = int(done * 100 / std::max<qint64>(total, 1));
        // Reports only when the whole percent changes, at most 101 times per file.
        if (progress && percent != lastPercent)
            progress->percentRead(lastPercent = percent);
        if (last)
            break;
    }
    parser.finish();
    data.finish();
    startFromName(data);
    return data;
}

// Unlike read(), there is no progress, no cancelling, and no size limit on data logs. The bytes
// are fed in one piece marked last.
RecordingData readBytes(const QByteArray &bytes, const QString &name)
{
    RecordingData data;
    data.path = name;
    if (bytes.isEmpty()) {
        data.error = QStringLiteral("the file is empty");
        return data;
    }
    if (!looksLikeRecording(bytes.left(16))) {
        fromDataLogText(TextCodec::decode(bytes), data);
        return data;
    }
    RecordingCsvParser parser(data, bytes.size());
    if (parser.feed(bytes.constData(), bytes.size(), true)) {
        parser.finish();
        data.finish();
        startFromName(data);
    }
    return data;
}

} // namespace RecordingReader
