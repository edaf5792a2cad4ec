#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// Where a recording's bytes go, called from the writing thread only: each piece written and
// kept by the disk before the call returns. A failed call says why in `error`.
class RecordingSink
{
public:
    virtual ~RecordingSink() = default;
    virtual bool write(const QByteArray &bytes, QString *error) = 0;
    virtual bool close(QString *error) = 0;
};

// A recording file on the disk. A file deleted while open (writes to it would go on
// succeeding on Unix, into nothing) fails at the next write or the close.
class FileSink : public RecordingSink
{
public:
    // A file that did not exist before: `base` + `extension`, or when that is taken
    // `base`_2 + `extension`, _3 and so on; `path` says which. Two programs starting in the
    // same second each get a file of their own.
    static std::unique_ptr<FileSink> create(const QString &base, const QString &extension,
                                            QString *path, QString *error);

    bool write(const QByteArray &bytes, QString *error) override;
    bool close(QString *error) override;

private:
    explicit FileSink(const QString &path) : m_file(path) {}
    bool sync(QString *error);
    // True, and the reason in `error`, when the file is no longer on the disk.
    bool deleted(QString *error) const;
    QString reason() const;

    QFile m_file;
};
