#include "AudioEngine.h"

#include "DiscDrive.h"
#include "IMMClock.h"
#include "IMMDiscToc.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// Half a second read ahead; a chunk of 8 sectors (107 ms) is about what a
// drive reads in one request without stalling.
constexpr std::uint32_t kTargetFrames = kFramesPerSecond / 2;
constexpr std::uint32_t kChunkSectors = 8;
constexpr std::size_t kChunkSamples = std::size_t{kChunkSectors} * kFramesPerSector * 2;
// Buffers kept for the reader: as many chunks as the read-ahead holds at once.
constexpr std::size_t kSpareBuffers = kTargetFrames / (kChunkSectors * kFramesPerSector) + 2;
// What the engine keeps of what it handed out: a second, and more while the
// output holds more (a server asked for a large buffer), so that all it may
// give back at a change can be handed out again.
constexpr std::uint64_t kHistoryFrames = kFramesPerSecond;
constexpr std::uint64_t kHistoryBeyondLatencyFrames = kFramesPerSecond / 4;
// Silence handed out since everything before it was heard, as far as it counts.
constexpr std::uint64_t kAllPlayed = UINT32_MAX;

// Sectors from lba to the end of the track that holds it (or the next track's
// start, or the lead-out), so that a chunk never mixes audio and data.
std::uint32_t sectorsInTrack(const IMMDiscToc* toc, std::uint32_t lba, bool& isAudio)
{
    isAudio = true;
    if (!toc)
        return kChunkSectors;
    std::uint32_t limit = toc->leadOutLba;
    for (const auto& t : toc->tracks) {
        if (lba >= t.startLba && lba < t.endLba) {
            isAudio = t.isAudio;
            limit = std::min(limit, t.endLba);
        } else if (t.startLba > lba) {
            limit = std::min(limit, t.startLba);
        }
    }
    return limit > lba ? limit - lba : 0;
}

} // namespace

AudioEngine::AudioEngine(std::shared_ptr<DiscDrive> drive, IMMClock& clock, Reading reading)
    : drive(std::move(drive)), clock(clock), reading(reading), alive(std::make_shared<AudioEngine*>(this))
{
    if (reading == Reading::onThread)
        reader = std::thread([this] { readLoop(); });
}

AudioEngine::~AudioEngine()
{
    {
        const std::lock_guard lock(mutex);
        quit = true;
    }
    wake.notify_all();
    if (reader.joinable())
        reader.join();
}

void AudioEngine::setDisc(std::shared_ptr<const IMMDiscToc> newToc)
{
    const std::lock_guard lock(mutex);
    toc = std::move(newToc);
}

void AudioEngine::setEndHandler(EndHandler handler)
{
    endHandler = std::move(handler);
}

void AudioEngine::play(FrameRange newRange, std::optional<FrameRange> newNext)
{
    {
        const std::lock_guard lock(mutex);
        ++serial;
        const bool takeOver = state == State::playing && endHanded && next && *next == newRange;
        if (takeOver) {
            // The range already streams behind the one that ended: it becomes the play.
            range = newRange;
            next = newNext;
            endHanded = nextEndHanded;
            endStream = nextEndStream;
            endReported = false;
            nextEndHanded = false;
            if (!inNext) {
                // None of it has left yet: from here on the stream is the new range.
                markers.push_back({streamIndex, range.start, false});
            }
            inNext = false;
            for (auto& h : history)
                h.inNext = false;
            for (auto& c : chunks)
                c.startsNext = false;
            nextStartPending = false;
            readingNext = false;
            if (readPos >= readEnd && next) {
                readingNext = true;
                nextStartPending = true;
                readPos = next->start;
                readEnd = next->end;
            }
            quietFrames = 0;
            wake.notify_all();
            return;
        }
    }
    change([this, newRange, newNext] {
        const std::lock_guard lock(mutex);
        flush();
        state = State::playing;
        range = newRange;
        next = newNext;
        readPos = range.start;
        readEnd = range.end;
        handedPos = range.start;
        // Until the first frame of the new range is heard, the position is its start.
        markers.clear();
        markers.push_back({streamIndex - std::min<std::uint64_t>(latency, streamIndex), range.start, false});
        if (range.isEmpty()) {
            endHanded = true;
            endStream = streamIndex;
            endReported = true;
            postReport(PlayEnd::reached, {});
        }
        quietFrames = 0;
    });
}

