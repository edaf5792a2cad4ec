/*
 * Plays one burn schedule, drawn from a seed, against a simulated E.C.U. line, either through the
 * command-line burn or through the application's windows. CampaignOperator answers each question
 * from the schedule's table, and a hook on it can fire the interruption at a chosen question.
 * Otherwise the interruption is a timed action on the line. Play arms the interruption just before
 * the burn and clears it right after. It then records the outcome, the words said, the exit code,
 * the failure, whether writes were held and whether the line was lost, and returns the problems
 * found together with those from check().
 */
#include "BurnCampaign.h"

#include "app/MainControls.h"
#include "app/Terminal.h"
#include "app/ui/MainWindow.h"
#include "cli/BurnCommand.h"
#include "cli/CliLink.h"
#include "cli/CliSupport.h"
#include "common/Clock.h"
#include "common/SoundPlayer.h"
#include "common/ui/PanelBinder.h"
#include "common/Wait.h"
#include "maps/ui/MapWorkshop.h"
#include "transfer/ProgrammerControls.h"
#include "transfer/ui/ProgrammerWindow.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>

using Road = BurnSchedule::Road;
using Interruption = BurnSchedule::Interruption;

bool CampaignOperator::answer()
{
    // Questions are numbered from 0 in the order they are asked. onQuestion runs before the answer
    // is chosen, so an interruption armed at question n happens while that question is open.
    const int n = questions++;
    if (onQuestion)
        onQuestion(n);
    // A question with no scripted answer is answered no, and only a yes records the line clock's
    // time, when a clock is set.
    const bool yes = answers.value(n, false);
    if (yes && clock)
        yesAt << clock();
    questionAnswers.enqueue(yes);
    return yes;
}

bool CampaignOperator::confirm(const QString &text, const QString &acceptText,
                               const QString &rejectText, bool acceptIsDefault,
                               const QString &title)
{
    // The question is counted and its scripted answer queued first; the reply itself comes from
    // ScriptedOperator.
    answer();
    return ScriptedOperator::confirm(text, acceptText, rejectText, acceptIsDefault, title);
}

bool CampaignOperator::question(const QString &text, const QString &title)
{
    answer();
    return ScriptedOperator::question(text, title);
}

BurnCampaign::BurnCampaign(quint64 seed)
{
    const std::vector<uint8_t> builtIn = sim::EcuMemory().map;
    m_oldImage =
        QByteArray(reinterpret_cast<const char *>(builtIn.data()), qsizetype(builtIn.size()));
    // The schedule's new image is drawn against the simulator's built-in map, so m_oldImage is
    // what a fresh simulated E.C.U. holds.
    m_schedule = BurnSchedule::draw(seed, m_oldImage);
    m_burnImage = m_schedule.newImage;
    for (const int index : m_schedule.badBlocks.keys())
        m_stillBad << index + 1;
    sim::Options options;
    if (!m_schedule.fault.isEmpty())
        sim::addFault(options.faults, m_schedule.fault.toStdString());
    // Backups go to this schedule's own folder.
    qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    m_line = std::make_unique<SimulatedEcuLine>(options);
    m_line->ecu().command("rpm 0", 0.0); // maps are burned with the engine stopped
    m_op.answers = m_schedule.answers;
    // The lambda reads m_line on each call, so the operator's clock is only valid while this
    // campaign and its line exist.
    m_op.clock = [this] { return m_line->nowNs(); };
}

BurnCampaign::~BurnCampaign()
{
    // Cli::interrupted is a global that a Signal interruption sets; it is reset here so it does
    // not carry over into the next campaign.
    Cli::interrupted = 0;
}

QString BurnCampaign::road() const
{
    static const char *names[] = {"maps window", "firmware window", "mass erase", "workshop",
                                  "command line"};
    // Indexed by the Road value, so the order of these names must match the order of the enum.
    return QLatin1String(names[int(m_schedule.road)]);
}

QStringList BurnCampaign::play()
{
    if (m_schedule.road == Road::CommandLine)
        playCommandLine();
    else
        playWindows();
    return m_problems + check();
}

void BurnCampaign::interruptAt(qint64 ns)
{
    // With no interruption scheduled, nothing is armed and interrupt() is never reached.
    if (m_schedule.interruption == Interruption::None)
        return;
    // A question index takes precedence over a time; the time is counted from ns, the moment the
    // burn starts.
    if (m_schedule.interruptAtQuestion >= 0)
        m_op.onQuestion = [this](int n) {
            if (n == m_schedule.interruptAtQuestion)
                interrupt();
        };
    else
        m_line->at(ns + m_schedule.interruptAfterNs, [this] { interrupt(); });
}

