#pragma once

#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ControlPanel.h"
#include "common/ScriptedOperator.h"
#include "link/MemorySerialLine.h"

#include <QCoreApplication>

#include <algorithm>
#include <unordered_map>
#include <vector>

// One application object for the whole fuzzing run: timers and deferred messages need it.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A terminal on an in-memory line, with a scripted operator and a clock that stands still.
struct TerminalParts
{
    MemorySerialLine line;
    ScriptedOperator op;
    ManualClock clock;
    Terminal terminal{line, op, clock};
};

// A control panel's contents kept aside and put back in place: the handles the models hold
// stay valid, and controls made since go back to never set. Only the controls changed since
// the last restore are put back (every change is reported), not the whole panel.
class PanelSnapshot
{
public:
    explicit PanelSnapshot(ControlPanel &panel)
    {
        for (ControlPanel::Control &c : panel.all())
            m_controls.emplace(&c, c);
        QObject::connect(
            &panel, &ControlPanel::changed, &m_listener,
            [this](ControlPanel::Control *c, ControlPanel::Prop) { m_changed.push_back(c); });
    }
    void restore()
    {
        for (ControlPanel::Control *c : m_changed) {
            const QString name = c->name;
            const auto kept = m_controls.find(c);
            *c = kept != m_controls.end() ? kept->second : ControlPanel::Control{};
            c->name = name;
        }
        m_changed.clear();
    }

    // What a panel shows: every control that was ever set, by name, with its properties.
    static QStringList state(ControlPanel &panel)
    {
        QStringList lines;
        for (const ControlPanel::Control &c : panel.all()) {
            if (c.setMask == 0)
                continue;
            QString line = c.name;
            for (int p = 0; p < ControlPanel::propCount; ++p)
                if (c.has(ControlPanel::Prop(p)))
                    line += u'|' + ControlPanel::valueOf(c, ControlPanel::Prop(p)).toString();
            lines << line;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    std::unordered_map<const ControlPanel::Control *, ControlPanel::Control> m_controls;
    std::vector<ControlPanel::Control *> m_changed;
    QObject m_listener; // ends the connection with the snapshot
};

// Whether this input is one on which the target checks that a reused model ends as a new one
// would: the first few, then one in every 4096.
inline bool checkRound()
{
    static unsigned long long round = 0;
    ++round;
    return qEnvironmentVariableIsSet("QUORVANTA_FUZZ_CHECK_ALL") || round <= 3 || round % 4096 == 0;
}
