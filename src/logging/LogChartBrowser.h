#pragma once

#include <QString>

class StripChartModel;

// Browsing a finished log on its chart: pages of 50 samples, the cursor moved by keys, and the
// legends that show each channel's value at the cursor or its average, maximum or minimum.
class LogChartBrowser
{
public:
    static constexpr int page = 50;

    explicit LogChartBrowser(StripChartModel &chart) : m_chart(chart) {}

    enum class Statistic { Average, Maximum, Minimum };
    void showStatistic(Statistic which);
    void showCursorValues();
    void pageBack();
    void pageForward();
    void viewAll();

    struct KeyResult
    {
        bool handled = false;
        bool caretToStart = false; // the text box's caret goes back to its start
    };
    // A browsing key (Qt key code).
    KeyResult key(int qtKey);

private:
    void setLegends(double (*valueOf)(const StripChartModel &, int), const QString &afrMask,
                    const QString &title);

    StripChartModel &m_chart;
};
