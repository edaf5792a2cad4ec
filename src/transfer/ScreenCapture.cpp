/*
 * Builds one text listing of the ECU's setup screens, sixteen descriptions a page, in two ways.
 * keyDriven sends programmer keys and waits for each screen to arrive through the session's
 * receiver, whose screensReady count must pass m_screensAwaited. It reads the page and slot
 * numbers from the live display and appends one pageBlock per page. direct asks the protocol for
 * each screen answer by command and appends directAnswerText pieces. Both build up m_captureText
 * with m_capturePage and m_captureScreen as running state, then write the result under a dated
 * header and report the outcome in the status line and progress bar.
 */
#include "ScreenCapture.h"

#include "common/Clock.h"
#include "common/DateFormat.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "common/Wait.h"
#include "link/LinkSession.h"
#include "link/SerialLine.h"
#include "live/LiveDisplay.h"
#include "MapText.h"
#include "TransferContext.h"

using namespace ProgrammerControls;

namespace {

// Shown in the target control while a capture runs; direct later cuts exactly this many
// characters, plus the identity, off the front of the control's text.
const QString loading = QStringLiteral("* LOADING Quorvanta Screen Snap Shots Ver 1.0 *") +
                        TextCodec::lineBreak + TextCodec::lineBreak +
                        QStringLiteral("<---- Please Wait ---->");
const QString title = QStringLiteral("Quorvanta Setup Screens Ver 1.0 ");

// The title, a blank line, the date line for the given moment, then a blank line.
QString captureHeader(const QDateTime &moment)
{
    return title + TextCodec::lineBreak + TextCodec::lineBreak +
           QStringLiteral("Date Created -\t") +
           formatDate(moment, u"dddd, mmmm d, yyyy   hh:mm:ss am/pm ") + TextCodec::lineBreak +
           TextCodec::lineBreak;
}

// Two digits, zero-padded, in parentheses: 3 gives "(03)" and 12 gives "(12)".
QString counter(int k)
{
    return QStringLiteral("(%1)").arg(k, 2, 10, QLatin1Char('0'));
}

} // namespace

ScreenCapture::ScreenCapture(LinkSession &session, LiveDisplay &live)
    : m_session(session), m_live(live)
{
}

// Each of the 16 entries is followed by a tab, except every fourth, which ends its row with a line
// break, giving four rows of four. value() yields an empty text for a missing slot. For example,
// k=4 gives "(04) " + slot 4 + " " + break.
QString ScreenCapture::pageBlock(const QString &pageText, const QStringList &slotTexts)
{
    QString block = QStringLiteral("PAGE No.") + pageText + TextCodec::lineBreak +
                    QStringLiteral(" Screen No.(xx)") + TextCodec::lineBreak;
    for (int k = 1; k <= 16; ++k)
        block += counter(k) + u' ' + slotTexts.value(k - 1) + u' ' +
                 (k % 4 == 0 ? TextCodec::lineBreak : QStringLiteral("\t"));
    return block + TextCodec::lineBreak;
}

// Every fourth entry drops the space after its counter and ends the row. k=5 gives "(05) desc
// \t", k=8 gives "(08)desc  " + break, and k=16 adds a second break that closes the page.
QString ScreenCapture::directEntry(int k, const QString &description)
{
    return counter(k) + (k % 4 == 0 ? QString() : QStringLiteral(" ")) + description +
           QStringLiteral("  ") + (k % 4 == 0 ? TextCodec::lineBreak : QStringLiteral("\t")) +
           (k == 16 ? TextCodec::lineBreak : QString());
}

// The page number is taken from characters 25–26 of the Latin-1 answer and the description from
// characters 3–18. A shorter answer gives shorter or empty texts. Only screen 1 opens a page
// header.
QString ScreenCapture::directAnswerText(const QByteArray &answer, int screen)
{
    const QString text = QString::fromLatin1(answer);
    const QString page = text.mid(25, 2);
    QString entry;
    if (screen == 1)
        entry = QStringLiteral("PAGE No.") + page + TextCodec::lineBreak +
                QStringLiteral(" Screen No.(xx)") + TextCodec::lineBreak;
    return entry + directEntry(screen, text.mid(3, 16));
}

