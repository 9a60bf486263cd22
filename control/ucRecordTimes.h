#pragma once
// Whether a model's timed start and stop can go to its logger exactly: a time in the gap when the
// clocks go forward, after the last device second, or (a second-family logger without UTC) in a
// year its byte cannot carry, cannot. Asked before a write begins, so that nothing on the logger
// is cleared for a write that would fail.

#include <QString>

namespace quv {

class TQUV;

// The first such problem in the interface language; empty when both times can go (or the model
// has no timed start or stop).
QString RecordTimesProblem(const TQUV& model);

} // namespace quv