void AudioEngine::pause()
{
    {
        const std::lock_guard lock(mutex);
        if (state != State::playing)
            return;
    }
    change([this] {
        const std::lock_guard lock(mutex);
        if (state == State::playing)
            state = State::paused;
    });
}

void AudioEngine::resume()
{
    {
        const std::lock_guard lock(mutex);
        if (state != State::paused)
            return;
    }
    change([this] {
        const std::lock_guard lock(mutex);
        if (state != State::paused)
            return;
        state = State::playing;
        quietFrames = 0;
    });
}

void AudioEngine::stop()
{
    change([this] {
        const std::lock_guard lock(mutex);
        ++serial;
        flush();
        state = State::idle;
    });
}

void AudioEngine::hold(bool on)
{
    change([this, on] {
        const std::lock_guard lock(mutex);
        held = on;
    });
}

bool AudioEngine::isActive() const
{
    const std::lock_guard lock(mutex);
    return state != State::idle;
}

// Index in the stream of the frame the output is playing now; `mutex` held.
std::uint64_t AudioEngine::heardStream() const
{
    std::uint64_t held = latency;
    // An output that writes in large chunks says what it holds only when it
    // writes; in between, that plays out as time goes.
    if (latencyDrains && state == State::playing) {
        const std::int64_t elapsedMs = std::max<std::int64_t>(0, clock.nowMs() - latencySetMs);
        held -= std::min<std::uint64_t>(held, static_cast<std::uint64_t>(elapsedMs) * kFramesPerSecond / 1000);
    }
    return streamIndex - std::min<std::uint64_t>(held, streamIndex);
}

bool AudioEngine::isNextHeard() const
{
    const std::lock_guard lock(mutex);
    return state != State::idle && next && endHanded && heardStream() >= endStream;
}

bool AudioEngine::isEndHeard() const
{
    const std::lock_guard lock(mutex);
    return state == State::playing && endHanded && heardStream() >= endStream;
}

DiscFrame AudioEngine::position() const
{
    const std::lock_guard lock(mutex);
    const std::uint64_t played = heardStream();
    const Marker* found = nullptr;
    for (const auto& m : markers) {
        if (m.stream > played)
            break;
        found = &m;
    }
    // Nothing handed out since the last change is heard yet: the sound
    // starts where the first of it does.
    if (!found)
        return markers.empty() ? handedPos : markers.front().disc;
    if (!found->audio)
        return found->disc;
    return found->disc + static_cast<DiscFrame>(played - found->stream);
}

void AudioEngine::setVolume(VolumeRamp::Channel channel, double gain, std::uint32_t rampFrames)
{
    // A ramp moves on only as frames are pulled, even in silence: the change
    // wakes a resting output.
    // What the output holds before the point it rewrites from keeps the
    // volume it had: the sound is not cut.
    change(
        [this, channel, gain, rampFrames] {
            const std::lock_guard lock(mutex);
            volume.rampTo(channel, gain, rampFrames);
            if (volume.isRamping())
                quietFrames = 0;
        },
        Change::fromPoint);
}

bool AudioEngine::isRamping() const
{
    const std::lock_guard lock(mutex);
    return volume.isRamping();
}

std::uint64_t AudioEngine::framesHandedOut() const
{
    const std::lock_guard lock(mutex);
    return streamIndex;
}

std::size_t AudioEngine::bufferFrames() const
{
    const std::lock_guard lock(mutex);
    std::size_t samples = 0;
    for (const auto& c : chunks)
        samples += c.samples.capacity();
    for (const auto& h : history)
        samples += h.samples.capacity();
    for (const auto& s : spare)
        samples += s.capacity();
    return samples / 2;
}

void AudioEngine::setOutputLatency(std::uint32_t frames)
{
    const std::lock_guard lock(mutex);
    latency = frames;
    latencyDrains = false;
}

void AudioEngine::setDrainingOutputLatency(std::uint32_t frames)
{
    const std::lock_guard lock(mutex);
    latency = frames;
    latencyDrains = true;
    latencySetMs = clock.nowMs();
}

