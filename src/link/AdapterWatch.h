#pragma once

#include "AdapterDirectory.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <memory>

// Watches, after a lost line, for the adapter with a given identity to come back, for at most
// a given time. It looks at the devices present when something changes in the folders where
// devices appear (told by the system, no polling); twice a second besides it lists those
// folders, and looks when the listing changed unreported (a folder made while it was not yet
// watched). A device with another identity is never reported, whatever its name; two that
// match are reported as ambiguous, and neither is chosen.
class AdapterWatch : public QObject
{
    Q_OBJECT
public:
    // A look this long after the first change of a burst, so one look sees the whole burst.
    static constexpr int settleMs = 30;
    static constexpr int backstopMs = 500;
    // A device still there when the line was lost, or there at once again, is reported only
    // after this long (a device file outlives its adapter for a moment).
    static constexpr int defaultGoneGraceMs = 1000;

    explicit AdapterWatch(QObject *parent = nullptr);

    // Where identities come from; null: the system's.
    void setDirectory(AdapterDirectory *directory);
    AdapterDirectory &directory() { return *m_directory; }
    void setGoneGraceMs(int ms) { m_goneGraceMs = ms; }

    // The identity of the device the session opened by `path`.
    AdapterIdentity identify(const QString &path) const;

    void start(const AdapterIdentity &identity, int timeoutMs);
    void stop();
    bool active() const { return m_active; }
    // A look soon (after a device that was found did not open).
    void lookSoon(int delayMs);
    // Looks now: what a change in a watched folder leads to, public for tests.
    void look();

signals:
    // The adapter is present under `path`.
    void found(const QString &path);
    // More than one device matches; none is opened.
    void ambiguous(const QString &why);
    void timedOut();

private:
    QList<AdapterInfo> candidates() const;
    void watchFolders();
    // The names in the watched folders.
    QStringList listing() const;
    void lookIfChanged();

    SystemAdapterDirectory m_system;
    AdapterDirectory *m_directory = &m_system;
    AdapterIdentity m_identity;
    bool m_active = false;
    bool m_seenGone = false;
    QStringList m_listing; // at the last look
    int m_goneGraceMs = defaultGoneGraceMs;
    QElapsedTimer m_since;
    QFileSystemWatcher m_folders;
    QTimer m_soon;
    QTimer m_backstop;
    QTimer m_deadline;
};
