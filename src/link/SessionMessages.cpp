#include "SessionMessages.h"

#include <QTimer>

SessionMessages::SessionMessages(Operator &op, std::function<bool()> sessionOn, QObject *parent)
    : QObject(parent), m_operator(op), m_sessionOn(std::move(sessionOn))
{
}

void SessionMessages::post(const QString &text, Operator::Icon icon, bool endsSession)
{
    if (m_pending && (!endsSession || m_pending->endsSession))
        return;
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