// The caller must record m_screensAwaited before sending its key. A closed line or a cancel also
// ends the wait with the condition met, so arrived() is checked again and only a new screen counts
// as success.
bool ScreenCapture::waitForScreen(TransferContext &c)
{
    const ScreenReceiver &receiver = m_session.receiver();
    SerialLine &line = m_session.line();
    const auto arrived = [&] { return receiver.screensReady() > m_screensAwaited; };
    const WaitResult result = waitUntil(
        [&] { return arrived() || !line.isOpen() || c.state.cancelRequested; }, m_screenWaitRounds);
    return result.met && arrived();
}

void ScreenCapture::keyDriven(TransferContext &c)
{
    c.setProgress(1);
    SerialLine &line = m_session.line();
    // With the port closed nothing is locked or cleared; the save button is the only control
    // changed besides the no-connection report.
    if (!line.isOpen()) {
        c.noConnection();
        c.setEnabled(saveButton, false);
        return;
    }
    // Disabled for the whole sweep and enabled again on every path that gets past the port check.
    const char *locked[] = {readScreensButton, captureExitButton, noteButton, capturePrintButton,
                            openCaptureButton};
    for (const char *button : locked)
        c.setEnabled(button, false);
    c.setText(mapText, loading);
    c.log.set(QString());
    m_captureText.clear();
    c.status(QStringLiteral("<- Reading Quorvanta Screens ->"), false);

    ScreenReceiver &receiver = m_session.receiver();
    m_captureScreen = m_capturePage = 1;
    // The main-screen key starts the sweep from a known screen; its arrival is the first wait's
    // success.
    c.protocol.sendRaw(QByteArray(1, keyCode(Key::MainScreen).toLatin1()));
    m_screensAwaited = receiver.screensReady();
    // While this is set the main window's keys are locked out; it is cleared after the closing
    // main-screen key.
    m_sweepBusy = true;
    // Characters 4–19 of the screen received last.
    const auto description = [&receiver] { return receiver.lastScreen().mid(4, 16); };

    const bool first = waitForScreen(c);
    int pagesWhole = 0;
    int lastPage = 0;
    bool stopped = false;
    if (first) {
        // The setup type comes from characters 20–28 of the first screen.
        m_captureText = captureHeader(c.clock.now()) + QStringLiteral("E.C.U. Description= ") +
                        description() + TextCodec::lineBreak + QStringLiteral(" Setup Type= ") +
                        receiver.lastScreen().mid(20, 9) + TextCodec::lineBreak +
                        TextCodec::lineBreak;
        // The page the live display shows after the first screen, less one, bounds the pages
        // walked: a page text of "12" gives 11 pages.
        lastPage = int(numberOfText(m_live.values().pageText)) - 1;
        for (int a = 1; a <= lastPage && !stopped; ++a) {
            bool whole = true;
            // Key 1 is Down, keys 2 to 17 are Right. Only keys 1 to 16 record a slot, so the
            // screen reached by key 17 is waited for but not listed.
            for (int k = 1; k <= 17; ++k) {
                // A cancel or a lost line stops the keys at once.
                stopped = !line.isOpen() || c.state.cancelRequested;
                if (stopped)
                    break;
                // The baseline is taken before each key, so the wait that follows counts only that
                // key's screen.
                m_screensAwaited = receiver.screensReady();
                c.protocol.sendRaw(
                    QByteArray(1, keyCode(k == 1 ? Key::Down : Key::Right).toLatin1()));
                // A missing screen leaves its slot as it was, and the page is not whole.
                whole = waitForScreen(c) && whole;
                if (k <= 16) {
                    // The slot comes from the live display's reference point, not from k. An
                    // out-of-range value marks slot 1 instead. Slots persist between pages.
                    const int slot = int(numberOfText(m_live.values().refPointText));
                    if (slot >= 1 && slot <= 16)
                        m_slots[slot - 1] = description();
                    else
                        m_slots[0] = QStringLiteral("ERROR Reading");
                }
                ++m_captureScreen;
            }
            if (stopped)
                break;
            // Uses the page text the live display shows once the page's keys are done.
            m_captureText += pageBlock(m_live.values().pageText, m_slots);
            pagesWhole += whole;
            m_captureScreen = 1;
            ++m_capturePage;
            // Page 32 ends the walk even if lastPage is higher. Otherwise progress follows the
            // page, so page 5 gives 6.
            const int page = int(numberOfText(m_live.values().pageText));
            if (page == 32)
                break;
            c.setProgress(page + 1);
        }
    }
    // Whatever was captured is shown, even a partial or empty text.
    c.setText(mapText, m_captureText);
    // Returns the programmer to its main screen on every path, cancelled or not.
    c.protocol.sendRaw(QByteArray(1, keyCode(Key::MainScreen).toLatin1()));
    m_sweepBusy = false;

    for (const char *button : locked)
        c.setEnabled(button, true);
    if (!first || !line.isOpen()) {
        // No first screen: nothing was captured, and that is said.
        c.status(QStringLiteral("<- NO Screens from E.C.U. - Capture FAIL ->"), true);
        c.setEnabled(saveButton, false);
        c.setProgress(0);
        return;
    }
    c.setEnabled(saveButton, true);
    // A cancel, or fewer whole pages than walked, is a failure: with lastPage 11 and 10 whole
    // pages the status reads "10 of 11".
    if (stopped || pagesWhole < lastPage) {
        // What came is kept and may be saved, but it is not the whole setup.
        c.status(QStringLiteral("<- Capture FAIL: %1 of %2 pages came whole ->")
                     .arg(pagesWhole)
                     .arg(lastPage),
                 true);
        c.setProgress(0);
        return;
    }
    c.status(QStringLiteral("<- Quorvanta E.C.U. Screens ->"), false);
    // 33 is the full-scale progress for a complete key-driven capture.
    c.setProgress(33);
}

