#pragma once

#include "EcuCommands.h"
#include "TransferState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class SerialLine;

// Which exchange a block read belongs to; the transfer log words each differently.
enum class BlockPurpose { MapRead, VerifyRead, FlashRead, ImageDecoder };

// One block answer: N data bytes, the ECU's checksum and its echo of the command.
struct BlockAnswer
{
    bool received = false;
    QByteArray data;
    int checksum = 0;
    int echo = 0;
    int sum = 0; // the data bytes' sum as the terminal counted it
    bool checksumGood = false;
};

// What ended an exchange, and where: the command, the map block (1..8, 0 when none) and the
// data byte (-1 when none). `insideBlock`: the burn stopped after a block's write command and
// before its last data byte, so the ECU still waits for the rest of that block's 256 bytes.
struct TransferFailure
{
    enum class Kind { None, NoAnswer, WrongEcho, LineClosed, Cancelled, BadChecksum };
    Kind kind = Kind::None;
    int command = 0;
    int block = 0;
    int byte = -1;
    bool insideBlock = false;
    int received = 0; // an answer that did not come whole: the bytes that came of `expected`
    int expected = 0;

    explicit operator bool() const { return kind != Kind::None; }
    // "inside block 3 at byte 11 of 256: the E.C.U. did not answer" and the like.
    QString describe() const;
    // Where it happened: "inside block 3 at byte 11 of 256", "before writing block 4", ...
    QString where() const;
    // What went wrong: "the E.C.U. did not answer", "257 of the 258 bytes of the answer
    // came", ...
    QString what() const;
    // The command belongs to reading a map block (a backup, a map read, a verify).
    bool whileReading() const;
};

// What the protocol tells the transfer log as it goes. Every hook has an empty default: a
// command-line caller listens to what it needs.
class ProtocolObserver
{
public:
    virtual ~ProtocolObserver() = default;
    virtual void commandEchoed(int /*code*/, int /*echo*/, int /*polls*/) {}
    virtual void commandTimedOut(int /*code*/, qint64 /*waiting*/) {}
    // A block was asked for while the port is closed.
    virtual void blockPortClosed() {}
    virtual void blockTimedOut(BlockPurpose, int /*code*/, qint64 /*waiting*/) {}
    virtual void blockAnswered(BlockPurpose, int /*code*/, const BlockAnswer &) {}
    virtual void dataByteTimedOut(int /*index*/, qint64 /*waiting*/) {}
    virtual void dataByteWrongEcho(int /*index*/) {}
    virtual void blockWritten(int /*mostPolls*/) {}
    virtual void identityRequested() {}
    virtual void identityTimedOut() {}
    virtual void identityAnswered() {}
};

// The byte-level protocol of transfer mode on one serial line: a command byte and its echo, a
// block request answered by N data bytes, a checksum and the echoed command, a burn of 256
// echoed data bytes, the identity request and the 30-byte screen answers; and the operations
// built from them (map read, burn, verify, flash page). Every awaited answer is polled for at
// most 80000 rounds of the one wait helper (window messages run once a round); the 80000th
// poll is a time-out.
//
// Once an operation has failed (failed()) nothing more is written to the ECU: a byte sent
// after a lost answer would be taken as data by an ECU still in the middle of a block. The
// first failure is kept with what and where (failure()); it is the only failure record.
class EcuProtocol
{
public:
    static constexpr int pollBudget = 80000;
    static constexpr int blocks = EcuAnswer::mapBlocks;
    static constexpr int blockSize = EcuAnswer::mapBlockSize;
    using MapBlocks = std::array<QByteArray, blocks>;

    EcuProtocol(SerialLine &line, TransferState &state, ProtocolObserver *observer = nullptr);

    SerialLine &line() { return m_line; }
    TransferState &state() { return m_state; }
    void setObserver(ProtocolObserver *observer) { m_observer = observer ? observer : &m_silent; }

    bool failed() const { return bool(m_failure); }
    // A new operation: the failure record cleared.
    void clearFailure();
    const TransferFailure &failure() const { return m_failure; }
    // A block (1..8) that came with a checksum other than its data's fails the operation as
    // a lost answer does; `code` is the request that brought it (0 for a block of an image).
    void failChecksum(int code, int block);

