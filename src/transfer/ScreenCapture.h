#pragma once

#include <QString>
#include <QStringList>

class LinkSession;
class LiveDisplay;
struct TransferContext;

// Captures of the ECU's setup screens into one text, sixteen descriptions a page in a four by
// four grid. The key-driven capture (screen capture window) drives the programmer with "M",
// "B" and "C" and reads each screen through the main window's decoding while keys are locked
// out (sweepBusy); the direct capture (firmware window) asks for each screen in transfer mode
// ("$", "{", "}", 30-byte answers).
class ScreenCapture
{
public:
    static constexpr int screenWaitRounds = 600000;

    ScreenCapture(LinkSession &session, LiveDisplay &live);

    void keyDriven(TransferContext &c);
    // How long the key-driven capture waits for a screen, in rounds of the wait helper.
    void setScreenWaitRounds(int rounds) { m_screenWaitRounds = rounds; }
    void direct(TransferContext &c);
    // A key-driven capture runs: the main window's keys are locked out.
    bool sweepBusy() const { return m_sweepBusy; }
    void setSweepBusy(bool busy) { m_sweepBusy = busy; }

    // The text of a key-driven page block from its page number text and 16 slots.
    static QString pageBlock(const QString &pageText, const QStringList &slotTexts);
    // The entry of screen k (1..16) of a direct capture.
    static QString directEntry(int k, const QString &description);
    // What a 30-byte answer adds to a direct capture as screen k (the page line first for k 1).
    static QString directAnswerText(const QByteArray &answer, int screen);

private:
    bool waitForScreen(TransferContext &c);
    // One screen of the direct capture; false when it did not come.
    bool captureDirect(TransferContext &c, char command);

    LinkSession &m_session;
    LiveDisplay &m_live;
    // The screens the link had shown when the capture last asked for one: it waits for the next.
    quint64 m_screensAwaited = 0;
    QString m_captureText;
    int m_capturePage = 1;
    int m_captureScreen = 1;
    QStringList m_slots = QStringList(16, QString());
    int m_screenWaitRounds = screenWaitRounds;
    bool m_sweepBusy = false;
};
