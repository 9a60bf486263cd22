#pragma once
// Reads a first- or second-family request log and reports where the program broke the rules of the
// logger's configuration sections: every write lies between the clear and the activate of its
// own section, a section is cleared once before it is activated, and no reset comes while a
// section is open. Kept apart from the simulated logger so that it judges the log alone.

#include "SimLogger.h"

#include <string>
#include <vector>

namespace quvsim {

// The logger section a configuration write belongs to; -1 for a request that is no such write.
int t2SectionOfWrite(const Frame& request);
// The same for the second family's numbering (0 configuration time, 1 device group with the
// clock, 3 calibration, 4 display level, 5 display views, 6 base level, 7 radio module, 9 limits).
int n4SectionOfWrite(int code, int sub);

// One text per broken rule, in log order; empty when the log keeps every rule.
std::vector<std::string> t2BracketViolations(const std::vector<LogEntry>& log);
std::vector<std::string> n4BracketViolations(const std::vector<LogEntry>& log);

// The section brackets in log order: "C<n>" a clear, "A<n>" an activate, "R" a reset,
// "T" the clock set, "S" a recording start, "P" a stop.
std::vector<std::string> t2SectionTrace(const std::vector<LogEntry>& log);

} // namespace quvsim
