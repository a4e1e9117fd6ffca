/*
 * A test output that stands in for a sound server and records what it hears. The clock's pacing
 * calls consumeFrames with a frame count, and the frames are pulled from the PcmSource: with no
 * queue each one is heard at once, and with a queue each pulled frame goes in at the back while
 * the front one is heard. Each source change runs through changeQueue, which uses planServerChange
 * to decide how much of the queue to drop and then refills it. Two locks are used: `pulling`
 * guards the queue and the pulls, and `mutex` guards the source pointer and the recording. Every
 * path takes `pulling` before `mutex`, never the other way round.
 */
#include "IMMCaptureOutput.h"

#include "IMMClock.h"
#include "PcmSource.h"
#include "ServerChangePlan.h"

#include <algorithm>
#include <cstring>

namespace {

// Larger pacing requests are pulled from the source in pieces of this size.
constexpr std::uint32_t kBlockFrames = 4096;
// How far behind a stopped server's last word on where it stands is (100 ms).
constexpr std::int64_t kStaleWordFrames = 4410;
// hear relies on this layout to memcpy interleaved sample pairs straight into the recording.
static_assert(sizeof(IMMCaptureOutput::Frame) == 2 * sizeof(std::int16_t), "a frame is two interleaved samples");

} // namespace

IMMCaptureOutput::IMMCaptureOutput() = default;

IMMCaptureOutput::~IMMCaptureOutput()
{
    // Stops the pacing and unhooks the change handler while the members they use still exist.
    stop();
}

void IMMCaptureOutput::setQueueFrames(std::uint32_t frames)
{
    // These setters take no lock, so they are meant to be called only before start().
    queueFrames = frames;
}

void IMMCaptureOutput::setSinkFrames(std::uint32_t frames)
{
    sinkFrames = frames;
}

void IMMCaptureOutput::setSinkRewinds(Rewinds rewinds)
{
    sinkRewinds = rewinds;
}

void IMMCaptureOutput::freeze(std::uint32_t frames)
{
    // Takes `pulling` so that a freeze never lands in the middle of a consumeFrames pass.
    const std::lock_guard pull(pulling);
    frozenFrames = frames;
}

void IMMCaptureOutput::stall(std::uint32_t frames)
{
    const std::lock_guard pull(pulling);
    stalledFrames = frames;
}

void IMMCaptureOutput::start(PcmSource& newSource, IMMClock& clock)
{
    // A restart first drops the previous pacing and the previous source's handler.
    stop();
    {
        const std::lock_guard lock(mutex);
        source = &newSource;
        // Frame 0 of the stream is heard at this clock time. The recording flag keeps whatever
        // value was set before.
        started = clock.nowMs();
        consumed = 0;
        firstRecorded = 0;
        recorded.clear();
    }
    // The queue is prefilled with queueFrames frames before pacing begins. So the first frames
    // heard are these, and queueStart 0 is the stream index of the queue's front.
    if (queueFrames > 0) {
        {
            const std::lock_guard pull(pulling);
            queue.clear();
            queueStart = 0;
            lastPoint = 0;
            fillQueue();
        }
        newSource.setChangeHandler([this](const std::function<void()>& change, PcmSource::Change kind) {
            const std::lock_guard pull(pulling);
            changeQueue(change, kind);
        });
    }
    // Pacing starts last, once the source and the queue are ready for consumeFrames.
    pacing = clock.paceAudio(*this);
}

void IMMCaptureOutput::stop()
{
    // Reset first, so no consumeFrames call can start once the source has been cleared.
    pacing.reset();
    PcmSource* was;
    {
        const std::lock_guard lock(mutex);
        was = source;
        source = nullptr;
    }
    // A handler was only installed when a queue was in use.
    if (was && queueFrames > 0)
        was->setChangeHandler({});
    const std::lock_guard pull(pulling);
    queue.clear();
}

