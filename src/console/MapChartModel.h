#pragma once

#include "console/ChartLoadLabels.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class MapBlock;

// What the 3D map chart shows and every decision of its window, without a window: 16 series
// (series r is RPM site r) of 16 points (point p is load site 17 - p), the series labels, the
// view angles and their steps, the chart type and the state of its buttons, the three readouts
// of a selection, and the cell the engine runs in. The chart views render it.
class MapChartModel : public QObject
{
    Q_OBJECT
public:
    // The chart types of the chart window, with the chart component's type codes.
    enum class Type { Bar = 0, Line = 2, Area = 4, Step = 6 };
    Q_ENUM(Type)
    static constexpr int sites = 16;

    using QObject::QObject;

    double value(int series, int point) const { return m_values[series - 1][point - 1]; }
    void setAllPoints(double value);
    // Every point from the map block, and the series labels for the ECU type and RPM range.
    void fill(const MapBlock &block, QChar ecuType, int configByte);
    // Every point from 256 values of a 16 x 16 grid as the fuel map's (series r is row r, point
    // p column 17 - p, as point p is load site 17 - p) and the series labels given (a block of
    // the map memory in the map workshop).
    void setGrid(const QByteArray &values, const QStringList &seriesLabels);
    const QStringList &seriesLabels() const { return m_seriesLabels; }
    // The titles of the series' axis and the points' axis ("RPM" and "Load" for a fuel map).
    void setAxisTitles(const QString &series, const QString &points);
    const QString &seriesTitle() const { return m_seriesTitle; }
    const QString &pointTitle() const { return m_pointTitle; }
    // A fixed range of the value axis (the bytes of a map block: 0..255), else one that follows
    // the values.
    void setValueRange(double low, double high)
    {
        m_valueRange = {low, high};
        emit valuesChanged();
    }
    const std::optional<std::pair<double, double>> &valueRange() const { return m_valueRange; }
    // Where the load-site labels come from (`labels` outlives the chart model, or is reset);
    // point p shows load site 17 - p.
    void setLoadLabels(ChartLoadLabels *labels) { m_loadLabels = labels; }
    QString pointLabel(int point) const
    {
        return m_loadLabels && point >= 1 && point <= sites ? m_loadLabels->loadLabel(17 - point)
                                                            : QString();
    }

    // View angles in degrees.
    double rotation() const { return m_rotation; }
    double elevation() const { return m_elevation; }
    void setView(double elevation, double rotation);
    // The angles as the chart shows them now (the operator may have turned it with the mouse).
    void takeView(double elevation, double rotation);
    // One step of 15 degrees: halves to even, past 360 (rotation) or 90 (elevation) back to 0.
    void rotateStep();
    void elevateStep();
    void resetView(); // elevation 15, rotation 45, captions back
    static int stepped(double angle, int limit);
    QString rotateCaption() const { return m_rotateCaption; }
    QString elevateCaption() const { return m_elevateCaption; }

    Type type() const { return m_type; }
    // A type button: that type current; its button disabled, the other three enabled.
    void setType(Type type);
    bool typeButtonEnabled(Type type) const { return type != m_type; }

    // Selections and their readouts (RPM, LOAD, VALUE); any index outside 1..16 empties them.
    void selectSeries(int series, int configByte);
    void selectPoint(int series, int point);
    void clearReadouts();
    QString rpmReadout() const { return m_rpmReadout; }
    QString loadReadout() const { return m_loadReadout; }
    QString valueReadout() const { return m_valueReadout; }
    int selectedSeries() const { return m_selectedSeries; }
    int selectedPoint() const { return m_selectedPoint; }

    // The cell the engine runs in, as series and point (0 when outside the map).
    void setRunningCell(int rpmSite, int loadSite);
    int runningSeries() const { return m_runningSeries; }
    int runningPoint() const { return m_runningPoint; }

signals:
    void valuesChanged();
    void viewChanged();
    void typeChanged();
    void readoutsChanged();
    void runningCellChanged();

private:
    double m_values[sites][sites] = {};
    QStringList m_seriesLabels = QStringList(sites, QString());
    QString m_seriesTitle = QStringLiteral("RPM");
    QString m_pointTitle = QStringLiteral("Load");
    std::optional<std::pair<double, double>> m_valueRange;
    ChartLoadLabels *m_loadLabels = nullptr;
    double m_rotation = 45;
    double m_elevation = 15;
    QString m_rotateCaption = QStringLiteral("&Rotate Chart");
    QString m_elevateCaption = QStringLiteral("&Elevate Chart");
    Type m_type = Type::Line;
    QString m_rpmReadout, m_loadReadout, m_valueReadout;
    int m_selectedSeries = 0, m_selectedPoint = 0;
    int m_runningSeries = 0, m_runningPoint = 0;
};
