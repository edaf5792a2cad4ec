// The burn gate's notions, each as a table, on the core against the virtual ECU's model in
// simulated time: every interruption before the erase cancels and none after it does; the
// ECU's standing (engine, type) is the gate's rule for the burn and the erase alike; reads
// retry what did not come whole and say what failed; a line lost outside a wait is a failure
// named where it happened; 252 waits for the ECU to finish.
#include "cli/BurnCommand.h"
#include "cli/CliLink.h"
#include "cli/CliSupport.h"
#include "common/Clock.h"
#include "common/TextCodec.h"
#include "support/SimulatedEcuLine.h"
#include "transfer/SafeBurn.h"

#include <QTemporaryDir>
#include <QtTest>

// Registering SafeBurn::Result as a metatype lets theCommandLineSaysTheOutcomeFirst_data put whole
// results in a column and QFETCH take them back out.
Q_DECLARE_METATYPE(SafeBurn::Result)

namespace {

// Each fault text is handed to sim::addFault in list order. An empty list gives default options,
// which is a line with no faults.
sim::Options withFaults(const QStringList &faults)
{
    sim::Options options;
    for (const QString &fault : faults)
        sim::addFault(options.faults, fault.toStdString());
    return options;
}

// Copies the model's map memory into a QByteArray so QCOMPARE can set it against Gate::before or
// Gate::changed() and print any difference.
QByteArray imageOf(const std::vector<uint8_t> &memory)
{
    return QByteArray(reinterpret_cast<const char *>(memory.data()), qsizetype(memory.size()));
}

// The tuner of a table row: answers, and what happens at a question.
struct Tuner : SafeBurn::Delegate
{
    // Answers go by the order of the questions: the first question gets answers[0], and so on. Any
    // question past the end of the list gets no, because value() defaults to false.
    QList<bool> answers{true, true, true};
    // Every question text, in the order it was asked. readsRetryWhatDidNotComeWhole checks the
    // first one.
    QStringList asked;
    // Each hook runs once at most. answer() and burnProgress clear a hook with std::exchange
    // before calling it, so a hook that leads to another question or stage does not fire again.
    std::function<void()> atQuestion, afterYes, onCommitted;
    // atQuestion runs before the answer is chosen, so an interruption there comes while the
    // question is still open. afterYes runs only when the answer is yes, after the choice is made.
    // Example: with answers {false}, the first question gets no, afterYes never runs, and every
    // later question also gets no.
    bool answer(const QString &question)
    {
        asked << question;
        if (atQuestion)
            std::exchange(atQuestion, {})();
        const bool yes = answers.value(int(asked.size()) - 1, false);
        if (yes && afterYes)
            std::exchange(afterYes, {})();
        return yes;
    }
    // All five delegate questions go through answer(), so one answer list and one question log
    // cover the engine, backup, difference, report and erase questions alike.
    bool confirmEngineStopped(const QString &why) override { return answer(why); }
    bool burnWithoutBackup(const QString &reason) override { return answer(reason); }
    bool confirmDifference(const MapDifference &d) override { return answer(d.report()); }
    bool confirmWithoutReport() override { return answer(QStringLiteral("no report")); }
    bool confirmErase() override { return answer(QStringLiteral("erase")); }
    // onCommitted fires only when block 3 reaches the Committed stage. That is after the erase,
    // between blocks 3 and 4, which is the moment the "after erase" and "between blocks 3 and 4"
    // rows need.
    void burnProgress(int block, EcuProtocol::BurnStage stage) override
    {
        if (stage == EcuProtocol::BurnStage::Committed && block == 3 && onCommitted)
            std::exchange(onCommitted, {})();
    }
};

// The ECU in transfer mode on a simulated line, with the engine stopped.
struct Gate
{
    // SafeBurn writes its backups into this temporary folder, which is removed with the Gate.
    QTemporaryDir dir;
    SimulatedEcuLine line;
    TransferState state;
    // line and state are declared above protocol, so both exist before protocol is built on them.
    EcuProtocol protocol{line, state};
    ManualClock clock;
    QByteArray before;