// A closed line returns false without a log line. A missing answer adds a time-out line to the
// description control, which direct keeps at the end of the text.
bool ScreenCapture::captureDirect(TransferContext &c, char command)
{
    if (!c.line().isOpen())
        return false;
    const std::optional<QByteArray> answer = c.protocol.screenAnswer(command);
    if (!answer) {
        c.append(description,
                 QStringLiteral(" ECU_ID_CMD = Timed out FAIL !!! 80000") + TextCodec::lineBreak);
        return false;
    }
    // The running m_captureScreen decides where the entry sits in the grid and whether it opens a
    // page.
    m_captureText += directAnswerText(*answer, m_captureScreen);
    return true;
}

void ScreenCapture::direct(TransferContext &c)
{
    c.setProgress(0);
    if (!c.line().isOpen()) {
        c.noConnection();
        return;
    }
    c.setEnabled(readScreensButton, false);
    c.setText(description, loading);
    c.log.set(QString());
    m_captureText.clear();
    c.status(QStringLiteral("<- Reading Quorvanta Screens ->"), false);
    // The identity is read before any screen command; its lines head the capture.
    if (!c.protocol.readIdentity()) {
        // Without the identity the capture would carry the last ECU's: it fails here.
        c.setText(description, QString());
        c.status(QStringLiteral("<- NO identity from E.C.U. - Capture FAIL ->"), true);
        c.setEnabled(readScreensButton, true);
        return;
    }
    const QString identity = MapText::identityLines(c.state.identity) + TextCodec::lineBreak;
    c.append(description, identity);

    // A screen that does not come ends the capture: 512 screens of silence would otherwise
    // keep the window waiting for a quarter of an hour.
    bool complete = true;
    m_captureScreen = m_capturePage = 1;
    // Each page takes one opening command (captureFirst for page 1, captureNextPage after), which
    // gives screen 1, then 15 captureNextScreen commands for screens 2–16. That makes up to 32 ×
    // 16 = 512 screens.
    for (int i = 1; i <= 32 && complete; ++i) {
        complete =
            captureDirect(c, i == 1 ? EcuCommand::captureFirst : EcuCommand::captureNextPage);
        ++m_capturePage;
        for (int s = 0; s < 15 && complete; ++s) {
            ++m_captureScreen;
            complete = captureDirect(c, EcuCommand::captureNextScreen);
        }
        c.setProgress(i);
        m_captureScreen = 1;
        // A cancel is noticed once a page, after that page's screens.
        complete = complete && !c.state.cancelRequested;
    }
    m_capturePage = 1;
    // Whatever captureDirect appended after the loading text and the identity, that is, its
    // time-out lines, is kept by skipping that known prefix length.
    const QString timeOuts = c.text(description).mid(loading.size() + identity.size());
    // The final text replaces the loading text: header, identity, screens, then any time-out
    // lines.
    c.setText(description, captureHeader(c.clock.now()) + identity + m_captureText + timeOuts);
    c.setEnabled(readScreensButton, true);
    if (complete) {
        c.status(QStringLiteral("<- Quorvanta E.C.U. Screens ->"), false);
    } else {
        c.status(QStringLiteral("<- Screens from E.C.U. missing - Capture FAIL ->"), true);
        c.setProgress(0);
    }
}
