/*
 * Turns a span of logger time into memory pages. start() arms, and advanceTo() opens the recording
 * once the start tick is reached, then writes the sample rounds that have come due, in time order,
 * until it meets the given time, the stop time or a full memory. Values are encoded as steps from
 * time_, which openPage() also puts into the header of a new page, so encoding and page changes
 * share that one time. No clock is read here: the recording moves on when a caller passes a later
 * time to advanceTo().
 */
#include "SimRecorder.h"

#include "SimQUVT2.h"

#include <algorithm>

namespace quvsim {

namespace {

constexpr std::size_t kHeader = 8;
constexpr std::size_t kEntry = 4;
constexpr int kControlChannel = 31; // first family: time jumps and the end of a page
constexpr std::int64_t kLongestJump = 0x7FFFFF00; // a jump keeps its low byte zero
constexpr std::int64_t kLongestStep = (1 << 28) - 1; // second family: the 29-bit form

// The header alone decides. openPage() sets the first byte to 0x20 or 0x00, so a page taken into
// use cannot read as erased, even before it holds a value.
bool erased(const MemPage& page)
{
    return std::all_of(page.begin(), page.begin() + kHeader, [](std::uint8_t b) { return b == 0xFF; });
}

} // namespace

void SimRecorder::start(std::int64_t now)
{
    if (state_ != Idle)
        return;
    const int tps = logger_.ticksPerSecond();
    switch (logger_.store.startMode) {
    // Widened to 64 bits first, since seconds times 512 or 1024 can outgrow 32 bits. A start time
    // already past gives way to `now`: rtcStart 100 at 512 ticks is 51200, so a request at tick
    // 60000 starts at 60000.
    case 2: startAt_ = std::max<std::int64_t>(std::int64_t{logger_.store.rtcStart} * tps, now); break;
    case 3: // the button and the control input are never pressed here: armed until stopped
    case 4: startAt_ = kNever; break;
    default: startAt_ = now; break;
    }
    state_ = Armed;
    logger_.recCtrl |= 0x01;
    // An immediate start passes through Armed as well; this call begins it and writes the rounds
    // due now within the same request.
    advanceTo(now);
}

void SimRecorder::stop()
{
    if (state_ == Recording)
        finish();
    state_ = Idle;
}

void SimRecorder::advanceTo(std::int64_t now)
{
    // Begins at the planned tick, not at `now`: when the next request comes late, the rounds in
    // between are still written with their own times.
    if (state_ == Armed && startAt_ <= now)
        begin(startAt_);
    if (state_ != Recording)
        return;
    const std::int64_t tps = logger_.ticksPerSecond();
    const std::int64_t stopAt = logger_.store.stopMode == 2 ? std::int64_t{logger_.store.rtcStop} * tps : kNever;
    // The stop tick itself is excluded: with the stop at 1024 and an interval of 512 from 0, the
    // rounds at 0 and 512 are written and the one at 1024 is not.
    const std::int64_t until = std::min(now, stopAt - 1);
    while (TaskPlan* task = nextDue(until)) {
        for (const int ch : task->channels) {
            if (!writeSample(logger_.sampleAt(ch, task->next), task->next)) {
                finish(); // the memory is full
                return;
            }
        }
        // The loop ends because plan() admits no task with an interval of zero.
        task->next += task->interval;
    }
    if (now >= stopAt)
        finish();
    else
        publish();
}

SimRecorder::TaskPlan* SimRecorder::nextDue(std::int64_t until)
{
    TaskPlan* due = nullptr;
    // Taking the smallest time over the tasks keeps written times from running backwards, which
    // the step encodings cannot express. The strict comparison lets the earlier task win a tie:
    // intervals 512 and 1024 from 0 give both tasks at 0, the first at 512, then first and second
    // at 1024.
    for (TaskPlan& t : tasks_)
        if (t.next <= until && (!due || t.next < due->next))
            due = &t;
    return due;
}

// Every task with an interval measures its enabled channels whose recording mask is set.
void SimRecorder::plan()
{
    tasks_.clear();
    const auto& channels = logger_.store.channels;
    // A first-family entry has five bits for the channel and 31 marks a time jump, which leaves 0
    // to 30. In the second family a set top bit marks a time step, so channels end at 127.
    const int highest = logger_.secondFamily() ? 0x7F : kControlChannel - 1;
    for (const T2Task& task : logger_.store.tasks) {
        TaskPlan p;
        p.interval = task.rate;
        for (int ch = task.channelBase; ch < task.channelBase + task.channelCount; ++ch) {
            if (ch >= static_cast<int>(channels.size()) || ch > highest)
                break;
            const T2Channel& c = channels[static_cast<std::size_t>(ch)];
            if ((c.ctrlWord & 0x8000) && c.recMask != 0)
                p.channels.push_back(ch);
        }
        if (p.interval > 0 && !p.channels.empty())
            tasks_.push_back(std::move(p));
    }
}

void SimRecorder::begin(std::int64_t at)
{
    auto& pages = logger_.pages;
    if (pages.empty())
        pages.assign(kMemPages, MemPage(kMemPageSize, 0xFF));
    const std::uint32_t current = logger_.recPage % kMemPages;
    // A finished recording leaves recPage on a page with data, so the next one starts on the page
    // after it.
    const std::uint32_t first = erased(pages[current]) ? current : (current + 1) % kMemPages;
    if (!logger_.ringMemory() && !erased(pages[first])) {
        state_ = Idle; // full before it began
        logger_.recCtrl &= static_cast<std::uint8_t>(~0x03);
        return;
    }
    // Planned here rather than in start(), so task settings changed while armed still count, while
    // later ones leave the running plan alone.
    plan();
    for (TaskPlan& t : tasks_)
        t.next = at;
    usedPages_ = static_cast<int>(std::count_if(pages.begin(), pages.end(), [](const MemPage& p) { return !erased(p); }));
    // time_, startPage_ and the new list entry must be in place before openPage(), which writes
    // the first two into the header and counts the page on the last recording.
    time_ = at;
    startPage_ = first;
    recordings_.push_back({first, 0, at, true, {}});
    openPage(first, true);
    state_ = Recording;
    logger_.recCtrl |= 0x03;
}

void SimRecorder::finish()
{
    state_ = Idle;
    recordings_.back().running = false;
    logger_.recCtrl &= static_cast<std::uint8_t>(~0x03);
    publish();
}

void SimRecorder::publish()
{
    logger_.recPage = static_cast<std::uint16_t>(page_);
    logger_.recPos = static_cast<std::uint16_t>(pos_);
    // Rounds down: of 8192 pages, 81 in use still show 0 percent and 82 show 1.
    logger_.recCap = static_cast<std::uint8_t>(usedPages_ * 100 / kMemPages);
    logger_.startPage = static_cast<std::uint16_t>(startPage_);
    logger_.stopPage = static_cast<std::uint16_t>(page_);
}

bool SimRecorder::openPage(std::uint32_t page, bool startPage)
{
    MemPage& p = logger_.pages[page];
    // A page with data is already in usedPages_, so overwriting it does not count again. A start
    // page skips the ring test because begin() has made it.
    if (!erased(p)) {
        if (!startPage && !logger_.ringMemory())
            return false;
    } else {
        ++usedPages_;
    }
    std::fill(p.begin(), p.end(), 0xFF);
    // The header repeats the time reached so far, so a step worked out before the page change
    // still holds on the new page.
    const auto t = static_cast<std::uint64_t>(time_);
    p[0] = startPage ? 0x20 : 0x00;
    p[1] = static_cast<std::uint8_t>((t >> 32) & 0xFF);
    putLe32(&p[2], static_cast<std::uint32_t>(t & 0xFFFFFFFF));
    putLe16(&p[6], static_cast<std::uint16_t>(startPage_));
    page_ = page;
    pos_ = kHeader;
    ++recordings_.back().pageCount;
    return true;
}

bool SimRecorder::room()
{
    // Asks for four bytes even ahead of a two-byte step, so the last two bytes of a page can stay
    // 0xFF: at position 1054 of 1056 the next entry opens a new page.
    return pos_ + kEntry <= static_cast<std::size_t>(kMemPageSize) || openPage((page_ + 1) % kMemPages, false);
}

void SimRecorder::put(const std::uint8_t* bytes, std::size_t n)
{
    std::copy_n(bytes, n, logger_.pages[page_].begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ += n;
}

bool SimRecorder::writeSample(const MemSample& sample, std::int64_t ticks)
{
    const bool written = logger_.secondFamily() ? writeN4(sample, ticks) : writeT2(sample, ticks);
    if (written)
        recordings_.back().samples.push_back(sample);
    return written;
}

// Four bytes: a 10-bit step (in whole seconds where it is one) and the channel, then the raw
// value; other steps beyond the 10 bits go first as time jumps of the control channel.
bool SimRecorder::writeT2(const MemSample& sample, std::int64_t ticks)
{
    std::int64_t delta = ticks - time_;
    // 1024 ticks fit one entry as step 2 with the seconds flag; 1000 ticks take a jump of 768 and
    // then a step of 232.
    const bool seconds = delta > 511 && delta % 512 == 0 && delta / 512 <= 511;
    while (delta > 511 && !seconds) {
        const auto jump = static_cast<std::uint32_t>(std::min(delta, kLongestJump) & ~std::int64_t{0xFF});
        const std::uint8_t e[4] = {static_cast<std::uint8_t>(jump >> 24), kControlChannel << 3,
                                   static_cast<std::uint8_t>((jump >> 8) & 0xFF),
                                   static_cast<std::uint8_t>((jump >> 16) & 0xFF)};
        if (!room())
            return false;
        put(e, 4);
        // Moved on with the jump, because the next room() may open a page whose header takes
        // time_.
        time_ += jump;
        delta -= jump;
    }
    const auto step = static_cast<std::uint32_t>(seconds ? delta / 512 : delta) & 0x3FF;
    const auto raw = static_cast<std::uint16_t>(sample.raw);
    const std::uint8_t e[4] = {static_cast<std::uint8_t>(step & 0xFF),
                               static_cast<std::uint8_t>((sample.channel << 3) | (seconds ? 0x04 : 0) | (step >> 8)),
                               static_cast<std::uint8_t>(raw & 0xFF), static_cast<std::uint8_t>(raw >> 8)};
    if (!room())
        return false;
    put(e, 4);
    time_ = ticks;
    return true;
}

// A time step when the time moves on (two bytes up to 4095 ticks, else four), then four bytes of
// channel and the upper three bytes of the single.
bool SimRecorder::writeN4(const MemSample& sample, std::int64_t ticks)
{
    // Channels of one round share a tick, so after the first of them this loop writes nothing and
    // value follows value.
    while (ticks != time_) {
        const std::int64_t delta = std::min(ticks - time_, kLongestStep);
        const auto u = static_cast<std::uint32_t>(delta);
        if (!room())
            return false;
        if (delta <= 4095) {
            const std::uint8_t e[2] = {static_cast<std::uint8_t>(0x80 | ((u >> 8) & 0x1F)), static_cast<std::uint8_t>(u & 0xFF)};
            put(e, 2);
        } else {
            // The two low bytes go in swapped order: 5000 ticks, 0x1388, become A0 00 88 13.
            const std::uint8_t e[4] = {static_cast<std::uint8_t>(0xA0 | ((u >> 24) & 0x1F)),
                                       static_cast<std::uint8_t>((u >> 16) & 0xFF), static_cast<std::uint8_t>(u & 0xFF),
                                       static_cast<std::uint8_t>((u >> 8) & 0xFF)};
            put(e, 4);
        }
        time_ += delta;
    }
    const std::uint32_t bits = sample.bits;
    // The lowest byte of the pattern is lost: 1.0, 0x3F800000, is kept as 00 80 3F behind the
    // channel.
    const std::uint8_t e[4] = {static_cast<std::uint8_t>(sample.channel), static_cast<std::uint8_t>((bits >> 8) & 0xFF),
                               static_cast<std::uint8_t>((bits >> 16) & 0xFF), static_cast<std::uint8_t>(bits >> 24)};
    if (!room())
        return false;
    put(e, 4);
    return true;
}

} // namespace quvsim
