/*
 * Converts between day counts from 1899-12-30, Qt dates, nanoseconds from 2000-01-01, and local
 * and UTC time, and formats them with patterns translated to Qt's. Splitting a day count into date
 * and time goes through whole milliseconds, so both parts come from the same rounded number. A
 * local time becomes an instant through WallCandidates, which tries the zone offsets a day either
 * side and tells valid, repeated and skipped times apart. Formatting takes separators and standard
 * patterns from FormatSettings at the time of the call.
 */
#include "core/ucQuvDateTime.h"

#include "core/uLangText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

namespace quv {

namespace {

// Links the day count to Qt's Julian days: 2000-01-01 is Julian day 2451545 and so day 36526 here.
constexpr std::int64_t JulianDay18991230 = 2415019;
constexpr std::int64_t UnixEpochMs = 25569LL * MsPerDay;     // 1970-01-01 since 1899-12-30
constexpr std::int64_t Epoch2000UnixMs = 946'684'800'000LL;  // 2000-01-01 since 1970-01-01
constexpr std::int64_t NsPerMs = 1'000'000;
constexpr std::int64_t SecondsPerDay = 86'400;

// Division in C++ cuts towards zero, which would put times before an epoch on the wrong day: -1 ms
// divided by a day gives 0, while the floor is -1, the day before.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Offset (local minus UTC, seconds) and daylight state at a UTC instant, from the C library's
// view of the zone, which follows TZ.
int offsetAtUtcMs(std::int64_t unixMs)
{
    return QDateTime::fromMSecsSinceEpoch(unixMs, Qt::LocalTime).offsetFromUtc();
}

bool daylightAtUtcMs(std::int64_t unixMs)
{
    return QDateTime::fromMSecsSinceEpoch(unixMs, Qt::LocalTime).isDaylightTime();
}

// Inside Qt's quotes a quote is written twice: o'clock becomes 'o''clock'.
QString quoted(const QString& literal)
{
    QString escaped = literal;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Case is ignored, so Mm is one run of 2. The index must lie inside the text; the result is at
// least 1.
int runLength(const QString& p, int i)
{
    const QChar u = p.at(i).toUpper();
    int n = 1;
    while (i + n < p.size() && p.at(i + n).toUpper() == u)
        ++n;
    return n;
}

// Declared ahead because the two translators call each other for tokens that stand for a whole
// settings pattern.
QString translatePattern(const QString& p, const TFormatSettings& fs, int depth);

// The Qt form of one pattern token; nothing for a letter without meaning.
std::optional<QString> translateToken(QChar token, int count, const TFormatSettings& fs, int depth)
{
    switch (token.unicode()) {
    case 'Y':
        return count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case 'M':
        // Four is Qt's longest month form, the full name, so longer runs are cut to it.
        return QString(std::min(count, 4), QLatin1Char('M'));
    case 'D':
        // One to four letters mean the same in Qt; five stand for the short date pattern and six
        // or more for the long one.
        if (count == 5)
            return translatePattern(fs.ShortDateFormat, fs, depth + 1);
        if (count >= 6)
            return translatePattern(fs.LongDateFormat, fs, depth + 1);
        return QString(count, QLatin1Char('d'));
    case 'H':
        return count == 1 ? QStringLiteral("H") : QStringLiteral("HH");
    case 'N':
        // Lower-case m is Qt's minute; upper-case M stays the month.
        return count == 1 ? QStringLiteral("m") : QStringLiteral("mm");
    case 'S':
        return count == 1 ? QStringLiteral("s") : QStringLiteral("ss");
    case 'Z':
        return QStringLiteral("zzz");
    case 'T':
        return translatePattern(count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, fs, depth + 1);
    case 'C':
        return translatePattern(fs.ShortDateFormat, fs, depth + 1) + QLatin1Char(' ')
            + translatePattern(fs.LongTimeFormat, fs, depth + 1);
    default:
        return std::nullopt;
    }
}

// Walks the pattern once, gathering literal text until a token forces it out. With a dot and a
// colon as separators, dd/mm hh:mm becomes dd'.'MM' 'HH':'mm.
QString translatePattern(const QString& p, const TFormatSettings& fs, int depth)
{
    if (depth > 2)  // the settings' own patterns never nest deeper; stop a self-reference
        return QString();
    QString out;
    QString literal;  // collected and quoted as one run: Qt reads '' as an escaped quote
    const auto flush = [&] {
        if (!literal.isEmpty())
            out += quoted(literal);
        literal.clear();
    };
    // The last letter token in upper case. Separators, blanks and quoted text leave it alone, so
    // in hh:mm the H still stands when mm is reached, while in dd/mm it is D and mm stays the
    // month.
    QChar last;
    int i = 0;
    while (i < p.size()) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = static_cast<int>(p.indexOf(c, i + 1));
            // Without a closing quote the rest of the pattern is literal, and i ends up past the
            // end, which stops the loop.
            const int stop = end < 0 ? static_cast<int>(p.size()) : end;
            literal += p.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('/') || c == QLatin1Char(':')) {
            // The separator joins the literal text, so letters in it are quoted and not read as
            // tokens.
            literal += c == QLatin1Char('/') ? fs.DateSeparator : fs.TimeSeparator;
            ++i;
            continue;
        }
        if (!c.isLetter() || c.unicode() > 127) {
            literal += c;
            ++i;
            continue;
        }
        const int count = runLength(p, i);
        QChar token = c.toUpper();
        if (token == QLatin1Char('M') && last == QLatin1Char('H'))
            token = QLatin1Char('N');  // "hh:mm" means minutes
        if (const std::optional<QString> qt = translateToken(token, count, fs, depth)) {
            // The gathered literal must go out before the token to keep the order. The token is
            // already in Qt form, so it is added unquoted.
            flush();
            out += *qt;
        } else {
            literal += p.mid(i, count);  // a letter without meaning prints as itself
        }
        last = token;
        i += count;
    }
    flush();
    return out;
}

QString generalForm(TDateTime dt)
{
    const TFormatSettings& fs = FormatSettings();
    QString text = FormatDateTime(fs.ShortDateFormat, dt);
    // Compared after rounding to milliseconds, so 0.3 ms past midnight still prints the date
    // alone.
    if (TimeOf(dt) != QTime(0, 0))
        text += QLatin1Char(' ') + FormatDateTime(fs.LongTimeFormat, dt);
    return text;
}

} // namespace

