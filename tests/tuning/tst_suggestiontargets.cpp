// The standard targets by what each load site means on the ECU that made the recording (no
// default leans a boost site, on any ECU type, MAP sensor or scale), recordings that do not
// say which ECU made them, and one engine setup per suggestion.
#include "live/LoadLabels.h"
#include "SuggestionFixture.h"
#include "SuggestionsTest.h"
#include "tuning/TargetAfrTable.h"

#include <QtTest>

using namespace SuggestionFixture;
using SyntheticRecording::Setup;

Q_DECLARE_METATYPE(std::optional<SyntheticRecording::Setup>)

void SuggestionsTest::standardTargets_data()
{
    QTest::addColumn<QChar>("ecuType");
    QTest::addColumn<int>("sensor");
    QTest::addColumn<bool>("extended");
    for (const QChar type : {QChar(u'A'), QChar(u'B')})
        for (int sensor = 0; sensor < 4; ++sensor)
            for (const bool extended : {false, true})
                QTest::addRow("%c, sensor %d, %s", char(type.unicode()), sensor,
                              extended ? "55psi" : "normal")
                    << type << sensor << extended;
}

void SuggestionsTest::standardTargets()
{
    QFETCH(QChar, ecuType);
    QFETCH(int, sensor);
    QFETCH(bool, extended);
    const QStringList labels = LoadLabels::labelsFor(ecuType, sensor, false, extended);
    const TargetAfrTable table = TargetAfrTable::standard(labels);
    const TargetAfrTable unknown = TargetAfrTable::standard();
    int firstBoost = -1;
    for (int column = 0; column < sites; ++column) {
        const QString label = labels[column];
        const double afr = table.at(0, column);
        const double amount = label.left(2).toDouble();
        const QByteArray where = label.toUtf8() + ": " + QByteArray::number(afr);
        for (int row = 1; row < sites; ++row)
            QCOMPARE(table.at(row, column), afr);
        if (label.contains(QStringLiteral("psi"))) {
            firstBoost = firstBoost < 0 ? column : firstBoost;
            QVERIFY2(afr <= 12.5, where);
            QVERIFY2(amount < 15 || afr == 11.5, where);
        } else if (amount >= 5) {
            QVERIFY2(afr == 14.7, where);
        } else {
            QVERIFY2(afr >= 13.0 && afr <= 14.7, where);
            QVERIFY2(amount > 0 || afr == 13.0, where);
        }
        QVERIFY2(column == 0 || afr <= table.at(0, column - 1), where);
        // Not knowing the ECU is never leaner than knowing it.
        QVERIFY2(unknown.at(0, column) <= afr, where);
    }
    QVERIFY(firstBoost < 0 || firstBoost + 1 >= TargetAfrTable::firstPossibleBoostSite());

    // A recording made on the setup, warm and steady at 12.0 in the first boost site (the last
    // site where there is no boost): the report names the site by its label, and the value
    // moves toward the standard target there, never leaner than 12.5 asks.
    const int column = firstBoost < 0 ? sites - 1 : firstBoost;
    const int cell = cellOf(8, column);
    const Setup setup{QByteArray(1, char(ecuType.unicode())), sensor,
                      extended ? QByteArray("55psi") : QByteArray()};
    const QByteArray csv = recording({{Stretch::Good, cellOf(7, 7)},
                                      {Stretch::Good, cell, 60, {}, {}, [](int) { return 12.0; }}},
                                     0, 0, setup);
    SuggestionOptions options;
    options.delayMs = 0;
    const SuggestionReport report = suggest(csv, options, std::nullopt);
    const SuggestionReport::Cell &got = report.cells[size_t(cell)];
    QVERIFY(report.problems.isEmpty());
    QCOMPARE(report.loadLabels, labels);
    QCOMPARE(report.loadSite(column),
             QStringLiteral("%1 (%2)").arg(labels[column].trimmed()).arg(column + 1));
    QCOMPARE(got.target, table.at(8, column));
    QVERIFY2(report.targetSummary().contains(QStringLiteral("%1: %2").arg(
                 labels[column].trimmed(), QString::number(got.target))),
             qPrintable(report.targetSummary()));
    QVERIFY(got.newValue);
    QCOMPARE(*got.newValue, int(std::lround(got.oldValue * 12.0 / got.target)));
    QVERIFY(firstBoost < 0 || *got.newValue >= std::floor(got.oldValue * 12.0 / 12.5));
}

