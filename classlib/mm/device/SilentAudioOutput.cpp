#include "SilentAudioOutput.h"

#include "PcmSource.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t kBlockFrames = 4096;
// Each call to take frames wakes a thread or two; silence needs few.
constexpr std::uint32_t kLongestWaitMs = 100;

} // namespace

SilentAudioOutput::SilentAudioOutput(ChangeHandler changed) : changed(std::move(changed)) {}

SilentAudioOutput::~SilentAudioOutput()
{
    stop();
}

void SilentAudioOutput::start(PcmSource& newSource, IMMClock& clock)
{
    stop();
    // Set before the pacing starts: the pacing thread reads it from then on.
    source = &newSource;
    // It holds nothing, whatever an output before it held.
    newSource.setOutputLatency(0);
    pacing = clock.paceAudio(*this);
    // A change only has to wake it.
    newSource.setChangeHandler([this](const std::function<void()>& change, PcmSource::Change) {
        change();
        pacing->wake();
        if (changed)
            changed();
    });
}

void SilentAudioOutput::stop()
{
    if (source)
        source->setChangeHandler({});
    pacing.reset();
    source = nullptr;
}

void SilentAudioOutput::consumeFrames(std::uint32_t frames)
{
    while (frames > 0) {
        const std::uint32_t block = std::min(frames, kBlockFrames);
        scratch.resize(std::size_t{block} * 2);
        source->pull(scratch.data(), block);
        taken += block;
        frames -= block;
    }
}

std::uint64_t SilentAudioOutput::framesUntilEvent() const
{
    return source->framesUntilEvent();
}

bool SilentAudioOutput::isIdle() const
{
    return source->isQuiet();
}

std::uint32_t SilentAudioOutput::longestWaitMs() const
{
    return kLongestWaitMs;
}