std::int64_t DateTimeToMs(TDateTime dt)
{
    // Rounding takes out the error of the day fraction; cutting off could turn a whole second into
    // the millisecond before it.
    return std::llround(dt * static_cast<double>(MsPerDay));
}

TDateTime MsToDateTime(std::int64_t ms)
{
    return static_cast<double>(ms) / static_cast<double>(MsPerDay);
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& out)
{
    const QDate date(year, month, day);
    // On false, out keeps its old value; EncodeDateTime relies on that for its result of 0.
    if (!date.isValid() || !QTime::isValid(hour, minute, second, msec))
        return false;
    out = DateTimeFromQt(date, QTime(hour, minute, second, msec));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    return EncodeDateTime(year, month, day);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    // An invalid date gives 0, which is also 1899-12-30 00:00. Callers that must tell them apart
    // need TryEncodeDateTime.
    TDateTime dt = 0.0;
    TryEncodeDateTime(year, month, day, hour, minute, second, msec, dt);
    return dt;
}

QDate DateOf(TDateTime dt)
{
    return QDate::fromJulianDay(floorDiv(DateTimeToMs(dt), MsPerDay) + JulianDay18991230);
}

// Time runs forward within the day for negative counts too: -0.25 is -21600000 ms, floored to day
// -1, which leaves 18:00 on 1899-12-29.
QTime TimeOf(TDateTime dt)
{
    const std::int64_t ms = DateTimeToMs(dt) - floorDiv(DateTimeToMs(dt), MsPerDay) * MsPerDay;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

TDateTime DateTimeFromQt(QDate date, QTime time)
{
    const std::int64_t days = date.toJulianDay() - JulianDay18991230;
    // An invalid time counts as midnight.
    const std::int64_t ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return MsToDateTime(days * MsPerDay + ms);
}

// For UTC the count converts directly. For other specs the wall fields go to QDateTime, which
// settles a skipped or repeated hour by its own rule and not by a TLocalPass.
QDateTime DateTimeToQDateTime(TDateTime dt, Qt::TimeSpec spec)
{
    if (spec == Qt::UTC)
        return QDateTime::fromMSecsSinceEpoch(DateTimeToMs(dt) - UnixEpochMs, Qt::UTC);
    return QDateTime(DateOf(dt), TimeOf(dt), spec);
}

// Takes the date and time as qdt shows them in its own zone, without conversion; the zone itself
// is lost.
TDateTime QDateTimeToDateTime(const QDateTime& qdt)
{
    return DateTimeFromQt(qdt.date(), qdt.time());
}

// A signed 64-bit count reaches about 9223372036.85 s either side of 2000-01-01. This and
// Ns2000LastDateTime are the outermost whole seconds within that.
TDateTime Ns2000FirstDateTime()
{
    return EncodeDateTime(1707, 9, 22, 0, 12, 44);
}

TDateTime Ns2000LastDateTime()
{
    return EncodeDateTime(2292, 4, 10, 23, 47, 16);
}

std::int64_t DateTimeToNs2000(TDateTime dt)
{
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(dt >= Ns2000FirstDateTime() && dt <= Ns2000LastDateTime()))
        throw std::out_of_range("date-time outside the nanosecond time base");
    // A day count near this century resolves about 0.6 us; rounding to whole microseconds keeps
    // exact values (whole seconds, milliseconds) exact.
    const double us = (dt - DateTime2000) * (static_cast<double>(MsPerDay) * 1000.0);
    return std::llround(us) * 1000;
}

