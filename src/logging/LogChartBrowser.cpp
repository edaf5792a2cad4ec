/*
 * Drives a StripChartModel while browsing a finished log. It pages the view in blocks of page
 * samples and moves the cursor with keys. Legend slots 0–8 are rewritten with each channel's value
 * at the cursor or a statistic, and slot 9 gets a title. key() maps Qt keys onto these actions and
 * reports whether it used the key and whether the text box caret goes back to its start.
 */
#include "LogChartBrowser.h"

#include "live/StripChartModel.h"
#include "LogChannels.h"

#include <Qt>

// A plain function pointer is enough because every caller passes a capture-free lambda.
void LogChartBrowser::setLegends(double (*valueOf)(const StripChartModel &, int),
                                 const QString &afrMask, const QString &title)
{
    for (int c = 0; c < LogChannels::count; ++c)
        m_chart.setLegend(c, LogChannels::legendText(c, valueOf(m_chart, c), afrMask));
    m_chart.setLegend(LogChannels::count, title);
}

void LogChartBrowser::showCursorValues()
{
    // At the cursor the air/fuel ratio shows two decimals; the statistics views show one.
    setLegends([](const StripChartModel &chart, int c) { return chart.valueAt(c, chart.cursor()); },
               QStringLiteral("0.00"), QStringLiteral("(Cursor)"));
}

void LogChartBrowser::showStatistic(Statistic which)
{
    switch (which) {
    case Statistic::Average:
        setLegends([](const StripChartModel &chart, int c) { return chart.average(c); },
                   QStringLiteral("0.0"), QStringLiteral("(AVG)"));
        break;
    case Statistic::Maximum:
        setLegends([](const StripChartModel &chart, int c) { return chart.maximum(c); },
                   QStringLiteral("0.0"), QStringLiteral("(MAX)"));
        break;
    case Statistic::Minimum:
        setLegends([](const StripChartModel &chart, int c) { return chart.minimum(c); },
                   QStringLiteral("0.0"), QStringLiteral("(MIN)"));
        break;
    }
}

void LogChartBrowser::viewAll()
{
    m_chart.setView(0, m_chart.sampleCount());
}

void LogChartBrowser::pageBack()
{
    // A log that fits in one page has nothing to page through.
    if (m_chart.sampleCount() <= page)
        return;
    const int left = m_chart.viewLeft();
    // With left at 120 the view becomes 70..120 and the cursor 119. With left at 30 it falls back
    // to the first page, 0..50, with the cursor at 49.
    if (left > page) {
        m_chart.setView(left - page, left);
        m_chart.setCursor(left - 1);
    } else {
        m_chart.setView(0, page);
        m_chart.setCursor(page - 1);
    }
}

void LogChartBrowser::pageForward()
{
    const int samples = m_chart.sampleCount();
    if (samples <= page)
        return;
    const int a = m_chart.viewRight();
    // Take 300 samples. If the view ends at 200, the next page is 200..250 with the cursor at 201.
    // If it ends at 280, no full page is left, so the last 50, 250..300, are shown with the cursor
    // at 299.
    if (samples >= a + page) {
        m_chart.setView(a, a + page);
        m_chart.setCursor(a + 1);
    } else {
        m_chart.setView(samples - page, samples);
        m_chart.setCursor(samples - 1);
    }
}

LogChartBrowser::KeyResult LogChartBrowser::key(int qtKey)
{
    const int samples = m_chart.sampleCount();
    switch (qtKey) {
    // Up and Page Up go forward a page, Down and Page Down go back. All four rewrite the legends
    // and send the caret back to its start.
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        pageForward();
        showCursorValues();
        return {true, true};
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        pageBack();
        showCursorValues();
        return {true, true};
    case Qt::Key_End:
        // End and Home move the view only when the log is longer than a page, and they leave the
        // legends as they are.
        if (samples > page) {
            m_chart.setView(samples - page, samples);
            m_chart.setCursor(samples - 1);
        }
        return {true, false};
    case Qt::Key_Home:
        if (samples > page) {
            m_chart.setView(0, page);
            m_chart.setCursor(1);
        }
        return {true, false};
    case Qt::Key_Left:
        // Left stops at sample 1 and turns a page back once the cursor passes the view's left
        // edge. Right stops at the sample count and turns a page forward past the right edge.
        if (m_chart.cursor() > 1) {
            m_chart.setCursor(m_chart.cursor() - 1);
            if (m_chart.viewLeft() > m_chart.cursor())
                pageBack();
        }
        showCursorValues();
        return {true, true};
    case Qt::Key_Right:
        if (samples > m_chart.cursor()) {
            m_chart.setCursor(m_chart.cursor() + 1);
            if (m_chart.viewRight() < m_chart.cursor())
                pageForward();
        }
        showCursorValues();
        return {true, true};
    default:
        // Any other key is reported as not handled.
        return {};
    }
}