    // Faults are fixed when the line is built, before open(). The default 500000 baud keeps
    // simulated transfers short, and tests that need time inside a read pass 19200.
    explicit Gate(const QStringList &faults = {}, int baud = 500000) : line(withFaults(faults))
    {
        line.setSettings(QStringLiteral("%1,n,8,1").arg(baud));
        line.open();
        line.write(QByteArray(1, char(253)));
        // Known, 0 rpm, type "A" matches the "stopped, type A" row, which goes ahead. Tests that
        // need another standing overwrite it.
        state.standing = {true, 0, QStringLiteral("A")};
        // The snapshot is taken after setup. It is the reference for "nothing was written" and the
        // base for changed().
        before = memory();
    }
    QByteArray memory() { return imageOf(line.ecu().mapMemory()); }
    // Flips bits 0x11 in byte 0, 97, 194 and every 97th byte after. Each of those bytes then
    // surely differs, the new map touches many blocks, and the result is the same on every call.
    QByteArray changed() const
    {
        QByteArray image = before;
        for (int i = 0; i < image.size(); i += 97)
            image[i] = char(uchar(image.at(i)) ^ 0x11);
        return image;
    }
    // A new SafeBurn for each call. The map file is dated by the manual clock, has an empty header
    // list and holds changed(). backup=false skips the backup read.
    SafeBurn::Result burn(Tuner &tuner, bool backup = true)
    {
        return SafeBurn(protocol, clock, dir.path())
            .run(SafeBurn::mapFileText(clock.now(), {}, changed()), tuner, backup);
    }
    // The requests of map block n the ECU received.
    int asked(int n) const { return int(line.written().count(char(224 + n))); }
};

} // namespace

class BurnGateTest : public QObject
{
    Q_OBJECT
private slots:
    void everyInterruptionBeforeTheEraseCancels_data();
    void everyInterruptionBeforeTheEraseCancels();
    void theEcuStandingIsTheGatesRule_data();
    void theEcuStandingIsTheGatesRule();
    void readsRetryWhatDidNotComeWhole_data();
    void readsRetryWhatDidNotComeWhole();
    void aLineLostOutsideAWaitIsNamed_data();
    void aLineLostOutsideAWaitIsNamed();
    void aMapReadSaysWhereTheLineWasLost();
    void leavingWaitsForTheEcuToFinish();
    void theCommandLineSaysTheOutcomeFirst_data();
    void theCommandLineSaysTheOutcomeFirst();
};

// Each kind of interruption comes at five moments. Only the one after the erase leaves the new map
// burned; the other four must cancel with the ECU untouched.
void BurnGateTest::everyInterruptionBeforeTheEraseCancels_data()
{
    QTest::addColumn<QString>("kind");   // cancel, signal
    QTest::addColumn<QString>("moment"); // when it comes
    QTest::addColumn<bool>("burned");
    for (const char *kind : {"cancel", "signal"}) {
        QTest::addRow("%s in the backup read", kind) << kind << "backup read" << false;
        QTest::addRow("%s at the question", kind) << kind << "question" << false;
        QTest::addRow("%s after the go-ahead", kind) << kind << "after yes" << false;
        QTest::addRow("%s while the line settles", kind) << kind << "settle" << false;
        QTest::addRow("%s after the erase", kind) << kind << "after erase" << true;
    }
}

void BurnGateTest::everyInterruptionBeforeTheEraseCancels()
{
    QFETCH(QString, kind);
    QFETCH(QString, moment);
    QFETCH(bool, burned);
    // 19200 baud stretches the backup read in simulated time, so a fixed moment such as 20 ms
    // falls inside it.
    Gate g({}, 19200);
    bool signalled = false;
    // A signal is modeled as a flag the transfer state polls through outsideInterruption. A cancel
    // goes through requestCancel. Both paths must have the same effect.
    g.state.outsideInterruption = [&] { return signalled; };
    const auto interrupt = [&] {
        if (kind == u"signal")
            signalled = true;
        else
            g.state.requestCancel();
    };
    Tuner tuner;
    if (moment == u"backup read")
        g.line.at(20000000, interrupt); // 20 ms: block 1 or 2 of the backup is on its way
    if (moment == u"question")
        tuner.atQuestion = interrupt;
    if (moment == u"after yes")
        tuner.afterYes = interrupt;
    if (moment == u"settle")
        tuner.afterYes = [&] { g.line.at(g.line.nowNs() + 100000, interrupt); };
    if (moment == u"after erase")
        tuner.onCommitted = interrupt;
    const SafeBurn::Result result = g.burn(tuner);
    // The ECU must hold all of the old map or all of the new one. erasedAt() is negative when no
    // erase took place.
    QCOMPARE(result.outcome == SafeBurn::Result::Outcome::Burned, burned);
    QCOMPARE(g.memory(), burned ? g.changed() : g.before);
    QCOMPARE(g.line.erasedAt() >= 0, burned);
    if (!burned) {
        QVERIFY(result.cancelled);
        // 193 is the erase command, as the "failed before the erase" row pairs command 193 with
        // "erasing the map memory". Not one such byte may leave on a cancelled burn.
        QVERIFY(!g.line.written().contains(char(193)));
    }
}