TDateTime Ns2000ToDateTime(std::int64_t ns)
{
    // The result is no finer than the day count's own resolution, so single nanoseconds do not
    // survive a round trip.
    return DateTime2000 + (static_cast<double>(ns) / 1.0e6) / static_cast<double>(MsPerDay);
}

std::int64_t QDateTimeToNs2000(const QDateTime& qdt)
{
    // Works on the instant, so qdt may be in any zone; the result is in whole milliseconds.
    return (qdt.toMSecsSinceEpoch() - Epoch2000UnixMs) * NsPerMs;
}

QDateTime Ns2000ToQDateTime(std::int64_t ns)
{
    // The floor keeps times before 2000 in order: -1 ns becomes 1999-12-31 23:59:59.999, not
    // 2000-01-01.
    return QDateTime::fromMSecsSinceEpoch(floorDiv(ns, NsPerMs) + Epoch2000UnixMs, Qt::UTC);
}

namespace {

// The offsets a wall time may have: those in force a day before and after it read as UTC (the
// true instant lies within a day of that), and which of them give back the wall time.
struct WallCandidates {
    std::int64_t wallMs;  // the wall time read as UTC, since 1970
    // Members are initialised in the order declared, so wallMs must stay ahead of the offsets, and
    // those ahead of the two flags computed from them.
    int before;
    int after;
    bool beforeFits;
    bool afterFits;

    // When both offsets are equal only beforeFits can be set; otherwise every ordinary time would
    // look ambiguous.
    explicit WallCandidates(TDateTime local)
        : wallMs(DateTimeToMs(local) - UnixEpochMs), before(offsetAtUtcMs(wallMs - SecondsPerDay * 1000)),
          after(offsetAtUtcMs(wallMs + SecondsPerDay * 1000)), beforeFits(fits(before)),
          afterFits(before != after && fits(after))
    {
    }
    // An offset fits when the zone really has it at the instant it leads to. If +1 h changes to +2
    // h at 01:00 UTC, wall 02:30 fits neither: +1 h leads to 01:30 UTC, where +2 h holds, and +2 h
    // to 00:30 UTC, where +1 h holds.
    bool fits(int offset) const { return offsetAtUtcMs(wallMs - offset * 1000LL) == offset; }
    bool ambiguous() const { return beforeFits && afterFits; }
    bool inGap() const { return !beforeFits && !afterFits; }
    std::int64_t utcMs(int offset) const { return wallMs - offset * 1000LL; }
};

// The first instant (ms since 1970) after lo whose offset differs from lo's, at most hi.
std::int64_t transitionAfter(std::int64_t lo, std::int64_t hi)
{
    const int offset = offsetAtUtcMs(lo);
    // Bisects: lo keeps the starting offset while hi stays beyond the change. This expects a
    // single change between the two, and ends with them 1 ms apart.
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (offsetAtUtcMs(mid) == offset)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// The pass matters only for a repeated time. If +2 h falls back to +1 h at 01:00 UTC, wall 02:30
// is 00:30 UTC in the first pass and 01:30 UTC in the second. A skipped time gives the moment of
// the jump.
std::int64_t instantMs(const WallCandidates& w, TLocalPass pass)
{
    if (w.ambiguous()) {
        const std::int64_t first = std::min(w.utcMs(w.before), w.utcMs(w.after));
        const std::int64_t second = std::max(w.utcMs(w.before), w.utcMs(w.after));
        return pass == TLocalPass::lpFirst ? first : second;
    }
    if (w.beforeFits)
        return w.utcMs(w.before);
    // Equal offsets that do not fit mean the zone changed and changed back within the two days;
    // there is no single jump to search for, so the shared offset is used.
    if (w.afterFits || w.before == w.after)
        return w.utcMs(w.after);
    // In the gap: the clocks jumped from before to after between these two instants.
    return transitionAfter(w.utcMs(std::max(w.before, w.after)), w.utcMs(std::min(w.before, w.after)));
}

} // namespace

TLocalTimeInfo LocalTimeInfo(TDateTime local)
{
    const WallCandidates w(local);
    TLocalTimeInfo info;
    if (w.ambiguous()) {
        info.kind = TLocalTimeKind::lkAmbiguous;
        // Without a pass to go by, a repeated time is reported with the offset of the side that is
        // not daylight time.
        const bool beforeDst = daylightAtUtcMs(w.utcMs(w.before));
        info.offsetSeconds = beforeDst ? w.after : w.before;
    } else if (w.beforeFits || w.afterFits) {
        info.offsetSeconds = w.beforeFits ? w.before : w.after;
    } else {
        info.kind = TLocalTimeKind::lkInvalid;
        info.offsetSeconds = w.before;
    }
    info.daylight = daylightAtUtcMs(w.utcMs(info.offsetSeconds));
    return info;
}

TLocalInstant LocalInstant(TDateTime local, TLocalPass pass)
{
    const WallCandidates w(local);
    const std::int64_t utcMs = instantMs(w, pass);
    TLocalInstant out;
    out.utc = MsToDateTime(utcMs + UnixEpochMs);
    out.kind = w.ambiguous() ? TLocalTimeKind::lkAmbiguous
               : w.inGap()   ? TLocalTimeKind::lkInvalid
                             : TLocalTimeKind::lkValid;
    // Read at the instant found, so for a skipped time this is the offset after the jump, whereas
    // LocalTimeInfo gives the one before it.
    out.offsetSeconds = offsetAtUtcMs(utcMs);
    out.daylight = daylightAtUtcMs(utcMs);
    return out;
}

TDateTime LocalToUtc(TDateTime local, TLocalPass pass)
{
    return LocalInstant(local, pass).utc;
}

TDateTime UtcToLocal(TDateTime utc)
{
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(DateTimeToMs(utc) - UnixEpochMs, Qt::LocalTime);
    return DateTimeFromQt(local.date(), local.time());
}

// Finds the pass by converting back as the first one and comparing in whole milliseconds, since
// the day fractions may differ in their last bits. Times that occur once give lpFirst.
TDateTime UtcToLocal(TDateTime utc, TLocalPass& pass)
{
    const TDateTime local = UtcToLocal(utc);
    const bool first = DateTimeToMs(LocalToUtc(local, TLocalPass::lpFirst)) == DateTimeToMs(utc);
    pass = first ? TLocalPass::lpFirst : TLocalPass::lpSecond;
    return local;
}

int UtcOffsetSecondsAt(TDateTime utc)
{
    return offsetAtUtcMs(DateTimeToMs(utc) - UnixEpochMs);
}

// Starts from UTC because the local clock alone cannot tell which pass of a repeated hour it is
// in.
TDateTime CurrentDateTime(TLocalPass& pass)
{
    return UtcToLocal(QDateTimeToDateTime(QDateTime::currentDateTimeUtc()), pass);
}

TDateTime CurrentDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    return DateTimeFromQt(now.date(), now.time());
}