bool AudioEngine::isQuiet() const
{
    const std::lock_guard lock(mutex);
    return state != State::playing && !volume.isRamping() && quietFrames >= latency;
}

void AudioEngine::setChangeHandler(ChangeHandler handler)
{
    changeHandler = std::move(handler);
}

// Called without the mutex held: the output takes its own lock, inside which
// it calls discard() and the change, both of which take ours.
void AudioEngine::change(const std::function<void()>& apply, Change kind)
{
    if (changeHandler)
        changeHandler(apply, kind);
    else
        apply();
    wake.notify_all();
}

void AudioEngine::discard(std::uint32_t frames)
{
    const std::lock_guard lock(mutex);
    // The output still holds what lies before the frames taken back (until it
    // says otherwise), and must play it out before it rests.
    latency -= std::min(latency, frames);
    quietFrames -= std::min<std::uint64_t>(quietFrames, frames);
    // What was handed out before the last drop has been dealt with then: an
    // output that overestimates what it held must not undo that change.
    const std::uint64_t oldest = std::max(history.empty() ? streamIndex : history.front().stream, droppedAt);
    const std::uint64_t target = streamIndex - std::min<std::uint64_t>(frames, streamIndex - oldest);
    droppedAt = target;
    if (target == streamIndex)
        return;
    std::optional<VolumeRamp> restored;
    while (!history.empty()) {
        Handed& h = history.back();
        if (h.stream + h.frames <= target)
            break;
        const auto keep = static_cast<std::uint32_t>(target > h.stream ? target - h.stream : 0);
        const std::uint32_t back = h.frames - keep;
        restored = h.volumeBefore;
        restored->skip(keep);
        if (h.audio && state != State::idle) {
            if (inNext && !h.inNext) {
                // Back before the end of the range: the next one waits for it again.
                if (!chunks.empty())
                    chunks.front().startsNext = true;
                inNext = false;
            }
            std::vector<std::int16_t> samples(h.samples.begin() + 2 * std::ptrdiff_t{keep},
                                              h.samples.begin() + 2 * std::ptrdiff_t{h.frames});
            chunks.push_front({h.disc + keep, back, 0, false, std::move(samples)});
            bufferedFrames += back;
            handedPos = h.disc + keep;
        } else if (!h.audio) {
            handedPos = h.disc;
        }
        historyFrames -= back;
        if (keep > 0) {
            h.frames = keep;
            if (h.audio)
                h.samples.resize(std::size_t{keep} * 2);
            break;
        }
        history.pop_back();
    }
    if (restored)
        volume = *restored;
    streamIndex = target;
    while (markers.size() > 1 && markers.back().stream >= target)
        markers.pop_back();
    if (endHanded && endStream > target && !endReported)
        endHanded = false;
    if (nextEndHanded && nextEndStream > target)
        nextEndHanded = false;
}

void AudioEngine::remember(std::uint64_t stream, DiscFrame disc, std::uint32_t frames, bool audio,
                           const std::int16_t* samples)
{
    // Called from pull() before the volume is applied to the frames pulled.
    const auto intoPull = static_cast<std::uint32_t>(stream - streamIndex);
    if (frames == 0)
        return;
    Handed* last = history.empty() ? nullptr : &history.back();
    // Silence in a row is kept as one piece, but never across a drop: the
    // volume may have changed there.
    if (!audio && last && !last->audio && last->stream + last->frames == stream && last->stream >= droppedAt) {
        last->frames += frames;
    } else {
        Handed h;
        h.stream = stream;
        h.disc = disc;
        h.frames = frames;
        h.audio = audio;
        h.inNext = inNext;
        h.volumeBefore = volume;
        h.volumeBefore.skip(intoPull);
        if (audio)
            h.samples.assign(samples, samples + std::size_t{frames} * 2);
        history.push_back(std::move(h));
    }
    historyFrames += frames;
    const std::uint64_t kept = std::max(kHistoryFrames, std::uint64_t{latency} + kHistoryBeyondLatencyFrames);
    while (history.size() > 1 && historyFrames - history.front().frames >= kept) {
        historyFrames -= history.front().frames;
        history.pop_front();
    }
}