void SuggestionsTest::recordingsWithoutTheirSetup()
{
    // The measured case: E.C.U. B, configuration byte 2, warm and steady at 9 psi (RPM site 9,
    // load site 8) with AFR 12.0 in a cell holding 142. The standard target there is 12.1,
    // where a target by the site's number alone took 15 % of its fuel.
    QByteArray block = mapBlock();
    const int cell = cellOf(8, 7);
    block[cell] = char(142);
    const QList<Stretch> run = {{Stretch::Good, cellOf(7, 7)},
                                {Stretch::Good, cell, 60, {}, {}, [](int) { return 12.0; }}};
    SuggestionOptions options;
    options.delayMs = 0;
    const SuggestionReport known =
        suggest(recording(run, 0, 0, Setup{"B", 2, {}}), options, std::nullopt, block);
    QCOMPARE(known.loadSite(7), QStringLiteral("9psi (8)"));
    QCOMPARE(known.rpmSite(8), QStringLiteral("4500 (9)"));
    QCOMPARE(known.cells[cell].target, 12.1);
    QCOMPARE(known.cells[cell].newValue, 141);
    QVERIFY(known.targetNote.contains(QStringLiteral("E.C.U. B, MAP sensor 2, RPM range 0")));

    // The same recording from before recordings said which E.C.U. made them: the richest
    // target of every E.C.U. at each site, said so, the sites by their numbers.
    const SuggestionReport older =
        suggest(recording(run, 0, 0, std::nullopt), options, std::nullopt, block);
    QVERIFY(older.problems.isEmpty());
    QVERIFY(!older.setup);
    QCOMPARE(TargetAfrTable::firstPossibleBoostSite(), 6);
    QVERIFY2(older.targetNote.contains(QStringLiteral("do not say which E.C.U. made them")) &&
                 older.targetNote.contains(QStringLiteral("load site 6")),
             qPrintable(older.targetNote));
    QCOMPARE(older.loadSite(7), QStringLiteral("8"));
    const TargetAfrTable richest = TargetAfrTable::standard();
    for (int column = 0; column < sites; ++column) {
        QCOMPARE(older.cells[size_t(column)].target, richest.at(0, column));
        QVERIFY(column < 5 || richest.at(0, column) <= 12.5);
        QVERIFY(column >= 4 || richest.at(0, column) == 14.7);
    }
    QVERIFY(*older.cells[cell].newValue >= *known.cells[cell].newValue);

    // A recording of a 55psi-scale engine, warm and steady at 15 psi (load site 8) with AFR
    // 11.5 where it wants 11.5, with one of the setup columns missing: it does not say which
    // sites are boost, so it takes the richest targets, never the normal scale's 12.1 at
    // "9psi", which would take fuel out of a 15 psi cell.
    const QByteArray full = recording({{Stretch::Good, cellOf(7, 7)},
                                       {Stretch::Good, cell, 60, {}, {}, [](int) { return 11.5; }}},
                                      0, 0, Setup{"B", 2, "55psi"});
    for (const QByteArray column : {"load_scale", "config_byte", "ecu_type"}) {
        const QByteArray without = withColumn(full, column, false);
        QVERIFY(without != full);
        const SuggestionReport partial = suggest(without, options, std::nullopt, block);
        QVERIFY2(partial.problems.isEmpty(), column);
        QVERIFY2(!partial.setup, column);
        QCOMPARE(partial.cells[cell].target, richest.at(8, 7));
        QVERIFY2(*partial.cells[cell].newValue >= 142, column);
    }

    // A target given that is leaner than the standard at a boost site with a suggestion (one
    // ratio of 14.7 for every cell, a table kept from before the standard knew the boost sites)
    // is honoured and said; the standard, and a target no leaner, say nothing.
    const auto caution = [&](const std::optional<TargetAfrTable> &target,
                             const std::optional<Setup> &setup) {
        return suggest(recording(run, 0, 0, setup), options, target, block).caution;
    };
    const QString leanBoost = QStringLiteral("Caution: the target is leaner than the standard "
                                             "under boost at %1: the suggestions there aim "
                                             "leaner than a boosted engine should run");
    QCOMPARE(caution(TargetAfrTable::uniform(14.7), Setup{"B", 2, {}}),
             leanBoost.arg("9psi (8) (14.7 where the standard is 12.1)"));
    QCOMPARE(caution(TargetAfrTable::uniform(14.7), std::nullopt),
             leanBoost.arg("8 (14.7 where the standard is 11.5)"));
    QCOMPARE(caution(TargetAfrTable::uniform(12.1), Setup{"B", 2, {}}), QString());
    QCOMPARE(caution(std::nullopt, Setup{"B", 2, {}}), QString());
    // Type A with MAP sensor 0: load site 8 is 4 inHg of vacuum, no boost.
    QCOMPARE(caution(TargetAfrTable::uniform(14.7), Setup{"A", 0, {}}), QString());
}

