#pragma once

#include "common/Operator.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The session's boxes about the stream and about its end, one at a time. A box about the
// stream is dropped while another is waiting or open, and when the session has ended by the
// time it would show; the box that ends the session takes the place of one still waiting, or
// follows the one open. Boxes show once the current handler has returned: none opens inside
// the receive handler, and the stream keeps being read while one is open.
class SessionMessages : public QObject
{
public:
    SessionMessages(Operator &op, std::function<bool()> sessionOn, QObject *parent = nullptr);

    void post(const QString &text, Operator::Icon icon, bool endsSession);
    // The box of a line lost on Com `commPort` (`device`) with the line's `error`, and why it
    // was not reconnected when that is worth saying.
    static QString lineLost(int commPort, const QString &device, const QString &error,
                            const QString &why);

private:
    void showPending();

    Operator &m_operator;
    std::function<bool()> m_sessionOn;
    struct Pending
    {
        QString text;
        Operator::Icon icon;
        bool endsSession;
    };
    std::optional<Pending> m_pending;
    bool m_open = false;
    bool m_scheduled = false;
};