void BurnCampaign::interrupt()
{
    // Only the first interruption acts, so a question hook and a timed action cannot both fire it.
    if (m_interruptedAt >= 0)
        return;
    m_interruptedAt = m_line->nowNs();
    if (m_schedule.interruption == Interruption::Unplug)
        m_line->unplug();
    else if (m_interrupt)
        m_interrupt();
}

namespace {

QString outcomeOf(const SafeBurn::Result &result)
{
    using Outcome = SafeBurn::Result::Outcome;
    switch (result.outcome) {
    case Outcome::Burned:
        return QStringLiteral("burned");
    case Outcome::Refused:
        return QStringLiteral("refused");
    case Outcome::NotBurned:
        // NotBurned splits on the cancelled flag, so a cancellation reads differently from a plain
        // refusal to burn.
        return result.cancelled ? QStringLiteral("cancelled") : QStringLiteral("not burned");
    case Outcome::Failed:
        return QStringLiteral("failed");
    case Outcome::VerifyFailed:
        return QStringLiteral("verify failed");
    case Outcome::Erased:
        return QStringLiteral("erased");
    }
    return QString();
}

// The outcome a programmer window's status line says.
QString outcomeOf(const QString &status)
{
    // Matched by prefix in this order: the full "unchanged" texts must come before the shorter
    // "MAP not burned: " and "Not erased: " prefixes, or they would be read as refusals.
    const std::pair<const char *, const char *> said[] = {
        {"<- Programming O.K. ->", "burned"},
        {"Programming FAIL !!!!", "failed"},
        {"<- MAP not burned: the E.C.U. is unchanged ->", "not burned"},
        {"<- MAP not burned: ", "refused"},
        {"<- MAP memory erased", "erased"},
        {"<- MASS Erase FAIL ->", "failed"},
        {"<- Not erased: the E.C.U. is unchanged ->", "not burned"},
        {"<- Not erased: ", "refused"},
        {"<- No Connection to E.C.U. ->", "no connection"},
        {"<- Nothing more goes to the E.C.U.", "held"},
    };
    for (const auto &[start, outcome] : said)
        if (status.startsWith(QLatin1String(start)))
            return QLatin1String(outcome);
    // An unmatched status is kept in the outcome, so a new status text shows up in the campaign's
    // result.
    return QStringLiteral("unknown (") + status + u')';
}

} // namespace

void BurnCampaign::playCommandLine()
{
    CliLink link(*m_line, m_schedule.baud);
    Cli::readInterrupts(link.state());
    Cli::interrupted = 0;
    // The lambda holds link by reference; the question hook and the line's actions are cleared
    // right after burnOnLink, before link goes out of scope.
    m_interrupt = [this, &link] {
        if (m_schedule.interruption == Interruption::Signal)
            Cli::interrupted = 1;
        else
            link.state().requestCancel();
    };
    int exit = 0;
    // Without a connection no burn is tried; the exit code from the connect step is kept.
    if (!Cli::connectForMaps(link, exit, QStringLiteral("Not burned"))) {
        m_outcome = QStringLiteral("no connection");
        m_exit = exit;
        return;
    }
    ManualClock clock;
    const Cli::BurnRequest request{QStringLiteral("map.QVM"), m_schedule.mapText({}),
                                   m_schedule.yes, m_schedule.backup};
    interruptAt(m_line->nowNs());
    const Cli::BurnWords words =
        Cli::burnOnLink(link, request, m_op, true, clock, [](const QString &) {});
    m_op.onQuestion = {};
    m_line->clearActions();
    // Read before link.finish(), so they describe the line as the burn left it.
    m_writesHeld = m_line->writesHeld();
    m_lineLost = !m_line->isOpen();
    link.finish();
    m_exit = words.exit;
    // stdout lines come before stderr lines; m_firstLine is the first stderr line, or empty when
    // there is none.
    m_words = (words.out + words.err).join(u'\n');
    m_outcome = outcomeOf(words.result);
    m_failure = words.result.failure;
    m_firstLine = words.err.value(0);
    m_backupDeclined = words.result.backupDeclined;
}

