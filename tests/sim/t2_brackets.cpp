/*
 * Replays a request log against a set of open sections: a clear adds one, an activate removes it,
 * and a write must find its section in the set. Each family has its own table from code and sub to
 * section, which the shared checker takes as a function. The trace reads the same log on its own
 * and lists events without judging them.
 */
#include "t2_brackets.h"

#include <functional>
#include <set>

namespace quvsim {
namespace {

constexpr std::uint8_t kControl = 2;
constexpr std::uint8_t kClear = 17;
constexpr std::uint8_t kActivate = 16;
constexpr std::uint8_t kReset = 128;

} // namespace

int t2SectionOfWrite(const Frame& request)
{
    // Bit 7 is dropped, so 0x84 and 0x04 both count as code 4.
    const int code = request[0] & 0x7F;
    const int sub = request[1];
    switch (code) {
    case 4:
        if (sub == 1) return 0;
        if (sub == 12 || sub == 13) return 2;
        if (sub == 24) return 3;
        if (sub == 2 || sub == 17 || sub == 18) return 7;
        return -1; // the clock (16) takes effect at once
    case 6:
        return (sub == 16 || sub == 17) ? 2 : 1;
    case 8:
        if (sub >= 2 && sub <= 7) return 4;
        if (sub >= 8 && sub <= 13) return 6;
        if (sub >= 20 && sub <= 22) return 3;
        if (sub >= 32 && sub <= 36) return 5;
        if (sub == 48 || sub == 49) return 1;
        return -1;
    default:
        return -1;
    }
}

// The numbers differ from the first family's: code 8, sub 2 is section 6 here and 4 there. The
// clock (code 4, sub 16) needs a bracket here, that of section 1.
int n4SectionOfWrite(int code, int sub)
{
    switch (code) {
    case 4:
        if (sub == 1) return 0;
        if (sub == 2 || sub == 13 || sub == 16 || sub == 17 || sub == 18) return 1;
        if (sub == 24) return 9;
        if (sub == 32 || sub == 33 || sub == 36 || sub == 37) return 5;
        if (sub == 80) return 7;
        return -1;
    case 6:
        return 1;
    case 8:
        if (sub >= 2 && sub <= 7) return 6;
        if (sub >= 8 && sub <= 13) return 4;
        if (sub >= 20 && sub <= 22) return 9;
        if (sub >= 32 && sub <= 36) return 3;
        if (sub == 48 || sub == 49) return 1;
        return -1;
    default:
        return -1;
    }
}

namespace {

std::vector<std::string> bracketViolations(const std::vector<LogEntry>& log, const std::function<int(const Frame&)>& sectionOf)
{
    std::vector<std::string> violations;
    std::set<int> open;
    int index = 0;
    for (const LogEntry& e : log) {
        // Counted before the filter, so the reported number is the entry's place in the whole log,
        // from 1, other kinds included.
        ++index;
        if (e.kind != LogEntry::Command)
            continue;
        const std::string at = " (request " + std::to_string(index) + ")";
        if (e.code() == kControl && e.sub() == kClear) {
            // A repeated clear leaves the set unchanged, so one activate still closes the section.
            if (!open.insert(e.bytes[2]).second)
                violations.push_back("section " + std::to_string(e.bytes[2]) + " cleared twice" + at);
        } else if (e.code() == kControl && e.sub() == kActivate) {
            if (open.erase(e.bytes[2]) == 0)
                violations.push_back("section " + std::to_string(e.bytes[2]) + " activated without clear" + at);
        } else if (e.code() == kControl && e.sub() == kReset) {
            // The sections stay open after a reset, so one that is never activated is reported
            // again at the end.
            for (const int s : open)
                violations.push_back("reset while section " + std::to_string(s) + " is open" + at);
        } else if (const int s = sectionOf(e.bytes); s >= 0 && !open.count(s)) {
            // A request mapped to -1 never gets here. A first-family write with code 4, sub 12
            // does, unless section 2 is open.
            violations.push_back("write to section " + std::to_string(s) + " outside its bracket" + at);
        }
    }
    for (const int s : open)
        violations.push_back("section " + std::to_string(s) + " left open");
    return violations;
}

} // namespace

std::vector<std::string> t2BracketViolations(const std::vector<LogEntry>& log)
{
    return bracketViolations(log, t2SectionOfWrite);
}

std::vector<std::string> n4BracketViolations(const std::vector<LogEntry>& log)
{
    // The second-family table takes code and sub apart, so bit 7 is masked here.
    return bracketViolations(log, [](const Frame& f) { return n4SectionOfWrite(f[0] & 0x7F, f[1]); });
}

std::vector<std::string> t2SectionTrace(const std::vector<LogEntry>& log)
{
    std::vector<std::string> trace;
    for (const LogEntry& e : log) {
        if (e.kind != LogEntry::Command)
            continue;
        // Apart from the clock set, writes leave no mark: clear 2, a write, activate 2, reset
        // gives C2, A2, R.
        if (e.code() == kControl && e.sub() == kClear)
            trace.push_back("C" + std::to_string(e.bytes[2]));
        else if (e.code() == kControl && e.sub() == kActivate)
            trace.push_back("A" + std::to_string(e.bytes[2]));
        else if (e.code() == kControl && e.sub() == kReset)
            trace.push_back("R");
        else if (e.code() == kControl && e.sub() == 8)
            trace.push_back("S");
        else if (e.code() == kControl && e.sub() == 9)
            trace.push_back("P");
        else if (e.code() == 4 && e.sub() == 16)
            trace.push_back("T");
    }
    return trace;
}

} // namespace quvsim
