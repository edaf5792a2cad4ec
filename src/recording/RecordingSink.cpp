#include "RecordingSink.h"

#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

std::unique_ptr<FileSink> FileSink::open(const QString &path, QString *error)
{
    std::unique_ptr<FileSink> sink(new FileSink(path));
    if (sink->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return sink;
    *error = sink->m_file.errorString();
    return nullptr;
}

std::unique_ptr<FileSink> FileSink::create(const QString &base, const QString &extension,
                                           QString *path, QString *error)
{
    // Opened so that it cannot exist already: a name checked first and opened after could
    // be taken in between by another terminal.
    constexpr int tries = 1000;
    for (int n = 1; n <= tries; ++n) {
        *path =
            n == 1 ? base + extension : QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extension);
        std::unique_ptr<FileSink> sink(new FileSink(*path));
        if (sink->m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return sink;
        if (!QFileInfo::exists(*path)) {
            *error = sink->m_file.errorString();
            return nullptr;
        }
    }
    *path = base + extension;
    *error = QStringLiteral("%1 names of it are taken already").arg(tries);
    return nullptr;
}

bool FileSink::write(const QByteArray &bytes, QString *error)
{
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        *error = reason();
        return false;
    }
    if (!sync(error))
        return false;
    if (deleted()) {
        *error = QStringLiteral("the file or its folder was deleted");
        return false;
    }
    return true;
}

bool FileSink::close(QString *error)
{
    bool ok = m_file.flush();
    if (!ok)
        *error = reason();
    else
        ok = sync(error);
    m_file.close();
    return ok;
}

bool FileSink::sync(QString *error)
{
#ifdef Q_OS_UNIX
    if (::fdatasync(m_file.handle()) != 0) {
        *error = qt_error_string(errno);
        return false;
    }
#else
    Q_UNUSED(error);
#endif
    return true;
}

bool FileSink::deleted() const
{
#ifdef Q_OS_UNIX
    struct stat status;
    return ::fstat(m_file.handle(), &status) == 0 && status.st_nlink == 0;
#else
    return false; // an open file cannot be deleted
#endif
}

QString FileSink::reason() const
{
    return m_file.errorString().isEmpty() ? QStringLiteral("the disk did not take it")
                                          : m_file.errorString();
}
