#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair for tests of the real serial line: the terminal opens slavePath()
// like a serial device and the test plays the far end on the master side.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    bool write(const QByteArray &bytes);
    // Reads what has arrived without blocking.
    QByteArray readAvailable();
    // Reads until `count` bytes have arrived, pumping events meanwhile; gives what came.
    QByteArray readExactly(int count, int maxRounds = 400000);
    // Closes the master side, as an unplugged cable.
    void hangUp();

private:
    int m_master = -1;
    QString m_slavePath;
};
