#pragma once

#include <QObject>

#include <array>

// Which parts of the terminal's main screen are shown: the help frame and its three texts, the
// REF points, the fuel-map table (and the spare table frame, only ever hidden), the map chart,
// the live data frame and the gauges, the touch panels and the raw screen readouts. The live
// display, the key map, the table view and the session's layouts decide it here; a view paints
// it, and decisions read it here, never from a window.
class MainLayout : public QObject
{
    Q_OBJECT
public:
    enum class Part {
        Help,
        Help1,
        Help2,
        Help3,
        RefPoints,
        Table,
        TableSpare,
        Chart,
        Data,
        Gauges,
        TouchKeys,
        TouchFunctions,
        RawReadouts, // the raw screen and its REF text, shown and hidden together
    };
    Q_ENUM(Part)
    static constexpr int partCount = int(Part::RawReadouts) + 1;

    using QObject::QObject;

    bool shown(Part part) const { return m_shown[size_t(part)]; }
    // Every call is told to the view (which writes only what differs from the window).
    void show(Part part, bool shown);
    void toggle(Part part) { show(part, !shown(part)); }
    // A table frame is shown: the table's markers and trail act.
    bool tableShown() const { return shown(Part::Table) || shown(Part::TableSpare); }

signals:
    void partShown(MainLayout::Part part, bool shown);

private:
    // As the window is designed: everything shown until a layout says otherwise.
    std::array<bool, partCount> m_shown = [] {
        std::array<bool, partCount> all{};
        all.fill(true);
        return all;
    }();
};
