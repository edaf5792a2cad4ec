/*
 * Keeps at most one pending box and shows it from a zero-delay timer, after the current handler
 * has returned. post decides whether a new message replaces the waiting one, is dropped, or waits.
 * showPending empties the slot and sets m_open around the operator call. m_scheduled keeps only
 * one timer outstanding.
 */
#include "SessionMessages.h"

#include "common/TextCodec.h"

#include <QTimer>

SessionMessages::SessionMessages(Operator &op, std::function<bool()> sessionOn, QObject *parent)
    : QObject(parent), m_operator(op), m_sessionOn(std::move(sessionOn))
{
}

void SessionMessages::post(const QString &text, Operator::Icon icon, bool endsSession)
{
    // A waiting message is replaced only by one that ends the session while the waiting one does
    // not.
    if (m_pending && (!endsSession || m_pending->endsSession))
        return;
    // A stream message is dropped while a box is open. A message that ends the session stays
    // pending, and the loop in showPending shows it once the open box returns.
    if (!endsSession && m_open)
        return;
    m_pending = Pending{text, icon, endsSession};
    if (!m_open && !m_scheduled) {
        m_scheduled = true;
        QTimer::singleShot(0, this, &SessionMessages::showPending);
    }
}

void SessionMessages::showPending()
{
    m_scheduled = false;
    // The loop catches a message posted while message() was running; no timer was scheduled for it
    // because m_open was true.
    while (m_pending) {
        const Pending message = *std::exchange(m_pending, std::nullopt);
        // A stream error of a session that has ended since says nothing worth a box.
        if (!message.endsSession && !m_sessionOn())
            continue;
        m_open = true;
        m_operator.message(message.text, message.icon);
        m_open = false;
    }
}

QString SessionMessages::lineLost(int commPort, const QString &device, const QString &error,
                                  const QString &why)
{
    return QStringLiteral("The connection to the ECU on Com %1 (%2) was lost: the adapter was "
                          "unplugged or stopped answering. Plug it in again and press F1.")
               .arg(commPort)
               .arg(device) +
           TextCodec::lineBreak + QStringLiteral("(%1)").arg(error) +
           (why.isEmpty()
                ? QString()
                : TextCodec::lineBreak + QStringLiteral("It was not reconnected: %1.").arg(why));
}
