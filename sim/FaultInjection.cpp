/*
 * Reads fault rules written as name or name=value into Faults, and passes transfer-mode answers
 * through the sent-byte faults. The sent faults count 1-based byte positions across every answer
 * through the caller's sentSoFar. While that count only grows, each of them hits at most one byte.
 */
#include "FaultInjection.h"

namespace sim {

bool addFault(Faults &f, const std::string &rule)
{
    const auto eq = rule.find('=');
    const std::string name = rule.substr(0, eq);
    // Without '=' the value is empty, so each rule that converts it throws, and the catch below
    // returns false; only silence and bad-type work bare.
    const std::string value = eq == std::string::npos ? "" : rule.substr(eq + 1);
    try {
        if (name == "silence") {
            f.silence = true;
        } else if (name == "drop") {
            const auto colon = value.find(':');
            // drop=N:M sets drop[N] = M, and drop=N alone sets drop[N] = 0.
            f.drop[std::stoi(value.substr(0, colon))] =
                colon == std::string::npos ? 0 : std::stoi(value.substr(colon + 1));
        } else if (name == "wrong-echo") {
            f.wrongEcho.push_back(std::stoi(value));
        } else if (name == "wrong-data-echo") {
            const auto colon = value.find(':');
            if (colon == std::string::npos)
                return false;
            f.wrongDataEcho = {std::stoi(value.substr(0, colon)),
                               std::stoi(value.substr(colon + 1))};
        } else if (name == "bad-checksum") {
            // This is a prefix test: substr(6) skips "flash" and one separator, so "flash:2"
            // records 2.
            if (value.rfind("flash", 0) == 0)
                f.badChecksumFlash.push_back(std::stoi(value.substr(6)));
            else {
                const auto colon = value.find(':');
                f.badChecksumBlock[std::stoi(value.substr(0, colon))] =
                    colon == std::string::npos ? 0 : std::stoi(value.substr(colon + 1));
            }
        } else if (name == "extra-byte") {
            f.extraByte.push_back(std::stoi(value));
        } else if (name == "delay-ms") {
            f.delayMs = std::stoi(value);
        } else if (name == "hangup-after") {
            f.hangupAfter = std::stol(value);
        } else if (name == "lose-sent") {
            f.loseSent = std::stol(value);
        } else if (name == "flip-sent") {
            f.flipSent = std::stol(value);
        } else if (name == "extra-after-sent") {
            f.extraAfterSent = std::stol(value);
        } else if (name == "lose-received") {
            f.loseReceived = std::stol(value);
        } else if (name == "mute-after-sent") {
            f.muteAfterSent = std::stol(value);
        } else if (name == "bad-type") {
            f.badType = true;
        } else if (name == "noise") {
            f.noise = std::stod(value);
        } else if (name == "saving") {
            f.savingSeconds = std::stod(value);
        } else {
            return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

std::string Faults::onTheWayOut(const std::string &answer, long &sentSoFar) const
{
    std::string out;
    for (const char byte : answer) {
        const long n = ++sentSoFar;
        // A byte past the mute point ends the answer, and the rest of that answer no longer
        // advances the count.
        if (muteAfterSent > 0 && n > muteAfterSent)
            break;
        // With the count starting from 0, n is at least 1 here, so a rule set to 0 never matches.
        if (n == loseSent)
            continue;
        out += n == flipSent ? char(~byte) : byte;
        // A lost byte gets no extra zero after it, because continue skips this test; a flipped
        // byte does get one.
        if (n == extraAfterSent)
            out += char(0);
    }
    return out;
}

} // namespace sim