void BurnGateTest::theEcuStandingIsTheGatesRule_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("rpm");
    QTest::addColumn<QString>("type");
    // When the standing is known, the test drops the first answer, so personSays only matters in
    // the "not known" rows. The yes in "running" and "type without maps" is therefore never given.
    QTest::addColumn<bool>("personSays"); // the engine is stopped, when nothing is known
    QTest::addColumn<QString>("refusal"); // empty: it goes ahead
    QTest::newRow("stopped, type A") << true << 0 << "A" << false << "";
    QTest::newRow("stopped, type 4") << true << 0 << "4" << false << "";
    QTest::newRow("running") << true << 850 << "A" << true << "Turn Engine off";
    QTest::newRow("type without maps") << true << 0 << "0" << true << "type \"0\"";
    QTest::newRow("not known, no word") << false << 0 << "" << false << "No screen came";
    QTest::newRow("not known, a person says") << false << 0 << "" << true << "";
}

void BurnGateTest::theEcuStandingIsTheGatesRule()
{
    QFETCH(bool, known);
    QFETCH(int, rpm);
    QFETCH(QString, type);
    QFETCH(bool, personSays);
    QFETCH(QString, refusal);
    // Burn and erase each run against the row on a fresh Gate, so one standing must give the same
    // verdict on both roads.
    for (const bool erase : {false, true}) {
        Gate g;
        g.state.standing = {known, rpm, type};
        Tuner tuner;
        tuner.answers = {personSays, true, true};
        if (known)
            tuner.answers.removeFirst(); // nobody is asked about the engine
        // Taken before the call, so a refusal can be shown to send zero bytes, not just to leave
        // memory unchanged.
        const qsizetype sent = g.line.written().size();
        const SafeBurn::Result result =
            erase ? SafeBurn(g.protocol, g.clock, g.dir.path()).erase(tuner) : g.burn(tuner);
        if (refusal.isEmpty()) {
            QCOMPARE(int(result.outcome), int(erase ? SafeBurn::Result::Outcome::Erased
                                                    : SafeBurn::Result::Outcome::Burned));
            continue;
        }
        QCOMPARE(int(result.outcome), int(SafeBurn::Result::Outcome::Refused));
        QVERIFY(result.ecuRefused);
        QVERIFY2(result.refusal.contains(refusal), qPrintable(result.refusal));
        QCOMPARE(g.line.written().size(), sent); // not a byte
        QCOMPARE(g.memory(), g.before);
    }
}

void BurnGateTest::readsRetryWhatDidNotComeWhole_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("backup");
    // Example for "bad checksum, then no answer": the backup asks for block 2 three times (bad
    // checksum, no answer, whole), then the verify asks once, for 4 in all. With backup=false,
    // only the verify's three tries count.
    QTest::addColumn<int>("asked");       // requests of block 2, the backup's and the verify's
    QTest::addColumn<QString>("problem"); // what the backup or the verify says failed
    QTest::addColumn<bool>("burned");
    // The identity (51 bytes) and block 1 (258) come first: the 100th byte of block 2 is byte
    // 409 of transfer mode.
    QTest::newRow("no answer once") << QStringList{"drop=226:1"} << true << 3 << "" << true;
    QTest::newRow("a lost byte") << QStringList{"lose-sent=409"} << true << 3 << "" << true;
    QTest::newRow("an extra byte")
        << QStringList{"extra-after-sent=409"} << true << 3 << "" << true;
    QTest::newRow("bad checksum, then no answer")
        << QStringList{"bad-checksum=2:1", "drop=226:2"} << true << 4 << "" << true;
    QTest::newRow("bad checksum three times") << QStringList{"bad-checksum=2:0"} << true << 3
                                              << "block 2 (a bad checksum three times)" << false;
    QTest::newRow("no answer three times")
        << QStringList{"drop=226:0"} << true << 3
        << "block 2 (the E.C.U. did not answer three times); block 3 (not asked for)" << false;
    QTest::newRow("the verify's read-back bad once")
        << QStringList{"bad-checksum=2:2"} << true << 3 << "" << true;
    QTest::newRow("the verify's read-back bad three times")
        << QStringList{"bad-checksum=2:0"} << false << 3
        << "block 2 could not be read back whole (a bad checksum three times)" << false;
}

