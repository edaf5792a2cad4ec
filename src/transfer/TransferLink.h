#pragma once

#include "common/ControlPanel.h"
#include "common/Wait.h"

#include <QByteArray>
#include <QString>

class SerialLine;
struct EcuIdentity;
struct TransferState;

// The byte-level protocol of transfer mode, as one programmer window speaks it: a text with
// nothing awaited, a command byte and its echo, a block request answered by N data bytes, a
// checksum and the echoed command, a burn of 256 echoed data bytes, and the identity request.
// Every awaited answer is polled for at most 80000 rounds of the one wait helper (window
// messages run once a round); the 80000th poll is a time-out. Diagnostic lines go to the
// window's transfer log (Text1) in the window's own wording.
//
// Once the operation has failed (transferFailed) nothing more is written to the ECU: a byte
// sent after a lost answer would be taken as data by an ECU still in the middle of a block.
class TransferLink
{
public:
    static constexpr int pollBudget = 80000;

    // Whose wording the log lines follow: the firmware window's or the maps window's.
    enum class Dialect { Firmware, Maps };
    // Which operation reads a block (time-out texts and echo lines differ).
    enum class ReadVariant { MapRead, VerifyRead, FlashRead, ImageDecoder };

    struct Answer
    {
        bool received = false;
        QByteArray data;
        int checksum = 0;
        int echo = 0;
        bool checksumGood = false;
    };

    TransferLink(SerialLine &line, TransferState &state, ControlPanel &window, Dialect dialect,
                 ControlPanel &mainPanel);

    void sendText(const QString &text);
    // True when the echo came and matched. A wrong echo fails the operation too: the ECU did
    // not take the command it was sent.
    bool sendCommand(int code);
    // One block request; the caller turns the data into its listing. A time-out fails the
    // operation; a checksum mismatch is reported in the log and in the answer.
    Answer readBlock(int code, int dataBytes, ReadVariant variant);
    // Burns IOmemBuf[0..255], each byte awaited as its echo; false (and the operation failed)
    // on a time-out or a wrong echo.
    bool writeBlock();
    bool readEcuIdentity();
    // The four texts of a 51-byte identity answer (characters 50 and 51 are not used).
    static EcuIdentity identityOf(const QByteArray &answer);

    void appendLog(const QString &text);
    void setLog(const QString &text);
    void setLogRed(bool red);
    bool failed() const;
    // Waits for exactly `count` bytes; true when they came within the poll budget.
    bool waitFor(int count, int *polls = nullptr);
    SerialLine &line() { return m_line; }
    Dialect dialect() const { return m_dialect; }

private:
    void discardInput();
    void fail();
    void toggleLamp(const char *lamp);

    SerialLine &m_line;
    TransferState &m_state;
    ControlPanel &m_window;
    Dialect m_dialect;
    ControlPanel &m_main;
    ControlPanel::Handle m_log;
};
