#include "IMMCaptureOutput.h"

#include "IMMClock.h"
#include "PcmSource.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kBlockFrames = 4096;
static_assert(sizeof(IMMCaptureOutput::Frame) == 2 * sizeof(std::int16_t), "a frame is two interleaved samples");

} // namespace

IMMCaptureOutput::IMMCaptureOutput() = default;

IMMCaptureOutput::~IMMCaptureOutput()
{
    stop();
}

void IMMCaptureOutput::start(PcmSource& newSource, IMMClock& clock, FailureHandler)
{
    stop();
    {
        const std::lock_guard lock(mutex);
        source = &newSource;
        started = clock.nowMs();
        consumed = 0;
        firstRecorded = 0;
        recorded.clear();
    }
    pacing = clock.paceAudio(*this);
}

void IMMCaptureOutput::stop()
{
    pacing.reset();
    const std::lock_guard lock(mutex);
    source = nullptr;
}

void IMMCaptureOutput::setRecording(bool on)
{
    const std::lock_guard lock(mutex);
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
    if (streamIndex < firstRecorded || streamIndex - firstRecorded >= recorded.size())
        return {};
    return recorded[streamIndex - firstRecorded];
}

std::vector<IMMCaptureOutput::Frame> IMMCaptureOutput::frames(std::uint64_t firstStreamIndex,
                                                              std::uint64_t count) const
{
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

void IMMCaptureOutput::consumeFrames(std::uint32_t frames)
{
    // The source is pulled outside the lock: it may report to the clock,
    // whose callbacks may read this recording.
    PcmSource* from;
    bool keep;
    {
        const std::lock_guard lock(mutex);
        from = source;
        keep = recording;
    }
    while (frames > 0 && from) {
        const std::uint32_t block = std::min(frames, kBlockFrames);
        scratch.resize(std::size_t{block} * 2);
        from->pull(scratch.data(), block);
        const std::lock_guard lock(mutex);
        if (keep) {
            const std::size_t at = recorded.size();
            recorded.resize(at + block);
            std::memcpy(static_cast<void*>(recorded.data() + at), scratch.data(), std::size_t{block} * sizeof(Frame));
        }
        consumed += block;
        frames -= block;
    }
}

std::uint64_t IMMCaptureOutput::framesUntilEvent() const
{
    PcmSource* from;
    {
        const std::lock_guard lock(mutex);
        from = source;
    }
    return from ? from->framesUntilEvent() : 0;
}
