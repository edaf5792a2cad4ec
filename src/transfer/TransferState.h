#pragma once

#include "EcuStanding.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The ECU's identity as its identity answer gives it.
struct EcuIdentity
{
    QString description; // 16 characters
    QString setupType;   // 9
    QString programType; // 8
    QString ecuId;       // 16
};

// The memory-transfer state shared by the programmer windows: the memory images, the ECU's
// identity, the last map read and which operation owns the line. One instance for the whole
// program. (A failure is recorded by the protocol, EcuProtocol::failure().)
struct TransferState
{
    static constexpr int ioBufSize = 4097;
    static constexpr int ioMemBufSize = 258;
    static constexpr int ioMemBufLargeSize = 5001;

    QByteArray ioBuf = QByteArray(ioBufSize, '\0');                 // IO_Buf: the binary map image
    QByteArray ioMemBuf = QByteArray(ioMemBufSize, '\0');           // IOmemBuf: a block to burn
    QByteArray ioMemBufLarge = QByteArray(ioMemBufLargeSize, '\0'); // IOmem_Buf: image check
    EcuIdentity identity;
    // The map text of the last whole, good read of the ECU's map in this run (the maps window's
    // read or a burn's backup): what the map workshop compares with as "the E.C.U.'s map".
    QString lastReadMap;
    int incN = 0;

    // What the ECU's screens said before the line went to transfer mode, for the rules of map
    // transfers.
    EcuStanding standing;

    // One operation owns the line at a time; the window's other buttons stay live meanwhile
    // but start nothing on the line. A cancel (the window closing) ends the running one.
    bool busy = false;
    bool cancelRequested = false;
    // A burn is erasing, writing or verifying the ECU: it is not cancelled, it ends.
    bool burnWriting = false;
    // An interruption that arrives outside the event loop (the command line's signals), asked
    // whenever a cancel is looked for.
    std::function<bool()> outsideInterruption;

    // An interruption (a window closing, a signal): it cancels a read, or a burn before its
    // erase; while the burn writes it is held (false) and the burn ends.
    bool requestCancel()
    {
        if (burnWriting)
            return false;
        cancelRequested = true;
        return true;
    }
    // Whether an interruption cancels what runs now: every kind is read there and then; none
    // does while a burn writes.
    bool cancelPending()
    {
        if (!cancelRequested && outsideInterruption && outsideInterruption())
            requestCancel();
        return cancelRequested && !burnWriting;
    }
    // The one point where a burn becomes started, right before its erase: any interruption
    // that came before it cancels the burn (false); from here on they wait for its end.
    bool startBurn()
    {
        if (cancelPending())
            return false;
        burnWriting = true;
        return true;
    }
};
