#include "AudioCdTransport.h"

#include "IException.h"
#include "IMMDiscToc.h"
#include "StrayFailure.h"

#include <algorithm>
#include <vector>

namespace {

// Position ticks come about once a second, each half a second past a whole
// second of the time heard in the track: a tick that comes up to half a
// second late or early then still shows the second it was meant for.
constexpr DiscFrame kTickPhaseFrames = kFramesPerSecond / 2;
// After a tick, the next one is at least this far away, so that a tick that
// came early is not followed at once by another showing the same second.
constexpr DiscFrame kShortestTickFrames = kFramesPerSecond / 2;
// After a start, less: the first tick shows the time soon, but not the very
// second a play or resume began.
constexpr DiscFrame kShortestFirstTickFrames = kFramesPerSecond / 4;
constexpr std::uint32_t kScanTickMs = 100;
// Each scan tick moves the scan position by one second of the disc.
constexpr std::int64_t kScanStepFrames = kFramesPerSecond;

} // namespace

AudioCdTransport::AudioCdTransport(IMMClock& clock, AudioEngine& engine, Listener& listener)
    : clock(clock), engine(engine), listener(listener), driveName("of the CD-audio device")
{
    // What observers let out of a notification sent from a timer or an engine
    // report has no caller to go to.
    positionTimer = clock.createTimer([this] { runGuarded([this] { onPositionTimer(); }); });
    scanTimer = clock.createTimer([this] { runGuarded([this] { onScanTimer(); }); });
    engine.setEndHandler([this](AudioEngine::PlayEnd end, const std::string& reason) {
        runGuarded([&] { onPlayEnd(end, reason); });
    });
}

AudioCdTransport::~AudioCdTransport()
{
    engine.setEndHandler({});
}

void AudioCdTransport::setDriveName(std::string name)
{
    driveName = std::move(name);
}

void AudioCdTransport::requireDisc(const char* action) const
{
    if (state == Mode::noDisc)
        throw IDeviceError("No disc in the drive " + driveName + ": cannot " + action);
}

bool AudioCdTransport::hasDisc() const
{
    return state != Mode::noDisc;
}

AudioCdTransport::Mode AudioCdTransport::mode() const
{
    return state;
}

FrameRange AudioCdTransport::entryRange(unsigned long number) const
{
    const IMMDiscToc& disc = *contents.tableOfContents();
    const IMMDiscTrack* track = disc.track(static_cast<unsigned>(contents.tracks()[number - 1]));
    return {framesOfLba(track->startLba), framesOfLba(track->endLba)};
}

DiscFrame AudioCdTransport::clampToDisc(DiscFrame frame) const
{
    const IMMDiscToc& disc = *contents.tableOfContents();
    return std::clamp(frame, framesOfLba(0), framesOfLba(disc.leadOutLba));
}

DiscFrame AudioCdTransport::position() const
{
    if (scanning)
        return static_cast<DiscFrame>(scanAt);
    if (state == Mode::playing || state == Mode::paused)
        return engine.position();
    return stoppedAt;
}

IMMTrackTime AudioCdTransport::trackTimeAt(DiscFrame frame) const
{
    const IMMTime time(unitsOfFrames(frame));
    if (state == Mode::noDisc || entry == 0)
        return IMMTrackTime::inTrack(0, IMMTime::zero(), time);
    const IMMDiscToc& disc = *contents.tableOfContents();
    unsigned track = static_cast<unsigned>(contents.tracks()[entry - 1]);
    const FrameRange current = entryRange(entry);
    if (frame < current.start || frame > current.end) {
        if (const IMMDiscTrack* holder = disc.trackAt(lbaOfFrame(frame)))
            track = holder->number;
    }
    return IMMTrackTime::inTrack(track, disc.startOfTrack(track), time);
}

void AudioCdTransport::load(const IMMAudioCDContents& program)
{
    unload();
    const IMMDiscToc* disc = program.tableOfContents();
    if (!disc || disc->isEmpty())
        return;
    std::vector<unsigned long> tracks;
    for (unsigned long track : program.tracks()) {
        if (disc->track(static_cast<unsigned>(track)))
            tracks.push_back(track);
    }
    if (tracks.empty()) {
        for (const auto& t : disc->tracks)
            tracks.push_back(t.number);
    }
    contents = IMMAudioCDContents(program.sharedToc(), program.discId(), std::move(tracks));
    engine.setDisc(contents.sharedToc());
    state = Mode::stopped;
    entry = 1;
    stoppedAt = entryRange(entry).start;
    listener.trackStarted(trackTimeAt(stoppedAt));
}

void AudioCdTransport::unload()
{
    engine.stop();
    engine.setDisc(nullptr);
    positionTimer->stop();
    scanTimer->stop();
    scanning = false;
    ++scanGeneration;
    contents = IMMAudioCDContents();
    entry = 0;
    state = Mode::noDisc;
    wentOnUnhandled = false;
    stoppedAt = 0;
}

bool AudioCdTransport::hasGoneOn() const
{
    return (state == Mode::playing || state == Mode::paused) && playGoesOn && engine.isNextHeard();
}

