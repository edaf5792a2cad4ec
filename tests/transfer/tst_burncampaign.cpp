// The burn gate's campaign: hundreds of seeded schedules, each a road to the ECU (the maps
// window, the firmware window's burn and mass erase, the map workshop, the command line)
// against the virtual ECU's own model in simulated time, with a map (blocks read bad, cells
// edited and pasted), a fault of the line or the ECU at a random byte, an interruption at a
// random moment or at a question, and the tuner's answers. After each, the invariants: the ECU
// holds the old map or the new one, or the outcome says it may not and names the block; no
// byte after a stop inside a block; no erase without a go-ahead or after an interruption
// before it; no block read bad burned; the words and the exit code true to what the ECU holds;
// after a cancel, the ECU out of transfer mode. A failing schedule prints its seed:
// QUORVANTA_CAMPAIGN_SEED=N replays it alone; QUORVANTA_CAMPAIGN_SCHEDULES=N runs N of them
// (from QUORVANTA_CAMPAIGN_FIRST, default 1), in rows of 10.
#include "support/BurnCampaign.h"

#include <QtTest>

class BurnCampaignTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyRoadHoldsTheInvariants_data();
    void everyRoadHoldsTheInvariants();
    void cleanupTestCase();

private:
    QMap<QString, int> m_outcomes;
    int m_played = 0;
};

void BurnCampaignTest::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QDir::temp().filePath(QStringLiteral("quorvanta-campaign-settings")));
    // The offscreen platform's notes on every window shown say nothing of the burn.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (!text.startsWith(QLatin1String("This plugin does not support")))
                standard(type, context, text);
        });
}

void BurnCampaignTest::everyRoadHoldsTheInvariants_data()
{
    QTest::addColumn<quint64>("first");
    QTest::addColumn<int>("count");
    const QByteArray replay = qgetenv("QUORVANTA_CAMPAIGN_SEED");
    if (!replay.isEmpty()) {
        QTest::addRow("seed %s", replay.constData()) << replay.toULongLong() << 1;
        return;
    }
    const int asked = qEnvironmentVariableIntValue("QUORVANTA_CAMPAIGN_SCHEDULES");
    const int schedules = asked > 0 ? asked : 250;
    const quint64 first = qEnvironmentVariableIsSet("QUORVANTA_CAMPAIGN_FIRST")
                              ? qgetenv("QUORVANTA_CAMPAIGN_FIRST").toULongLong()
                              : 1;
    // Rows of ten schedules: each row is a test of its own, with its own time limit.
    for (int i = 0; i < schedules; i += 10)
        QTest::addRow("seeds %llu to %llu", first + i, first + qMin(schedules, i + 10) - 1)
            << first + quint64(i) << qMin(10, schedules - i);
}

void BurnCampaignTest::everyRoadHoldsTheInvariants()
{
    QFETCH(quint64, first);
    QFETCH(int, count);
    const bool replay = qEnvironmentVariableIsSet("QUORVANTA_CAMPAIGN_SEED");
    QStringList failures;
    for (int i = 0; i < count; ++i) {
        const quint64 seed = first + quint64(i);
        BurnCampaign run(seed);
        const QStringList problems = run.play();
        m_outcomes[run.road() + QStringLiteral(": ") + run.outcome()] += 1;
        ++m_played;
        if (replay)
            qInfo().noquote() << "schedule" << seed << run.description() << "->" << run.outcome()
                              << run.words() << "\n"
                              << run.trace();
        if (!problems.isEmpty())
            failures << QStringLiteral("seed %1 (%2): %3 [replay: QUORVANTA_CAMPAIGN_SEED=%1]")
                            .arg(seed)
                            .arg(run.description(), problems.join(QStringLiteral("; ")));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

void BurnCampaignTest::cleanupTestCase()
{
    QStringList tally;
    for (auto it = m_outcomes.begin(); it != m_outcomes.end(); ++it)
        tally << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    qInfo().noquote() << m_played << "schedules:" << tally.join(QStringLiteral(", "));
}

QTEST_MAIN(BurnCampaignTest)
#include "tst_burncampaign.moc"
