/*
 * Parses one console line by its first word and applies it to the engine readings, the fault set
 * or the pause deadline, which are held by reference so the owners see each change at once.
 */
#include "SimConsole.h"

#include <sstream>

namespace sim {

bool SimConsole::command(const std::string &line, double now)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "quit")
        return true;
    if (word == "rpm" || word == "load" || word == "tps" || word == "water" || word == "air" ||
        word == "afr") {
        double v = 0;
        // A missing or unparsable number rejects the command without holding anything.
        if (!(in >> v))
            return false;
        m_engine.hold(word, v);
        return true;
    }
    if (word == "errors") {
        // A number that does not parse reads as 0; a missing one leaves the bits as they are.
        int bits = m_engine.errors();
        const bool parsed = bool(in >> bits);
        // setErrors runs even when no number parsed, so the result only tells whether the line
        // carried one.
        m_engine.setErrors(bits);
        return parsed;
    }
    if (word == "fault") {
        std::string rule;
        in >> rule;
        return addFault(m_faults, rule);
    }
    if (word == "clear-faults") {
        m_faults = Faults{};
        return true;
    }
    if (word == "release") {
        m_engine.release();
        return true;
    }
    if (word == "pause") {
        double s = 0;
        if (!(in >> s))
            return false;
        m_pausedUntil = now + s;
        return true;
    }
    return false;
}

} // namespace sim
