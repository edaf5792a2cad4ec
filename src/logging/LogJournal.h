#pragma once

#include <QFile>
#include <QString>

// A copy on disk of the log being recorded, so that a crash or a power cut loses at most the
// record being written: the text at the start of a recording, then every record appended and
// flushed at once. It lives in the per-user data folder; a clean exit, Clear or Save removes it,
// and a journal found at start-up is the log of a run that ended without them.
class LogJournal
{
public:
    // The journal's file in the per-user data folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();

    explicit LogJournal(QString path = defaultPath()) : m_path(std::move(path)) {}

    // Starts the journal with the whole text so far; false when it cannot be written (the
    // recording goes on without it).
    bool begin(const QString &text);
    void append(const QString &text);
    void discard();
    bool exists() const;
    // The journal's text (single-byte, as written).
    QString read() const;
    QString path() const { return m_path; }

private:
    QString m_path;
    QFile m_file;
};
