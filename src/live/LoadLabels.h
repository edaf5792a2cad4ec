#pragma once

#include <QString>
#include <QStringList>

// The 16 labels of the load sites (the ECU's REF points) for the ECU family, the MAP sensor
// fitted and whether load is measured by throttle: vacuum in Hg, boost in psi, or throttle %.
// A choice is made only after the labels were invalidated.
class LoadLabels
{
public:
    // Fills the labels unless they are valid. `byThrottle` is true on "Z" and "T" screens.
    void choose(QChar ecuType, int mapSensorType, bool byThrottle);
    void invalidate() { m_valid = false; }
    bool valid() const { return m_valid; }

    bool extendedScale() const { return m_extended; }
    void setExtendedScale(bool on);

    const QStringList &labels() const { return m_labels; }
    QString label(int site) const { return m_labels.value(site - 1); }

    // The labels of a case, without the state (for tables and tests).
    static QStringList labelsFor(QChar ecuType, int mapSensorType, bool byThrottle, bool extended);

private:
    QStringList m_labels = QStringList(16, QString());
    bool m_valid = false;
    bool m_extended = false;
};