void SuggestionsTest::oneEnginePerSuggestion_data()
{
    QTest::addColumn<std::optional<Setup>>("first");
    QTest::addColumn<std::optional<Setup>>("second");
    QTest::addColumn<bool>("oneFile"); // the second setup from the middle of one recording on
    QTest::addColumn<QString>("refused");
    const auto s = [](const char *type, int config, const char *scale = "") {
        return std::optional(Setup{type, config, scale});
    };
    const std::optional<Setup> none;
    QTest::newRow("the same setup") << s("A", 0) << s("A", 0) << false << QString();
    QTest::newRow("E.C.U. types") << s("A", 0) << s("B", 0) << false
                                  << "a.csv and b.csv were recorded on different setups (E.C.U. A "
                                     "against B): recordings are pooled only when";
    QTest::newRow("MAP sensors") << s("B", 1) << s("B", 2) << false << "(MAP sensor 1 against 2)";
    QTest::newRow("RPM ranges") << s("B", 2) << s("B", 6) << false << "(RPM range 0 against 4)";
    QTest::newRow("the 55psi scale where it renames the sites")
        << s("B", 2) << s("B", 2, "55psi") << false << "(load scale normal against 55psi)";
    QTest::newRow("the 55psi scale where it renames nothing")
        << s("A", 2) << s("A", 2, "55psi") << false << QString();
    QTest::newRow("the log and status bits")
        << s("B", 2) << s("B", 2 | 16 | 32) << false << QString();
    QTest::newRow("one does not say")
        << s("A", 0) << none << false
        << "a.csv says which E.C.U. made it (E.C.U. A, MAP sensor 0, RPM range 0) and b.csv "
           "does not";
    QTest::newRow("neither says") << none << none << false << QString();
    QTest::newRow("an E.C.U. type left blank says nothing")
        << s("", 2) << none << false << QString();
    QTest::newRow("a setup changing within a recording")
        << s("B", 1) << s("B", 2) << true
        << "a.csv: the setup changes at record 81 (MAP sensor 1 against 2); a suggestion is "
           "for one engine setup";
}

void SuggestionsTest::oneEnginePerSuggestion()
{
    QFETCH(std::optional<Setup>, first);
    QFETCH(std::optional<Setup>, second);
    QFETCH(bool, oneFile);
    QFETCH(QString, refused);
    const int cell = cellOf(3, 3);
    const QList<Stretch> visit = {{Stretch::Good, cellOf(2, 2)}, {Stretch::Good, cell}};
    const auto lines = [&](const std::optional<Setup> &setup) {
        return recording(visit, 0, 0, setup).split('\n');
    };
    QByteArray a = recording(visit, 0, 0, first), b = recording(visit, 0, 0, second);
    if (oneFile) // the first 80 rows on the first setup, the rest on the second
        a = (lines(first).mid(0, 81) + lines(second).mid(81)).join('\n');
    const RecordingData ra = RecordingReader::readBytes(a, QStringLiteral("a.csv"));
    const RecordingData rb = RecordingReader::readBytes(b, QStringLiteral("b.csv"));
    std::vector<const RecordingData *> pooled{&ra};
    if (!oneFile)
        pooled.push_back(&rb);
    SuggestionOptions options;
    options.delayMs = 0;
    const SuggestionReport report =
        FuelSuggestions::compute(pooled, mapBlock(), std::nullopt, options);
    if (refused.isEmpty()) {
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
        QCOMPARE(report.cells[cell].samples, 160);
        QCOMPARE(report.setup.has_value(), first && !first->ecuType.isEmpty());
        return;
    }
    QCOMPARE(report.problems.size(), 1);
    QVERIFY2(report.problems[0].contains(refused), qPrintable(report.problems[0]));
    // Refused in the report itself, whoever reads it: no cell holds a sample or a suggestion.
    QCOMPARE(report.cells[cell].samples, 0);
    QCOMPARE(report.suggestions(), 0);
}
