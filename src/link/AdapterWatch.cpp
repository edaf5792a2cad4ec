#include "AdapterWatch.h"

#include <QDir>
#include <QFileInfo>

AdapterWatch::AdapterWatch(QObject *parent) : QObject(parent)
{
    m_soon.setSingleShot(true);
    m_backstop.setInterval(backstopMs);
    m_deadline.setSingleShot(true);
    connect(&m_soon, &QTimer::timeout, this, &AdapterWatch::look);
    connect(&m_backstop, &QTimer::timeout, this, &AdapterWatch::lookIfChanged);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        stop();
        emit timedOut();
    });
    // A burst of changes (a device file, its permissions, its links) leads to one look.
    connect(&m_folders, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (m_active && !m_soon.isActive())
            m_soon.start(settleMs);
    });
}

void AdapterWatch::setDirectory(AdapterDirectory *directory)
{
    m_directory = directory ? directory : &m_system;
}

AdapterIdentity AdapterWatch::identify(const QString &path) const
{
    const QList<AdapterInfo> present = m_directory->present();
    return AdapterIdentity::take(m_directory->describe(path, present), present);
}

void AdapterWatch::start(const AdapterIdentity &identity, int timeoutMs)
{
    m_identity = identity;
    m_active = true;
    m_seenGone = false;
    m_since.start();
    watchFolders();
    m_backstop.start();
    m_deadline.start(qMax(0, timeoutMs));
    look();
}

void AdapterWatch::stop()
{
    m_active = false;
    m_soon.stop();
    m_backstop.stop();
    m_deadline.stop();
    if (!m_folders.directories().isEmpty())
        m_folders.removePaths(m_folders.directories());
}

void AdapterWatch::lookSoon(int delayMs)
{
    if (m_active)
        m_soon.start(delayMs);
}

QList<AdapterInfo> AdapterWatch::candidates() const
{
    // The name the session used, when it is not among the system's serial devices (a link, a
    // pseudo-terminal), is a candidate too.
    QList<AdapterInfo> devices = m_directory->present();
    const AdapterInfo own = m_directory->describe(m_identity.path(), devices);
    if (own.present() && std::none_of(devices.begin(), devices.end(),
                                      [&](const AdapterInfo &d) { return d.path == own.path; }))
        devices.append(own);
    return devices;
}

void AdapterWatch::watchFolders()
{
    // Folders that did not exist at the last look (the first USB adapter makes /dev/serial)
    // are added as they appear.
    QStringList missing;
    for (const QString &folder : m_directory->folders(m_identity))
        if (!m_folders.directories().contains(folder) && QFileInfo(folder).isDir())
            missing << folder;
    if (!missing.isEmpty())
        m_folders.addPaths(missing);
}

QStringList AdapterWatch::listing() const
{
    QStringList names;
    for (const QString &folder : m_folders.directories())
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::System |
                                                          QDir::Hidden | QDir::NoDotAndDotDot))
            names << folder + u'/' + name;
    return names;
}

void AdapterWatch::lookIfChanged()
{
    // Listing the folders costs a fraction of a millisecond; asking the system for its
    // devices, tens of them.
    if (listing() != m_listing)
        look();
}

void AdapterWatch::look()
{
    if (!m_active)
        return;
    watchFolders();
    m_listing = listing();
    const AdapterIdentity::Search search = m_identity.findIn(candidates());
    if (!search.ambiguity.isEmpty()) {
        stop();
        emit ambiguous(search.ambiguity);
        return;
    }
    if (search.path.isEmpty()) {
        m_seenGone = true;
        return;
    }
    if (!m_seenGone && m_since.elapsed() < m_goneGraceMs) {
        // Not seen gone yet: the device file of an unplugged adapter may not have gone yet.
        m_soon.start(int(m_goneGraceMs - m_since.elapsed()));
        return;
    }
    emit found(search.path);
}