void BurnGateTest::readsRetryWhatDidNotComeWhole()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, backup);
    QFETCH(QString, problem);
    QFETCH(bool, burned);
    Gate g(faults);
    Tuner tuner;
    // A single yes when the burn should go through or there is no backup. Any later question gets
    // no from the default.
    tuner.answers = {false}; // no to burning without a whole backup, or to the burn itself
    if (burned || !backup)
        tuner.answers = {true};
    const SafeBurn::Result result = g.burn(tuner, backup);
    QTEST(g.asked(2), "asked");
    QCOMPARE(result.outcome == SafeBurn::Result::Outcome::Burned, burned);
    if (burned) {
        QCOMPARE(g.memory(), g.changed());
        return;
    }
    if (!backup) {
        // A read-back that never came whole: the burn is not called good, and says which block.
        QCOMPARE(int(result.outcome), int(SafeBurn::Result::Outcome::VerifyFailed));
        QVERIFY2(result.failureMessage().contains(problem), qPrintable(result.failureMessage()));
        return;
    }
    // The backup keeps what came, the ECU's checksum as it came, and says it is partial.
    QVERIFY2(result.backupProblem.contains(problem), qPrintable(result.backupProblem));
    QVERIFY(result.backupProblem.contains(u"partial backup"));
    QVERIFY(result.backupPath.endsWith(u"_partial.QVM"));
    QVERIFY(tuner.asked.first().contains(u"partial backup"));
    QString text;
    QVERIFY(TextCodec::readFile(result.backupPath, text));
    QVERIFY(!SafeBurn::burnable(text));
    // The ECU's checksum as it came (one more than the data's), or none.
    const QString line = text.mid(text.indexOf(u"END~2"), 80);
    const QString file = line.mid(line.indexOf(u"File=") + 5, 3);
    const QString ecu = line.mid(line.indexOf(u"ECU=") + 4, 3);
    // A dropped block has no ECU checksum, written as "---". A bad-checksum block keeps the ECU's
    // value, one more than the data's modulo 256: File=041 gives ECU=042, and File=255 gives
    // ECU=000.
    QVERIFY2(faults.first().startsWith(u"drop") ? ecu == u"---"
                                                : ecu.toInt() == (file.toInt() + 1) % 256,
             qPrintable(line));
    QVERIFY(result.backupLine().contains(u"partial backup"));
    // Declining after a partial backup leaves every byte as it was.
    QCOMPARE(g.memory(), g.before);
}

void BurnGateTest::aLineLostOutsideAWaitIsNamed_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<bool>("erased");
    QTest::addColumn<QString>("says");
    QTest::newRow("at the question") << "question" << false
                                     << "erasing the map memory: the connection to the E.C.U. "
                                        "was lost.\r\nNothing was erased";
    QTest::newRow("between blocks 3 and 4")
        << "committed" << true << "before writing block 4 (the connection";
}

void BurnGateTest::aLineLostOutsideAWaitIsNamed()
{
    QFETCH(QString, moment);
    QFETCH(bool, erased);
    QFETCH(QString, says);
    Gate g;
    Tuner tuner;
    const auto unplug = [&] { g.line.unplug(); };
    if (moment == u"question")
        tuner.afterYes = unplug;
    else
        tuner.onCommitted = unplug;
    // Only bytes written by this burn are checked for the erase command below.
    const qsizetype sent = g.line.written().size();
    const SafeBurn::Result result = g.burn(tuner);
    QCOMPARE(int(result.outcome), int(SafeBurn::Result::Outcome::Failed));
    QCOMPARE(result.failure.kind, TransferFailure::Kind::LineClosed);
    QVERIFY(!result.failure.insideBlock); // the ECU received nothing of the next block
    QCOMPARE(result.ecuChanged, erased);
    QVERIFY2(result.failureMessage().contains(says), qPrintable(result.failureMessage()));
    // A stop between blocks does not get the inside-block warning that row 894's failure leads to.
    QVERIFY(!result.failureMessage().contains(u"do not start the engine with it"));
    QCOMPARE(g.line.erasedAt() >= 0, erased);
    if (!erased)
        QVERIFY(!g.line.written().mid(sent).contains(char(193)));
}