void AudioEngine::recycle(std::vector<std::int16_t>&& samples)
{
    // Only the reader's own buffers are kept, and no more than it can fill:
    // the chunks rebuilt from what an output gave back come in any size, one
    // or more at every change, and would pile up.
    if (samples.capacity() == kChunkSamples && spare.size() < kSpareBuffers)
        spare.push_back(std::move(samples));
}

void AudioEngine::flush()
{
    ++readGeneration;
    for (auto& c : chunks)
        recycle(std::move(c.samples));
    chunks.clear();
    bufferedFrames = 0;
    // What was handed out before belongs to no play from here on.
    history.clear();
    historyFrames = 0;
    next.reset();
    readingNext = false;
    nextStartPending = false;
    readPos = readEnd = 0;
    inNext = false;
    endHanded = endReported = nextEndHanded = false;
}

bool AudioEngine::wantsData() const
{
    return !quit && state != State::idle && readPos < readEnd && bufferedFrames < kTargetFrames;
}

// Reads the next chunk if one is wanted; false when none was.
bool AudioEngine::readChunk(std::unique_lock<std::mutex>& lock)
{
    if (!wantsData())
        return false;
    const std::uint64_t generation = readGeneration;
    const DiscFrame from = readPos;
    const std::uint32_t lba = lbaOfFrame(from);
    // The lead-in before the first track holds no music: it is handed out as
    // silence from where the play starts, and never read.
    const DiscFrame firstAudible = framesOfLba(0);
    const bool inLeadIn = from < firstAudible;
    const DiscFrame sectorStart = inLeadIn ? from : framesOfLba(lba);
    bool isAudio = false;
    const std::uint32_t inTrack = inLeadIn ? (firstAudible - from + kFramesPerSector - 1) / kFramesPerSector
                                           : sectorsInTrack(toc.get(), lba, isAudio);
    const std::uint32_t toEnd = (readEnd - sectorStart + kFramesPerSector - 1) / kFramesPerSector;
    const std::uint32_t sectors = std::max<std::uint32_t>(1, std::min({kChunkSectors, inTrack, toEnd}));
    const bool startsNext = nextStartPending;

    std::vector<std::int16_t> samples;
    if (!spare.empty()) {
        samples = std::move(spare.back());
        spare.pop_back();
    } else {
        samples.reserve(kChunkSamples);
    }
    const std::size_t frameCount = std::size_t{sectors} * kFramesPerSector;
    samples.resize(frameCount * 2);

    lock.unlock();
    std::string failure;
    try {
        if (isAudio && inTrack > 0) {
            raw.resize(frameCount * kBytesPerFrame);
            drive->readAudio(lba, sectors, raw.data());
            const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
            for (std::size_t i = 0; i < frameCount * 2; ++i)
                samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        } else {
            // Data tracks and what lies past the lead-out are not music.
            std::fill(samples.begin(), samples.end(), std::int16_t{0});
        }
    } catch (const std::exception& e) {
        failure = e.what();
        if (failure.empty())
            failure = "The drive could not read sector " + std::to_string(lba);
    }
    lock.lock();

    if (generation != readGeneration || quit) {
        recycle(std::move(samples));
        return true;
    }
    if (!failure.empty()) {
        recycle(std::move(samples));
        fail(failure);
        return true;
    }
    const std::uint32_t skip = from - sectorStart;
    std::uint32_t frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(frameCount - skip, readEnd - from));
    if (inLeadIn)
        frames = std::min(frames, firstAudible - from);
    if (skip > 0)
        std::memmove(samples.data(), samples.data() + 2 * skip, std::size_t{frames} * 2 * sizeof(std::int16_t));
    chunks.push_back({from, frames, 0, startsNext, std::move(samples)});
    bufferedFrames += frames;
    nextStartPending = false;
    readPos = from + frames;
    if (readPos >= readEnd && !readingNext && next) {
        readingNext = true;
        nextStartPending = true;
        readPos = next->start;
        readEnd = next->end;
    }
    return true;
}

void AudioEngine::fail(const std::string& reason)
{
    postReport(PlayEnd::failed, reason);
    flush();
    state = State::idle;
}

void AudioEngine::postReport(PlayEnd end, const std::string& reason)
{
    std::weak_ptr<AudioEngine*> token = alive;
    clock.post([token, sent = serial, end, reason] {
        if (const auto engine = token.lock())
            (*engine)->deliverReport(sent, end, reason);
    });
}

