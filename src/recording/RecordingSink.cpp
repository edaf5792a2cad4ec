#include "RecordingSink.h"

#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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
        // A link to nowhere takes the name too (it does not "exist", but cannot be created).
        const QFileInfo taken(*path);
        if (!taken.exists() && !taken.isSymLink()) {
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
    return !deleted(error);
}

bool FileSink::close(QString *error)
{
    bool ok = m_file.flush();
    if (!ok)
        *error = reason();
    else
        ok = sync(error) && !deleted(error);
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

bool FileSink::deleted(QString *error) const
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (::fstat(m_file.handle(), &status) == 0 && status.st_nlink == 0) {
        *error = QStringLiteral("the file or its folder was deleted");
        return true;
    }
#else
    Q_UNUSED(error); // an open file cannot be deleted
#endif
    return false;
}

QString FileSink::reason() const
{
    return m_file.errorString().isEmpty() ? QStringLiteral("the disk did not take it")
                                          : m_file.errorString();
}
