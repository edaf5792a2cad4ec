// Every channel of the channel table, from one decoded screen to every file that holds channels:
// a session recording (the command line's CSV is the same row), the command line's JSON line,
// the data log's CSV export, and the viewer reading the recording back; each in the table's
// order and with the same value.
#include "common/TextCodec.h"
#include "live/Channels.h"
#include "live/LiveScreen.h"
#include "logging/LogFormat.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingReader.h"
#include "support/Screens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

namespace {

// A screen whose channels all hold a value of their own (the auxiliary injector too).
LiveValues decodedScreen()
{
    QByteArray text(87, ' ');
    text[0] = 'A';
    text[1] = char(47 + 4);
    text[2] = char(47 + 6);
    text[3] = 'T';
    for (int p : {37, 72, 73, 74, 75, 76, 77})
        text[p - 1] = '@';
    const struct
    {
        int position;
        QByteArray value;
    } fields[] = {{38, "20"},  {40, "35"},   {42, " 12"}, {45, "18"}, {47, "45"}, {49, " 85"},
                  {52, " 30"}, {55, "14.7"}, {59, "C8"},  {63, "15"}, {69, "00"}};
    for (const auto &f : fields)
        text.replace(f.position - 1, f.value.size(), f.value);
    LiveScreen decoded;
    decodeScreen(QString::fromLatin1(text + '\x04'), decoded);
    return decoded.values;
}

QStringList tableColumns()
{
    QStringList columns;
    for (const Channels::Channel &channel : Channels::all())
        columns << QLatin1String(channel.column);
    return columns;
}

// The channels' columns of a list of columns, in the order they stand.
QStringList channelsIn(const QStringList &columns)
{
    QStringList found;
    for (const QString &column : columns)
        if (Channels::ofColumn(column))
            found << column;
    return found;
}

} // namespace

class ChannelsTest : public QObject
{
    Q_OBJECT
private slots:
    void everyFileHoldsEveryChannelInTheTablesOrder();
    void theDataLogMapsItsFieldsAtItsEdge();
};

void ChannelsTest::everyFileHoldsEveryChannelInTheTablesOrder()
{
    const LiveValues v = decodedScreen();
    QStringList expected;
    for (const Channels::Channel &channel : Channels::all()) {
        const double value = channel.live(v);
        QVERIFY2(!std::isnan(value), channel.column);
        expected << QString::number(value);
    }
    QCOMPARE(Channels::liveValue(Channels::Id::Aux1, v), 1.0); // recorded, not left blank

    // A session recording, as the command line's CSV lines too: the header and the row.
    const QStringList header = RecordingFormat::headerRow().split(u',');
    QCOMPARE(channelsIn(header), tableColumns());
    const QString row = RecordingFormat::row(1234, v);
    const QStringList cells = row.split(u',');
    QCOMPARE(cells.size(), header.size());
    QStringList written;
    for (const QString &column : channelsIn(header))
        written << QString::number(cells.at(header.indexOf(column)).toDouble());
    QCOMPARE(written, expected);

    // The command line's JSON line: the same columns, in the same order, with the same values.
    const QByteArray json = RecordingFormat::jsonLine(1234, v);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QVERIFY2(!object.isEmpty(), json.constData());
    qsizetype at = 0;
    QStringList jsonValues;
    for (const QString &column : tableColumns()) {
        const qsizetype next = json.indexOf("\"" + column.toLatin1() + "\":");
        QVERIFY2(next > at, qPrintable(column)); // after the previous channel's
        at = next;
        jsonValues << QString::number(object.value(column).toDouble());
    }
    QCOMPARE(jsonValues, expected);
    QCOMPARE(object.value(QLatin1String(Channels::Column::loadUnit)).toString(),
             QStringLiteral("psi"));

    // The viewer reads the recording back: its channels in the same order, the same values.
    const RecordingData data = RecordingReader::readBytes(
        RecordingFormat::headerRow().toUtf8() + "\r\n" + row.toUtf8() + "\r\n", "r.csv");
    QCOMPARE(data.size(), 1);
    QStringList read, readValues;
    for (const RecordingData::Channel &channel : data.channels) {
        read << channel.column;
        readValues << QString::number(double(channel.values[0]), 'g', 6);
    }
    QCOMPARE(read, tableColumns());
    QStringList expectedAsFloat;
    for (const QString &value : expected)
        expectedAsFloat << QString::number(double(value.toFloat()), 'g', 6);
    QCOMPARE(readValues, expectedAsFloat);
}

void ChannelsTest::theDataLogMapsItsFieldsAtItsEdge()
{
    // The quick data log's record holds the auxiliary injector; its CSV export lists the
    // channels in the table's order, with the values of the screen.
    const LiveValues v = decodedScreen();
    const QString log = LogFormat::recordLine(1, LogFormat::quickFields(v));
    const QStringList csv = LogFormat::csvOf(log).split(QStringLiteral("\r\n"));
    const QStringList columns = csv.at(0).split(u',');
    QCOMPARE(channelsIn(columns), tableColumns());
    const QStringList cells = csv.at(1).split(u',');
    for (const Channels::Channel &channel : Channels::all()) {
        const QString &cell = cells.at(columns.indexOf(QLatin1String(channel.column)));
        if (LogFormat::fieldOf(channel.id) == LogFormat::NoField) {
            QVERIFY2(cell.isEmpty(), channel.column); // a channel the data log does not hold
            continue;
        }
        const double value = cell.toDouble();
        if (channel.id == Channels::Id::Afr)
            QCOMPARE(value, 14.7); // the quick log writes it to one decimal
        else
            QCOMPARE(value, channel.live(v));
    }
    // The thirteen fields stay as they were: the record line of the logger's fields.
    QCOMPARE(LogFormat::loggerFields(v).size(), LogFormat::fieldCount);
    const Channels::Row logged = LogFormat::rowOf(*LogFormat::Reader(log).next());
    const Channels::Row live = Channels::rowOf(v);
    for (const Channels::Channel &channel : Channels::all()) {
        const size_t i = size_t(channel.id);
        if (LogFormat::fieldOf(channel.id) == LogFormat::NoField)
            QVERIFY(std::isnan(logged.values[i]));
        else
            QCOMPARE(logged.values[i], live.values[i]);
    }
}

QTEST_GUILESS_MAIN(ChannelsTest)
#include "tst_channels.moc"