void AudioEngine::deliverReport(std::uint64_t sent, PlayEnd end, const std::string& reason)
{
    {
        const std::lock_guard lock(mutex);
        if (sent != serial)
            return;
    }
    if (endHandler)
        endHandler(end, reason);
}

void AudioEngine::mark(std::uint64_t stream, DiscFrame disc, bool audio)
{
    if (!markers.empty()) {
        const Marker& last = markers.back();
        if (!audio && !last.audio)
            return;
        if (audio && last.audio && last.disc + (stream - last.stream) == disc)
            return;
    }
    markers.push_back({stream, disc, audio});
}

void AudioEngine::checkEnd()
{
    // A paused play has not ended, even when its last frames left before the pause.
    if (state == State::playing && endHanded && !endReported && streamIndex >= endStream + latency) {
        endReported = true;
        postReport(PlayEnd::reached, {});
    }
}

void AudioEngine::pull(std::int16_t* out, std::uint32_t frames)
{
    std::unique_lock lock(mutex);
    std::uint32_t done = 0;
    while (done < frames && state == State::playing && !held) {
        if (chunks.empty()) {
            if (reading == Reading::onDemand && readChunk(lock))
                continue;
            break; // nothing more to play, or the reader has fallen behind
        }
        Chunk& c = chunks.front();
        if (c.startsNext) {
            if (!endHanded)
                break;
            inNext = true;
            c.startsNext = false;
        }
        if (inNext && nextEndHanded)
            break;
        const std::uint32_t n = std::min(frames - done, c.frames - c.taken);
        const DiscFrame disc = c.discStart + c.taken;
        mark(streamIndex + done, disc, true);
        std::memcpy(out + 2 * done, c.samples.data() + 2 * c.taken, std::size_t{n} * 2 * sizeof(std::int16_t));
        remember(streamIndex + done, disc, n, true, out + 2 * done);
        c.taken += n;
        done += n;
        bufferedFrames -= n;
        handedPos = disc + n;
        if (c.taken == c.frames) {
            recycle(std::move(c.samples));
            chunks.pop_front();
        }
        if (!inNext && !endHanded && handedPos >= range.end) {
            endHanded = true;
            endStream = streamIndex + done;
        } else if (inNext && next && !nextEndHanded && handedPos >= next->end) {
            nextEndHanded = true;
            nextEndStream = streamIndex + done;
        }
    }
    if (done < frames) {
        mark(streamIndex + done, handedPos, false);
        std::memset(out + 2 * done, 0, std::size_t{frames - done} * 2 * sizeof(std::int16_t));
        remember(streamIndex + done, handedPos, frames - done, false, nullptr);
    }
    streamIndex += frames;
    if (state == State::playing || volume.isRamping())
        quietFrames = 0;
    else
        quietFrames = std::min(quietFrames + frames, kAllPlayed);
    volume.apply(out, frames);
    checkEnd();
    // Markers before what is being played now are no longer needed.
    const std::uint64_t played = streamIndex - std::min<std::uint64_t>(latency, streamIndex);
    while (markers.size() > 1 && markers[1].stream <= played)
        markers.pop_front();
    const bool refill = reading == Reading::onThread && wantsData();
    lock.unlock();
    if (refill)
        wake.notify_all();
}

std::uint32_t AudioEngine::framesReady() const
{
    const std::lock_guard lock(mutex);
    // Only a play whose reader is still at work has frames to wait for.
    if (reading != Reading::onThread || state != State::playing || held || readPos >= readEnd)
        return UINT32_MAX;
    return bufferedFrames;
}

std::uint64_t AudioEngine::framesUntilEvent() const
{
    const std::lock_guard lock(mutex);
    if (state != State::playing)
        return 0;
    if (!endHanded)
        return std::uint64_t{range.end - handedPos} + latency;
    if (!endReported && endStream + latency > streamIndex)
        return endStream + latency - streamIndex;
    return 0;
}

void AudioEngine::readLoop()
{
    std::unique_lock lock(mutex);
    while (!quit) {
        if (!readChunk(lock))
            wake.wait(lock);
    }
}
