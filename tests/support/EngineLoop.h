#pragma once

#include "EcuModel.h"
#include "link/MemorySerialLine.h"
#include "live/DataDecoder.h"
#include "live/LiveValues.h"
#include "recording/RecordingFormat.h"
#include "transfer/EcuProtocol.h"
#include "transfer/SafeBurn.h"
#include "transfer/TransferState.h"

#include <QByteArray>

// The tuning loop against the virtual ECU in simulated time, so an engine cycle takes a
// moment rather than 40 seconds: the ECU's model on an in-memory line, its maps read and
// burned through the terminal's transfer protocol, its screens decoded by the terminal's
// decoder into the rows of a session recording, one screen every 50 ms.
class EngineLoop
{
public:
    static constexpr double screenSeconds = 0.05;
    static constexpr double cycleSeconds = 40;

    // From `startSeconds` on the engine's clock (by 600 s its water is warm).
    explicit EngineLoop(double startSeconds = 600) : m_now(startSeconds)
    {
        m_line.open();
        m_line.onWrite = [this](const QByteArray &bytes) {
            for (const char b : bytes)
                m_ecu.receive(uint8_t(b), m_now);
            m_line.feed(QByteArray::fromStdString(m_ecu.nextOutput(m_now, 1 << 20)));
        };
    }

    sim::EcuModel &ecu() { return m_ecu; }

    // The ECU's map as the maps window's read saves it; empty when the read failed.
    QString readMap()
    {
        m_ecu.receive(253, m_now);
        const EcuProtocol::MapRead read = m_protocol.readMap({}, {});
        m_ecu.receive(252, m_now);
        if (m_protocol.failed() || !read.complete() || !read.allGood)
            return {};
        return SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), m_state.identity,
                                     read.image);
    }

    bool burn(const EcuProtocol::MapBlocks &blocks)
    {
        m_ecu.receive(253, m_now);
        const bool burned = m_protocol.burnMap(blocks, {});
        m_ecu.receive(252, m_now);
        return burned;
    }

    // A session recording of `seconds` of the engine (one cycle unless given).
    QByteArray record(double seconds = cycleSeconds)
    {
        QByteArray csv = RecordingFormat::headerRow().toUtf8() + "\r\n";
        LiveValues values;
        const int screens = int(seconds / screenSeconds);
        for (int i = 0; i < screens; ++i) {
            m_now += screenSeconds;
            const std::string text = m_ecu.screenText(m_now) + '\x04';
            decodeDataFields(QString::fromLatin1(text.data(), qsizetype(text.size())), values);
            csv += RecordingFormat::row(qint64(i) * qint64(screenSeconds * 1000), values).toUtf8() +
                   "\r\n";
        }
        return csv;
    }

    // The ratio the engine runs at in a cell (row and column from 0) on the ECU's map now.
    double afrAt(int row, int column)
    {
        const int value = m_ecu.mapMemory()[size_t(row * 16 + column)];
        return value ? 14.7 * m_ecu.engine().need(row + 1, column + 1) / value : 0;
    }

private:
    sim::EcuModel m_ecu{sim::Options{}};
    MemorySerialLine m_line;
    TransferState m_state;
    EcuProtocol m_protocol{m_line, m_state};
    double m_now;
};