// With `pulling` held: a change, where the program's server output would make
// it in what the queue holds.
void IMMCaptureOutput::changeQueue(const std::function<void()>& change, PcmSource::Change kind)
{
    PcmSource* from;
    {
        const std::lock_guard lock(mutex);
        from = source;
    }
    // With no source there is no queue to rewrite, so the change is simply applied.
    if (!from) {
        change();
        return;
    }
    // This models the server. `written` is the index just past the last queued frame, and `taken`
    // is how far the sink has read. For example, with queueStart 1000, 4096 frames queued and
    // sinkFrames 1024, written is 5096, taken is 2024 and sinkFrames is 1024.
    const auto start = static_cast<std::int64_t>(queueStart);
    ServerQueueState server;
    server.answered = stalledFrames == 0;
    server.written = start + static_cast<std::int64_t>(queue.size());
    server.taken = std::min(start + std::int64_t{sinkFrames}, server.written);
    server.sinkFrames = server.taken - start;
    // While stalled, `taken` is moved back but not below zero. For example, 2024 − 4410 gives 0.
    if (!server.answered) {
        // The server's last word came a while before it stopped.
        server.taken = std::max<std::int64_t>(0, server.taken - kStaleWordFrames);
    }
    const ServerChangePlan plan = planServerChange(server, lastPoint, kind);
    std::uint32_t lost = 0;
    // atEnd leaves the queue untouched. dropAll cuts at `taken`, and any other way cuts at
    // plan.point. The source is told how many queued frames lie from the cut to `written`.
    if (plan.way != ServerChangePlan::Way::atEnd) {
        const std::int64_t point = plan.way == ServerChangePlan::Way::dropAll ? server.taken : plan.point;
        from->discard(static_cast<std::uint32_t>(server.written - point));
        // What has been heard stays heard; what the sink took in, too, unless it can give it back.
        const std::int64_t kept =
            sinkRewinds == Rewinds::yes ? start : std::min(start + std::int64_t{sinkFrames}, server.written);
        // Example with no rewind: start 1000 and sink 1024 give kept 2024. A cut at 1500 keeps
        // 1024 frames and loses 524. Those 524 are pulled after the change and thrown away, so the
        // stream stays aligned with the old audio that still sits in the queue.
        if (point < kept) {
            // The frames written over those are lost.
            queue.resize(static_cast<std::size_t>(kept - start));
            lost = static_cast<std::uint32_t>(kept - point);
        } else {
            queue.resize(static_cast<std::size_t>(point - start));
        }
    }
    // This is recorded even for atEnd, and is the lastPoint passed to the next plan.
    lastPoint = plan.point;
    // The change is applied after the cut and before the refill, so the refilled frames carry it.
    change();
    if (lost > 0) {
        scratch.resize(std::size_t{lost} * 2);
        from->pull(scratch.data(), lost);
    }
    // While frozen the queue is not refilled here. consumeFrames refills it when the freeze ends.
    if (frozenFrames == 0)
        fillQueue();
}

// With `pulling` held: takes what the queue lacks from the source.
void IMMCaptureOutput::fillQueue()
{
    PcmSource* from;
    {
        const std::lock_guard lock(mutex);
        from = source;
    }
    if (!from || queue.size() >= queueFrames)
        return;
    const auto lacking = static_cast<std::uint32_t>(queueFrames - queue.size());
    scratch.resize(std::size_t{lacking} * 2);
    from->pull(scratch.data(), lacking);
    for (std::uint32_t i = 0; i < lacking; ++i)
        queue.push_back({scratch[2 * i], scratch[2 * i + 1]});
    // The source is told that its audio is heard one full queue later.
    from->setOutputLatency(queueFrames);
}

void IMMCaptureOutput::setRecording(bool on)
{
    const std::lock_guard lock(mutex);
    // Turning recording back on starts a fresh recording at the current stream index.
    if (on && !recording) {
        recorded.clear();
        firstRecorded = consumed;
    }
    recording = on;
}

void IMMCaptureOutput::clear()
{
    const std::lock_guard lock(mutex);
    recorded.clear();
    // Also frees the memory held by a long recording.
    recorded.shrink_to_fit();
    firstRecorded = consumed;
}

bool IMMCaptureOutput::isStarted() const
{
    const std::lock_guard lock(mutex);
    return source != nullptr;
}

std::int64_t IMMCaptureOutput::startMs() const
{
    const std::lock_guard lock(mutex);
    return started;
}

std::uint64_t IMMCaptureOutput::framesConsumed() const
{
    const std::lock_guard lock(mutex);
    return consumed;
}

std::uint64_t IMMCaptureOutput::firstRecordedFrame() const
{
    const std::lock_guard lock(mutex);
    return firstRecorded;
}

std::uint64_t IMMCaptureOutput::recordedFrames() const
{
    const std::lock_guard lock(mutex);
    return recorded.size();
}

IMMCaptureOutput::Frame IMMCaptureOutput::frameAt(std::uint64_t streamIndex) const
{
    const std::lock_guard lock(mutex);
    // Any index before or past the recording reads as silence.
    if (streamIndex < firstRecorded || streamIndex - firstRecorded >= recorded.size())
        return {};
    return recorded[streamIndex - firstRecorded];
}

