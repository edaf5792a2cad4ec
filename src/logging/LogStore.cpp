/*
 * Holds a log's text and signals every append or replacement.
 */
#include "LogStore.h"

void LogStore::append(const QString &lines)
{
    m_text += lines;
    emit appended(lines);
}

void LogStore::replace(const QString &text)
{
    m_text = text;
    emit replaced();
}