void BurnCampaign::playWindows()
{
    ManualClock clock;
    RecordingSoundPlayer sound;
    Terminal terminal(*m_line, m_op, clock);
    MainWindow window(terminal, sound);
    terminal.start();
    // The rate goes in as text such as "19200,n,8,1" for a schedule at 19200.
    m_line->setSettings(QStringLiteral("%1,n,8,1").arg(m_schedule.baud));
    terminal.session().connectLink();
    const bool screens = waitUntil([&] { return terminal.transfer().standing.known; }, 400000).met;
    // Checked before the screens, so a cable pulled before the burn counts as no connection rather
    // than as a problem.
    if (!m_line->isOpen()) {
        m_outcome = QStringLiteral("no connection"); // the cable went before the burn
        return;
    }
    if (!screens) {
        m_problems << QStringLiteral("no screen came from the virtual E.C.U.");
        return;
    }
    window.binder().flush();
    QPointer<ProgrammerWindow> programmer;
    // Finds the programmer window once, then hooks its busyChanged signal. When busy turns false
    // the status, failure and held writes are captured, because the window may close straight
    // after.
    const auto watch = [&] {
        if (programmer ||
            !(programmer = qobject_cast<ProgrammerWindow *>(window.programmerWindow())))
            return;
        // What the window says when its operation ends (it may close right after).
        QObject::connect(&programmer->model(), &ProgrammerModel::busyChanged, programmer,
                         [this, model = &programmer->model()](bool busy) {
                             if (busy)
                                 return;
                             m_status = model->panel().text(ProgrammerControls::statusLine);
                             m_failure = model->protocol().failure();
                             m_writesHeld = m_line->writesHeld();
                         });
    };
    // Captures locals by reference, which is only valid because every hook that calls it is
    // cleared before this function returns.
    m_interrupt = [&] {
        watch();
        if (m_schedule.interruption == Interruption::Cancel)
            terminal.transfer().requestCancel();
        else if (programmer)
            programmer->close();
    };
    const QString text = m_schedule.mapText({});
    if (m_schedule.road == Road::Workshop) {
        window.action(QLatin1String(MainControls::workshopEntry))->trigger();
        auto *workshop = qobject_cast<MapWorkshop *>(window.workshop());
        const QString edited = editInWorkshop(*workshop, text);
        // Armed just before the burn, so a timed interruption is counted from the burn's start.
        interruptAt(m_line->nowNs());
        workshop->burn();
        // The workshop's burn opens the programmer window itself, so the window is looked for only
        // after the burn.
        watch();
    } else {
        if (m_schedule.road == Road::MapsWindow)
            window.action(QLatin1String(MainControls::saveMapsEntry))->trigger();
        else
            window.findChild<QPushButton *>(QLatin1String(MainControls::firmwareButton))->click();
        watch();
        if (!programmer) {
            if (m_line->isOpen())
                m_problems << QStringLiteral("the programmer window did not open");
            m_outcome = QStringLiteral("no connection");
            return;
        }
        programmer->model().panel().setText(QLatin1String(ProgrammerControls::mapText), text);
        interruptAt(m_line->nowNs());
        programmer->model().run(m_schedule.road == Road::MassErase ? ProgrammerCommand::MassErase
                                                                   : ProgrammerCommand::Burn);
    }
    m_op.onQuestion = {};
    m_line->clearActions();
    // If busyChanged never reported an end, the window's status is read here instead.
    if (programmer && m_status.isEmpty()) {
        // Opened by the burn itself (the workshop's), it was not watched: it is read now.
        m_status = programmer->model().panel().text(ProgrammerControls::statusLine);
        m_failure = programmer->model().protocol().failure();
        m_writesHeld = m_line->writesHeld();
    }
    m_lineLost = !m_line->isOpen();
    // The tuner leaves the window: the maps window hands the line back to the stream.
    if (programmer && programmer->isVisible())
        programmer->close();
    const QString box = m_op.messages().isEmpty() ? QString() : m_op.messages().last().text;
    // A programmer window or a captured status decides the outcome. Otherwise the last message box
    // does: a refusal, no connection, or "nothing" when neither text matches.
    m_outcome = programmer || !m_status.isEmpty()                ? outcomeOf(m_status)
                : box.startsWith(u"This map cannot be burned")   ? QStringLiteral("refused")
                : box.startsWith(u"Connect to the E.C.U. first") ? QStringLiteral("no connection")
                                                                 : QStringLiteral("nothing");
    QStringList said{m_status};
    for (const ScriptedOperator::Message &message : m_op.messages())
        said << message.text;
    m_words = said.join(u'\n');
    // The map the terminal last read, kept for the checks that follow.
    m_lastRead = terminal.transfer().lastReadMap;
}