    // --- Primitives ---
    // Writes bytes with nothing awaited (keys during a capture, test bytes); false on a closed
    // port.
    bool sendRaw(const QByteArray &bytes);
    // One command byte and its echo; true when the echo came and matched. A wrong echo fails
    // the operation too: the ECU did not take the command it was sent. A closed line fails it
    // before anything is sent. `opensBlock`: once the byte is out, the ECU takes what follows
    // as a block's data.
    bool command(int code, bool opensBlock = false);
    // One block request of `dataBytes` data bytes.
    BlockAnswer readBlock(int code, int dataBytes, BlockPurpose purpose);
    // Burns 256 bytes, each awaited as its echo; false (and the operation failed) on a
    // time-out or a wrong echo.
    bool writeBlock(const QByteArray &data);
    // The 51-byte identity answer into the state's identity; false when it did not come.
    bool readIdentity();
    // The four texts of an identity answer (characters 50 and 51 are not used).
    static EcuIdentity identityOf(const QByteArray &answer);
    // One 30-byte screen answer of a direct capture, or nothing when it did not come.
    std::optional<QByteArray> screenAnswer(char command);
    // Waits for exactly `count` bytes; true when they came within the poll budget.
    bool waitFor(int count, int *polls = nullptr);
    // Discards what still arrives (the tail of a screen the ECU was sending when it was told
    // to listen, the rest of an answer given up) until the line has been quiet for twenty byte
    // times, at most a second. The PC speaks only after the ECU has: before 193, before 252,
    // before a request asked again. An interruption does not cut it short.
    void settle();

    // --- Operations ---
    struct MapRead
    {
        bool identityReceived = false;
        QByteArray image; // the blocks received, in order
        bool allGood = true;
        bool complete() const { return image.size() == blocks * blockSize; }
    };
    // The identity (then `onIdentity`), then blocks 1..8 until one does not come; `onBlock`
    // sees each answer. An identity that does not come fails the read: no block is asked for.
    MapRead readMap(const std::function<void()> &onIdentity,
                    const std::function<void(int block, const BlockAnswer &)> &onBlock);
    // Map block n (1..8) asked for once (a failure names the block).
    BlockAnswer readMapBlock(int n);
    // Map block n asked for until it comes whole with a good checksum, `attempts` times at
    // most; the line is settled before each request asked again. `problems` gets what went
    // wrong each time ("a bad checksum", "no answer", ...). A closed line or a cancel ends the
    // asking; a block that never came whole leaves its last failure recorded (a bad checksum
    // too). The answer is the last one that came, whole or not.
    BlockAnswer readMapBlockChecked(int n, BlockPurpose purpose, int attempts,
                                    QStringList *problems = nullptr);
    static constexpr int readAttempts = 3; // a block is asked for again twice at most

    // Where a burn has got to: block n's data loaded, sent, committed.
    enum class BurnStage { Loaded, Written, Committed };
    // Erase, then each block: its write command, its 256 bytes, then armEeprom and commit.
    // False when it failed (failure() says where). When it stops inside a block, the line's
    // writes are held: the ECU would take any further byte as block data.
    bool burnMap(const MapBlocks &source,
                 const std::function<void(int block, BurnStage)> &progress);

    struct Verify
    {
        MapBlocks readBack;
        std::array<int, blocks> firstDifference{}; // -1 when the block is equal
        bool allGood = true;        // every block came, with a good checksum, and equals the source
        int unread = 0;             // the block that could not be read back whole (0: none)
        QStringList unreadProblems; // what went wrong each time it was asked for
    };
    // Reads the eight blocks back (each asked for again twice at most) and compares them with
    // `source`. A block that could not be read back whole ends the reading (failure() names
    // it) and nothing is compared.
    Verify verifyMap(const MapBlocks &source,
                     const std::function<void(int block, const BlockAnswer &)> &onBlock);

    // One flash page: its address set up, then its 1024 bytes.
    BlockAnswer readFlashPage(int page);

private:
    void fail(TransferFailure::Kind kind, int code, int byte = -1, int expected = 0);
    void discardInput();
    void expectBytes(int count);

    class Silent : public ProtocolObserver
    {
    };

    SerialLine &m_line;
    TransferState &m_state;
    Silent m_silent;
    ProtocolObserver *m_observer;
    TransferFailure m_failure;
    int m_block = 0;            // the map block being burned or read, for the failure record
    bool m_insideBlock = false; // a block's write command went out, its 256th byte not yet
};