void BurnGateTest::aMapReadSaysWhereTheLineWasLost()
{
    // Lost between two blocks of a read: the next block is not asked for, and the failure
    // names it (the maps window's read and the command line's say it).
    Gate g;
    // The callback runs after each block's answer. Unplugging after block 2 means the loss is
    // found when block 3 is requested, so the failure names block 3.
    const EcuProtocol::MapRead read = g.protocol.readMap({}, [&g](int n, const BlockAnswer &) {
        if (n == 2)
            g.line.unplug();
    });
    QVERIFY(!read.complete());
    QCOMPARE(g.protocol.failure().kind, TransferFailure::Kind::LineClosed);
    QCOMPARE(g.protocol.failure().describe(),
             QStringLiteral("reading block 3: the connection to the E.C.U. was lost"));
}

void BurnGateTest::leavingWaitsForTheEcuToFinish()
{
    // A cancel in the middle of a block answer at 19200 baud: 252, "M" and "q" go out once
    // the answer has ended, not over it.
    sim::Options options;
    SimulatedEcuLine line(options);
    // Zero rpm from simulated time 0 gives the engine-stopped standing the connection needs.
    line.ecu().command("rpm 0", 0.0);
    CliLink link(line, 19200);
    Cli::readInterrupts(link.state());
    QVERIFY(link.connect());
    link.enterTransfer();
    // The identity takes 27 ms, block 1 then 134 ms more.
    line.at(line.nowNs() + 60000000, [&] { link.state().requestCancel(); });
    link.protocol().readMap({}, {});
    QCOMPARE(link.protocol().failure().kind, TransferFailure::Kind::Cancelled);
    link.finish();
    // spokeOver() counts bytes sent while the ECU was still answering. Zero means the cancel
    // waited for the answer to end.
    QCOMPARE(line.spokeOver(), 0);
    QVERIFY(!line.ecu().transferMode());
    QVERIFY(line.written().endsWith(QByteArray("\xFC"
                                               "Mq")));
}

