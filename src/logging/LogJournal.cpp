/*
 * Writes the journal file through TextCodec's single-byte encoding: begin truncates it and writes
 * the whole text so far, append adds one piece and flushes it, and discard closes and deletes it.
 */
#include "LogJournal.h"

#include "common/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString LogJournal::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("recording.journal.QVL"));
}

bool LogJournal::begin(const QString &text)
{
    m_file.close();
    // The per-user data folder is created first, so a first run can still open the file.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_file.write(TextCodec::encode(text));
    return m_file.flush();
}

void LogJournal::append(const QString &text)
{
    // Without a begin that opened the file, appends are dropped silently.
    if (!m_file.isOpen())
        return;
    m_file.write(TextCodec::encode(text));
    m_file.flush();
}

void LogJournal::discard()
{
    m_file.close();
    QFile::remove(m_path);
}

bool LogJournal::exists() const
{
    return QFileInfo::exists(m_path);
}

QString LogJournal::read() const
{
    QString text;
    TextCodec::readFile(m_path, text);
    return text;
}