void AudioCdTransport::stopDrive()
{
    endWhilePaused = false;
    if (state == Mode::playing || state == Mode::paused) {
        wentOnUnhandled = hasGoneOn();
        stoppedAt = engine.position();
        engine.stop();
        state = Mode::stopped;
    }
    positionTimer->stop();
}

void AudioCdTransport::endScan()
{
    if (!scanning)
        return;
    scanning = false;
    ++scanGeneration;
    scanTimer->stop();
    stoppedAt = static_cast<DiscFrame>(scanAt);
}

void AudioCdTransport::startPlay(FrameRange range, EndAction endAction)
{
    // Only a play that runs to the end of its entry goes on into the next
    // one without a break; after a shorter range (a music-scan segment) the
    // next entry is started afresh, once the end has been heard.
    std::optional<FrameRange> next;
    if (endAction == EndAction::moveOn && entry < contents.numberOfEntries() && range.end == entryRange(entry).end)
        next = entryRange(entry + 1);
    state = Mode::playing;
    playRange = range;
    playGoesOn = next.has_value();
    playEnd = endAction;
    endWhilePaused = false;
    ++plays;
    engine.play(range, next);
    if (!positionTimer->isActive())
        startPositionTimer(kShortestFirstTickFrames);
}

void AudioCdTransport::startPositionTimer(DiscFrame shortestFrames)
{
    // The next point half a second past a whole second of the time in the
    // track: ticks that came late or early fall back into step with the next one.
    const DiscFrame at = engine.position();
    const IMMDiscTrack* track = contents.tableOfContents()->track(trackTimeAt(at).track());
    const DiscFrame trackStart = track ? framesOfLba(track->startLba) : at;
    const DiscFrame intoSecond = (at >= trackStart ? at - trackStart : 0) % kFramesPerSecond;
    DiscFrame untilTick = (kTickPhaseFrames + kFramesPerSecond - intoSecond) % kFramesPerSecond;
    if (untilTick < shortestFrames)
        untilTick += kFramesPerSecond;
    const auto ms = static_cast<std::uint32_t>((std::uint64_t{untilTick} * 1000 + kFramesPerSecond - 1) /
                                               kFramesPerSecond);
    positionTimer->start(ms, IMMClock::Repeat::once);
}

void AudioCdTransport::play(std::optional<DiscFrame> from, std::optional<DiscFrame> to, bool resume,
                            EndAction endAction)
{
    requireDisc("play");
    endScan();
    if (state == Mode::paused && resume) {
        engine.resume();
        state = Mode::playing;
        if (!positionTimer->isActive())
            startPositionTimer(kShortestFirstTickFrames);
        if (endWhilePaused) {
            endWhilePaused = false;
            onPlayEnd(AudioEngine::PlayEnd::reached, {});
        }
        return;
    }
    const bool goneOn = wentOnUnhandled || hasGoneOn();
    wentOnUnhandled = false;
    bool movedOn = false;
    FrameRange range;
    if (!from && !to) {
        // The current entry from the current position; from outside the
        // entry, the first entry or the last one, whole.
        const DiscFrame at = position();
        range = entryRange(entry);
        if (goneOn && (at < range.start || at > range.end) && entry < contents.numberOfEntries()) {
            // The play went on into the next entry without a break and that
            // is where the position lies, but the end of this entry has not
            // been handled yet: the move to the next entry comes first.
            const FrameRange next = entryRange(entry + 1);
            if (at >= next.start && at <= next.end) {
                ++entry;
                range = next;
                movedOn = true;
            }
        }
        if (at < range.start) {
            entry = 1;
            range = entryRange(entry);
        } else if (at > range.end) {
            entry = contents.numberOfEntries();
            range = entryRange(entry);
        } else {
            range.start = at;
        }
    } else {
        if (from && to && *from > *to)
            throw IInvalidParameter("Cannot play the disc in the drive " + driveName +
                                    " backwards: the start lies after the end");
        range.start = clampToDisc(from ? *from : position());
        range.end = clampToDisc(to ? *to : entryRange(entry).end);
        if (range.start > range.end)
            throw IInvalidParameter("Cannot play the disc in the drive " + driveName +
                                    ": the start lies after the end of the entry");
    }
    startPlay(range, endAction);
    if (movedOn)
        listener.trackStarted(trackTimeAt(position()));
}

void AudioCdTransport::stop()
{
    requireDisc("stop");
    endScan();
    stopDrive();
}

void AudioCdTransport::pause()
{
    requireDisc("pause");
    if (state != Mode::playing)
        return;
    engine.pause();
    state = Mode::paused;
    positionTimer->stop();
}

void AudioCdTransport::seek(DiscFrame frame)
{
    requireDisc("seek");
    const IMMDiscToc& disc = *contents.tableOfContents();
    if (frame > framesOfLba(disc.leadOutLba))
        throw IInvalidParameter("Cannot seek past the end of the disc in the drive " + driveName);
    const DiscFrame target = clampToDisc(frame);
    if (scanning) {
        scanAt = target;
        return;
    }
    stopDrive();
    stoppedAt = target;
}