std::vector<IMMCaptureOutput::Frame> IMMCaptureOutput::frames(std::uint64_t firstStreamIndex,
                                                              std::uint64_t count) const
{
    // The result starts as silence, and only the overlap with the recording is copied in. For
    // example, with frames 100–149 recorded, a request for 140..159 fills result[0..9] and leaves
    // the rest silent.
    std::vector<Frame> result(count);
    const std::lock_guard lock(mutex);
    const std::uint64_t recordedEnd = firstRecorded + recorded.size();
    const std::uint64_t from = std::max(firstStreamIndex, firstRecorded);
    const std::uint64_t to = std::min(firstStreamIndex + count, recordedEnd);
    if (from < to)
        std::copy(recorded.begin() + static_cast<std::ptrdiff_t>(from - firstRecorded),
                  recorded.begin() + static_cast<std::ptrdiff_t>(to - firstRecorded),
                  result.begin() + static_cast<std::ptrdiff_t>(from - firstStreamIndex));
    return result;
}

void IMMCaptureOutput::hear(const std::int16_t* samples, std::uint32_t count)
{
    const std::lock_guard lock(mutex);
    if (recording) {
        const std::size_t at = recorded.size();
        recorded.resize(at + count);
        std::memcpy(static_cast<void*>(recorded.data() + at), samples, std::size_t{count} * sizeof(Frame));
    }
    // Counts every frame heard, whether it was recorded or not.
    consumed += count;
}

void IMMCaptureOutput::consumeFrames(std::uint32_t frames)
{
    // The whole pass holds `pulling`, so a change or a freeze cannot split it. With no source
    // nothing is heard and `consumed` stays where it is.
    const std::lock_guard pull(pulling);
    PcmSource* from;
    {
        const std::lock_guard lock(mutex);
        from = source;
    }
    std::vector<std::int16_t> heard;
    // A stall is used up first. Silence is heard, and neither the queue nor the source moves.
    while (frames > 0 && from && stalledFrames > 0) {
        const std::uint32_t block = std::min(frames, stalledFrames);
        heard.assign(std::size_t{block} * 2, 0);
        hear(heard.data(), block);
        frames -= block;
        stalledFrames -= block;
    }
    // The frozen part plays the queue out and then silence, and the queue is refilled the moment
    // the freeze runs out.
    while (frames > 0 && from && frozenFrames > 0) {
        const std::uint32_t block = std::min(frames, frozenFrames);
        heardFromQueue(block);
        frames -= block;
        frozenFrames -= block;
        if (frozenFrames == 0)
            fillQueue();
    }
    while (frames > 0 && from) {
        const std::uint32_t block = std::min(frames, kBlockFrames);
        scratch.resize(std::size_t{block} * 2);
        from->pull(scratch.data(), block);
        // With no queue, the pulled frames are the ones heard.
        if (queueFrames == 0) {
            hear(scratch.data(), block);
        } else {
            // What leaves the queue is heard; what was pulled takes its place.
            heard.resize(std::size_t{block} * 2);
            // The queue keeps its length: one frame in and one frame out each time, so queueStart
            // advances by the block.
            for (std::uint32_t i = 0; i < block; ++i) {
                queue.push_back({scratch[2 * i], scratch[2 * i + 1]});
                heard[2 * i] = queue.front().left;
                heard[2 * i + 1] = queue.front().right;
                queue.pop_front();
            }
            queueStart += block;
            hear(heard.data(), block);
        }
        frames -= block;
    }
}

// With `pulling` held, while frozen: the queue plays out, then silence,
// without the stream moving on.
void IMMCaptureOutput::heardFromQueue(std::uint32_t frames)
{
    std::vector<std::int16_t> heard(std::size_t{frames} * 2, 0);
    // Once the queue is empty the rest of `heard` stays zero. queueStart moves only for frames
    // actually taken, so the stream position is kept.
    for (std::uint32_t i = 0; i < frames && !queue.empty(); ++i) {
        heard[2 * i] = queue.front().left;
        heard[2 * i + 1] = queue.front().right;
        queue.pop_front();
        ++queueStart;
    }
    hear(heard.data(), frames);
}

std::uint64_t IMMCaptureOutput::framesUntilEvent() const
{
    PcmSource* from;
    {
        const std::lock_guard lock(mutex);
        from = source;
    }
    // Reports 0 when no source is set.
    return from ? from->framesUntilEvent() : 0;
}