void BurnGateTest::theCommandLineSaysTheOutcomeFirst_data()
{
    using Outcome = SafeBurn::Result::Outcome;
    using Kind = TransferFailure::Kind;
    QTest::addColumn<SafeBurn::Result>("result");
    QTest::addColumn<QString>("unasked");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("first"); // the first line on the error stream, or standard output
    // Every row carries the backup path /b/x.QVM, which the test expects as the first line of
    // standard output.
    const auto result = [](Outcome outcome, std::function<void(SafeBurn::Result &)> set = {}) {
        SafeBurn::Result r;
        r.outcome = outcome;
        r.backupPath = QStringLiteral("/b/x.QVM");
        if (set)
            set(r);
        return r;
    };
    // Builds a TransferFailure from its kind, command, block, byte and whether the stop was inside
    // a block. The comma expression sets all five fields in one statement.
    const auto failure = [](Kind kind, int command, int block, int byte, bool inside) {
        TransferFailure f;
        f.kind = kind, f.command = command, f.block = block, f.byte = byte, f.insideBlock = inside;
        return f;
    };
    // Exit codes as the rows set them: 0 burned, 2 refused or not burned, 3 a failure that leaves
    // no block half-written or a no to a partial backup, 4 a failed verify, 5 a stop inside a
    // block.
    QTest::newRow("burned") << result(Outcome::Burned) << "" << 0 << "Programming O.K.";
    QTest::newRow("a map read bad")
        << result(Outcome::Refused, [](auto &r) { r.refusal = "block 3 was read bad"; }) << "" << 2
        << "Not burned on /dev/x: map.QVM cannot be burned: block 3 was read bad. Nothing was "
           "written to the E.C.U.";
    QTest::newRow("the engine running")
        << result(Outcome::Refused,
                  [](auto &r) {
                      r.refusal = EcuRules::engineRunningForMaps();
                      r.ecuRefused = true;
                  })
        << "" << 2
        << "Not burned on /dev/x: Turn Engine off before saving & loading maps. Nothing was "
           "written to the E.C.U.";
    QTest::newRow("cancelled") << result(Outcome::NotBurned, [](auto &r) { r.cancelled = true; })
                               << "" << 2 << "Cancelled on /dev/x: nothing was erased";
    QTest::newRow("declined") << result(Outcome::NotBurned) << "" << 2
                              << "Not burned on /dev/x: the burn was not confirmed";
    QTest::newRow("declined after yes to no whole backup")
        << result(Outcome::NotBurned, [](auto &r) { r.backupProblem = "no answer"; }) << "" << 2
        << "Not burned on /dev/x: the burn was not confirmed";
    QTest::newRow("nobody to ask") << result(Outcome::NotBurned) << "Burn this map?" << 2
                                   << "Not burned on /dev/x: there is no terminal to ask";
    QTest::newRow("no to no whole backup") << result(Outcome::NotBurned, [](auto &r) {
        r.backupDeclined = true;
        r.backupProblem = "no answer";
    }) << "" << 3 << "Not burned on /dev/x: no whole backup";
    QTest::newRow("failed before the erase") << result(Outcome::Failed, [&](auto &r) {
        r.failure = failure(Kind::NoAnswer, 193, 0, -1, false);
    }) << "" << 3 << "Programming FAIL on /dev/x: erasing the map memory: the E.C.U. did not";
    QTest::newRow("stopped inside a block")
        << result(Outcome::Failed,
                  [&](auto &r) {
                      r.ecuChanged = true;
                      // The zero-based byte 10 is reported as "byte 11 of 256".
                      r.failure = failure(Kind::WrongEcho, 0, 3, 10, true);
                  })
        << "" << 5
        << "Programming FAIL on /dev/x: the burn stopped inside block 3 at byte 11 of 256";
    QTest::newRow("stopped between blocks") << result(Outcome::Failed, [&](auto &r) {
        r.ecuChanged = true;
        r.failure = failure(Kind::LineClosed, 244, 4, -1, false);
    }) << "" << 3 << "Programming FAIL on /dev/x: the burn stopped before writing block 4";
    QTest::newRow("the verify differs") << result(Outcome::VerifyFailed, [](auto &r) {
        r.ecuChanged = true;
        // -1 marks a block with no difference. Index 4 is the only differing entry, and it is
        // reported as block 5.
        r.verify.firstDifference.fill(-1);
        r.verify.firstDifference[4] = 16;
    }) << "" << 4 << "Programming FAIL on /dev/x: the read-back verify found that block 5";
    QTest::newRow("the verify could not read back") << result(Outcome::VerifyFailed, [](auto &r) {
        r.ecuChanged = true;
        // The unread block number is used as given, so 2 is reported as "block 2", with its three
        // failed tries listed.
        r.verify.unread = 2;
        r.verify.unreadProblems = QStringList(3, "a bad checksum");
    }) << "" << 4 << "Programming FAIL on /dev/x: block 2 could not be read back whole";
}

void BurnGateTest::theCommandLineSaysTheOutcomeFirst()
{
    QFETCH(SafeBurn::Result, result);
    QFETCH(QString, unasked);
    QFETCH(QString, first);
    const Cli::BurnWords words =
        Cli::burnWords(result, QStringLiteral("/dev/x"), QStringLiteral("map.QVM"), unasked);
    QTEST(words.exit, "exit");
    // Rows with an error take its first line. A clean burn has no error lines, so its last line of
    // standard output ("Programming O.K.") is used.
    const QString said = words.err.isEmpty() ? words.out.last() : words.err.first();
    QVERIFY2(said.startsWith(first), qPrintable(said));
    // The error stream stays within three lines unless a question went unasked, where room is left
    // for that question.
    QVERIFY2(words.err.size() <= 3 || !unasked.isEmpty(), qPrintable(words.err.join(u'\n')));
    QCOMPARE(words.out.first(), QStringLiteral("Backup of the E.C.U.'s map: /b/x.QVM"));
}

// No window is shown here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(BurnGateTest)
#include "tst_burngate.moc"