// An index without a pattern, such as 7, gives an empty text, which FormatDateTime prints in its
// general form.
QString DateTimeFormatByIndex(int index)
{
    const TFormatSettings& fs = FormatSettings();
    const QString ms = fs.DecimalSeparator + QStringLiteral("zzz");
    switch (index) {
    case 0: return fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat;
    case 1: return fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat + ms;
    case 2: return fs.LongTimeFormat;
    case 3: return fs.LongTimeFormat + ms;
    case 4: return fs.ShortDateFormat;
    case 5: return fs.ShortTimeFormat;
    case 6: return fs.ShortDateFormat + QLatin1Char(' ') + fs.ShortTimeFormat;
    // Slash and colon are still replaced by the separators of the settings, and mm means minutes
    // because it follows HH.
    case 8: return QStringLiteral("MM/dd/yyyy HH:mm:ss");
    default: return QString();
    }
}

QString FormatDateTimeByIndex(int index, TDateTime dt)
{
    return FormatDateTime(DateTimeFormatByIndex(index), dt);
}

QString FormatDateTimeOrNoneByIndex(int index, TDateTime dt)
{
    // Exactly 0 stands for no time set, so midnight of 1899-12-30 prints as dashes too.
    return dt == 0 ? QStringLiteral("---") : FormatDateTimeByIndex(index, dt);
}

QString FormatDateTime(const QString& pattern, TDateTime dt)
{
    if (pattern.isEmpty())
        return generalForm(dt);
    // A UTC QDateTime carries the wall fields unchanged (no daylight-saving adjustment).
    const QDateTime fields(DateOf(dt), TimeOf(dt), Qt::UTC);
    // The locale supplies the month and day names for patterns such as MMMM and dddd.
    return FormatSettings().Locale.toString(fields, QtDateTimePattern(pattern));
}

QString QtDateTimePattern(const QString& pattern)
{
    return translatePattern(pattern, FormatSettings(), 0);
}

} // namespace quv
