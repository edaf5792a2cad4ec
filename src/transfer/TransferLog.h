#pragma once

#include "common/ControlPanel.h"
#include "EcuProtocol.h"

class LinkLamps;

#include <QString>

// A programmer window's transfer log (Text1) as the protocol's observer: every exchange's
// diagnostic line in the window's own wording, the log turned red by the failures that turn it
// red there, and the link's two lamps toggled by the identity request.
class TransferLog : public ProtocolObserver
{
public:
    // Whose wording the lines follow: the firmware window's or the maps window's.
    enum class Dialect { Firmware, Maps };

    TransferLog(ControlPanel &window, Dialect dialect, LinkLamps &lamps);

    Dialect dialect() const { return m_dialect; }
    void append(const QString &text);
    void set(const QString &text);
    void setRed(bool red);

    void commandEchoed(int code, int echo, int polls) override;
    void commandTimedOut(int code, qint64 waiting) override;
    void blockPortClosed() override;
    void blockTimedOut(BlockPurpose purpose, int code, qint64 waiting) override;
    void blockAnswered(BlockPurpose purpose, int code, const BlockAnswer &answer) override;
    void dataByteTimedOut(int index, qint64 waiting) override;
    void dataByteWrongEcho(int index) override;
    void blockWritten(int mostPolls) override;
    void identityRequested() override;
    void identityTimedOut() override;
    void identityAnswered() override;

private:
    bool firmware() const { return m_dialect == Dialect::Firmware; }
    void noDataBack(int code, qint64 waiting);

    ControlPanel &m_window;
    Dialect m_dialect;
    LinkLamps &m_lamps;
    ControlPanel::Handle m_log;
};