void AudioCdTransport::goToEntry(unsigned long number)
{
    requireDisc("go to an entry of the play order");
    const unsigned long count = contents.numberOfEntries();
    if (number < 1 || number > count)
        throw IInvalidParameter("Entry " + std::to_string(number) + " is not in the play order of the disc in the drive " +
                                driveName + ", which has " + std::to_string(count) + " entries");
    const bool wasPlaying = state == Mode::playing;
    stopDrive();
    wentOnUnhandled = false;
    entry = number;
    const FrameRange range = entryRange(number);
    if (scanning)
        scanAt = range.start;
    else
        stoppedAt = range.start;
    listener.trackStarted(trackTimeAt(range.start));
    // The replay comes after the observers have handled the track start, even
    // when one of them has started a play of its own meanwhile.
    if (wasPlaying && hasDisc())
        startPlay(range, EndAction::moveOn);
}

void AudioCdTransport::moveOneTrack(Direction direction, unsigned long count)
{
    requireDisc("move to another entry of the play order");
    const unsigned long entries = contents.numberOfEntries();
    const unsigned long steps = count % entries;
    const unsigned long target = direction == Direction::forward ? (entry - 1 + steps) % entries + 1
                                                                 : (entry - 1 + entries - steps) % entries + 1;
    goToEntry(target);
}

void AudioCdTransport::startScan(Direction direction)
{
    requireDisc("scan");
    endScan();
    stopDrive();
    wentOnUnhandled = false;
    scanning = true;
    ++scanGeneration;
    scanDirection = direction;
    scanAt = stoppedAt;
    scanTimer->start(kScanTickMs);
}

void AudioCdTransport::onScanTimer()
{
    if (!scanning)
        return;
    const std::uint64_t generation = scanGeneration;
    const unsigned long entries = contents.numberOfEntries();
    const FrameRange range = entryRange(entry);
    bool crossed = false;
    if (scanDirection == Direction::forward) {
        scanAt += kScanStepFrames;
        if (scanAt >= range.end) {
            entry = entry % entries + 1;
            scanAt = entryRange(entry).start;
            crossed = true;
        }
    } else {
        scanAt -= kScanStepFrames;
        if (scanAt < range.start) {
            entry = entry == 1 ? entries : entry - 1;
            scanAt = entryRange(entry).end;
            crossed = true;
        }
    }
    if (crossed) {
        listener.trackStarted(trackTimeAt(static_cast<DiscFrame>(scanAt)));
        if (!scanning || generation != scanGeneration)
            return;
    }
    listener.positionTick(trackTimeAt(static_cast<DiscFrame>(scanAt)));
}

void AudioCdTransport::onPositionTimer()
{
    if (state != Mode::playing)
        return;
    const DiscFrame at = engine.position();
    startPositionTimer(kShortestTickFrames);
    listener.positionTick(trackTimeAt(at));
}

void AudioCdTransport::endHeardPlay()
{
    if (ending || state != Mode::playing || !engine.isEndHeard())
        return;
    onPlayEnd(AudioEngine::PlayEnd::reached, {});
}

void AudioCdTransport::onPlayEnd(AudioEngine::PlayEnd end, const std::string& reason)
{
    const bool wasEnding = ending;
    ending = true;
    try {
        handlePlayEnd(end, reason);
    } catch (...) {
        ending = wasEnding;
        throw;
    }
    ending = wasEnding;
}

void AudioCdTransport::handlePlayEnd(AudioEngine::PlayEnd end, const std::string& reason)
{
    if (state == Mode::paused && end == AudioEngine::PlayEnd::reached) {
        // The end was on its way when the pause came: it counts once the play resumes.
        endWhilePaused = true;
        return;
    }
    if (state != Mode::playing)
        return;
    positionTimer->stop();
    if (end == AudioEngine::PlayEnd::failed) {
        // The drive could not read on: the play ends rather than running on
        // over silence, and the user learns why. Nothing is notified; should
        // the disc have gone, the presence poll reports the removal.
        stopDrive();
        reportStrayFailure(reason);
        return;
    }
    if (playEnd == EndAction::stay) {
        engine.stop();
        state = Mode::stopped;
        stoppedAt = playRange.end;
        return;
    }
    if (entry < contents.numberOfEntries()) {
        ++entry;
        const FrameRange range = entryRange(entry);
        stoppedAt = range.start;
        if (playGoesOn) {
            startPlay(range, EndAction::moveOn);
            listener.trackStarted(trackTimeAt(position()));
            return;
        }
        // Started afresh (after a shorter range): nothing of it is heard
        // before the observers have handled its track start, which may set
        // the volume for it first.
        engine.hold(true);
        try {
            startPlay(range, EndAction::moveOn);
            listener.trackStarted(trackTimeAt(position()));
        } catch (...) {
            engine.hold(false);
            throw;
        }
        engine.hold(false);
    } else {
        engine.stop();
        state = Mode::stopped;
        stoppedAt = entryRange(entry).start;
        listener.trackStarted(trackTimeAt(stoppedAt));
    }
}
