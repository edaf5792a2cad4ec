#pragma once

#include "LogFormat.h"

#include <QObject>
#include <QString>

// A data-log text that several parts of the terminal write and read: records are appended one
// at a time (a window shows only what was appended), the whole text replaced (a file opened,
// a log cleared), and read back record by record. The terminal keeps one for the whole run
// (the quick data log, a converted ECU log, the logger's on leaving); the logger keeps its own.
class LogStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    LogFormat::Reader reader(qsizetype from = 0) const { return LogFormat::Reader(m_text, from); }

    void append(const QString &lines);
    void replace(const QString &text);
    void clear() { replace(QString()); }
    // The operator edited the text where it is shown: nothing to show again.
    void setEdited(const QString &text) { m_text = text; }

signals:
    void appended(const QString &lines);
    void replaced();

private:
    QString m_text;
};
