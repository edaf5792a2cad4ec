/*
 * Routes each received byte to the screen stream or to the transfer protocol and hands out the
 * queued bytes. When the faults set a delay, output pauses after each transfer answer.
 */
#include "EcuModel.h"

#include <algorithm>

namespace sim {

void EcuModel::receive(uint8_t byte, double now)
{
    if (m_transferMode) {
        // The count goes up before the loss test, so a lost byte still advances the position that
        // the rule checks.
        if (m_options.faults.losesReceived(++m_transferReceived))
            return;
        std::string answer;
        const bool stays = m_transfer.receive(byte, answer);
        m_queue += m_options.faults.onTheWayOut(answer, m_transferSent);
        if (!stays) {
            m_transferMode = false;
            m_screens.start();
        }
    } else if (byte == 253) {
        m_transferMode = true;
        m_queue.clear();
        m_screens.stop();
        m_transfer.begin();
    } else if (byte == 'q') {
        m_queue.clear();
        m_screens.stop();
    } else {
        m_screens.key(byte, now);
    }
    if (m_transferMode && !m_queue.empty() && m_options.faults.delayMs > 0)
        m_pausedUntil = std::max(m_pausedUntil, now + m_options.faults.delayMs / 1000.0);
}

std::string EcuModel::nextOutput(double now, size_t maxBytes)
{
    if (now < m_pausedUntil)
        return {};
    // A new screen is fetched only after the queue has drained, and never in transfer mode, where
    // only answers fill it.
    if (m_queue.empty() && !m_transferMode)
        m_queue = m_screens.next(now);
    std::string out = m_queue.substr(0, maxBytes);
    m_queue.erase(0, out.size());
    return out;
}

} // namespace sim
