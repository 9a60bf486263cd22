/*
 * Checks a recording's timed start and stop against the form in which the logger takes times,
 * chosen by the model's concrete class and, for TQUVN4, by hasUTC(). The result is the problem's
 * text, or empty for no problem and for other classes.
 */
#include "control/ucRecordTimes.h"

#include "comm/ucUTC.h"
#include "control/uQUVN4.h"
#include "control/uQUVT2.h"
#include "core/ucConvert.h"

namespace quv {

namespace {

constexpr std::uint8_t kTimedMode = 2;

template <class Model, class ProblemOf>
QString timedProblem(const Model& m, ProblemOf problemOf)
{
    QString problem;
    if (m.REC_STARTMODE == kTimedMode)
        problem = problemOf(m.REC_STARTTIME, m.REC_STARTPASS);
    // The stop is checked only when the start gave no problem: with both times bad, the start's
    // text alone comes back.
    if (problem.isEmpty() && m.REC_STOPMODE == kTimedMode)
        problem = problemOf(m.REC_STOPTIME, m.REC_STOPPASS);
    return problem;
}

} // namespace

QString RecordTimesProblem(const TQUV& model)
{
    if (const auto* n4 = dynamic_cast<const TQUVN4*>(&model)) {
        const bool utc = n4->hasUTC();
        return timedProblem(*n4, [utc](TDateTime local, TLocalPass pass) {
            return utc ? DeviceSecondsProblem(local, pass) : DeviceBytesProblem(local);
        });
    }
    if (const auto* t2 = dynamic_cast<const TQUVT2*>(&model))
        return timedProblem(*t2, [](TDateTime local, TLocalPass pass) { return DeviceSecondsProblem(local, pass); });
    return {};
}

} // namespace quv
