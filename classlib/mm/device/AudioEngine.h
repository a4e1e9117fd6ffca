#pragma once

#include "DiscFrames.h"
#include "PcmSource.h"
#include "VolumeRamp.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class DiscDrive;
class IMMClock;
struct IMMDiscToc;

// Plays ranges of the disc: reads CD-DA sectors from the drive, applies the
// volume and hands the frames to the output that pulls them.
//
// Threads. The user-interface thread asks for plays, stops, pauses and the
// volume. The output pulls from its own thread (the manual clock's consumer
// pulls on the user-interface thread). Sectors are read ahead, up to half a
// second, either by a reader thread of the engine (Reading::onThread) or, for
// the manual clock, inside pull() itself when the buffer runs short
// (Reading::onDemand), so that a test run never races a thread.
//
// One mutex guards everything below `Shared`; the drive is read with it
// released. The volume is applied as frames leave for the output, so a ramp
// starts with the next frame pulled.
//
// Reports. Every play or stop request gets a new serial number. The end or the
// failure of a play is posted to the user-interface thread with the serial of
// the play it belongs to and is dropped there when a later request has been
// made since: a play that was stopped or replaced reports nothing.
//
// Resting. The engine is quiet while it does not play (stopped, paused or
// failed), runs no volume ramp, and has handed out at least the output's
// latency in silence since, so that what the output still holds is silence
// too.
//
// Changes. A play (other than the take-over below), pause, resume, stop or
// volume change goes through the output's change handler, which first drops
// what the output holds (or only what lies beyond a point a little ahead of
// what is heard): the engine takes those frames back (it keeps what it handed
// out for a while), so that a pause or a volume change goes on from exactly
// where the old sound ends, and nothing from before a play is heard after it.
//
// Gapless. A play may name the range that will most likely be asked next (the
// next entry of the play order). The engine reads and hands out that range
// right after the current one; when the request for it comes, it is taken
// over as it stands instead of being started afresh.
class AudioEngine : public PcmSource {
public:
    enum class Reading { onThread, onDemand };
    enum class PlayEnd { reached, failed };
    // Runs on the user-interface thread, for the current play only.
    using EndHandler = std::function<void(PlayEnd end, const std::string& reason)>;

    AudioEngine(std::shared_ptr<DiscDrive> drive, IMMClock& clock, Reading reading);
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;
    ~AudioEngine() override;

    // The disc in the drive: its data tracks play as silence. None while no disc.
    void setDisc(std::shared_ptr<const IMMDiscToc> toc);
    void setEndHandler(EndHandler handler);

    void play(FrameRange range, std::optional<FrameRange> next = std::nullopt);
    void pause();
    void resume();
    void stop();
    // While held, the engine hands out silence and keeps its place: a play
    // asked meanwhile is first heard on release, with the volume then in force.
    void hold(bool on);
    // A play was asked and has neither been stopped nor failed (it may be paused).
    bool isActive() const;
    // The frame the output is playing now.
    DiscFrame position() const;
    // The play has gone on into the range named as next, and that is being
    // heard: its end report may still be on its way.
    bool isNextHeard() const;
    // The play is playing and its end (or the start of the range named as
    // next) is being heard: its end report may still be on its way.
    bool isEndHeard() const;

    void setVolume(VolumeRamp::Channel channel, double gain, std::uint32_t rampFrames);
    bool isRamping() const;

    // Frames handed to the output since the engine was built.
    std::uint64_t framesHandedOut() const;
    // Room for frames in the engine's sample buffers (read ahead, handed out
    // lately, kept for reuse): it does not grow with the number of changes.
    std::size_t bufferFrames() const;

    void pull(std::int16_t* out, std::uint32_t frames) override;
    std::uint32_t framesReady() const override;
    std::uint64_t framesUntilEvent() const override;
    void setOutputLatency(std::uint32_t frames) override;
    void setDrainingOutputLatency(std::uint32_t frames) override;
    bool isQuiet() const override;
    void discard(std::uint32_t frames) override;
    void setChangeHandler(ChangeHandler handler) override;

private:
    enum class State { idle, playing, paused };
    struct Chunk {
        DiscFrame discStart = 0;
        std::uint32_t frames = 0;
        std::uint32_t taken = 0;
        bool startsNext = false; // the first frames of `next`
        std::vector<std::int16_t> samples;
    };
    // Frames handed out lately, as they were before the volume, kept so that
    // frames the output drops can be handed out again.
    struct Handed {
        std::uint64_t stream = 0;
        DiscFrame disc = 0;
        std::uint32_t frames = 0;
        bool audio = false;
        bool inNext = false;
        VolumeRamp volumeBefore;
        std::vector<std::int16_t> samples; // audio only
    };
    // Where the stream handed out maps to the disc, from `stream` on.
    struct Marker {
        std::uint64_t stream = 0;
        DiscFrame disc = 0;
        bool audio = false;
    };

    bool wantsData() const;
    std::uint64_t heardStream() const;
    bool readChunk(std::unique_lock<std::mutex>& lock);
    void flush();
    void recycle(std::vector<std::int16_t>&& samples);
    void fail(const std::string& reason);
    void postReport(PlayEnd end, const std::string& reason);
    void deliverReport(std::uint64_t serial, PlayEnd end, const std::string& reason);
    void mark(std::uint64_t stream, DiscFrame disc, bool audio);
    void checkEnd();
    void readLoop();
    void change(const std::function<void()>& apply, Change kind = Change::dropAll);
    void remember(std::uint64_t stream, DiscFrame disc, std::uint32_t frames, bool audio, const std::int16_t* samples);

    std::shared_ptr<DiscDrive> drive;
    IMMClock& clock;
    const Reading reading;
    EndHandler endHandler;
    ChangeHandler changeHandler;
    // Posted reports hold a weak copy; once the engine is gone they do nothing.
    std::shared_ptr<AudioEngine*> alive;

    // Shared: guarded by `mutex`.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    std::shared_ptr<const IMMDiscToc> toc;
    std::uint64_t serial = 0;
    std::uint64_t readGeneration = 0;
    State state = State::idle;
    bool held = false;
    FrameRange range;
    std::optional<FrameRange> next;
    // Reading side.
    DiscFrame readPos = 0;
    DiscFrame readEnd = 0;
    bool readingNext = false;
    bool nextStartPending = false;
    std::deque<Chunk> chunks;
    std::uint32_t bufferedFrames = 0;
    std::vector<std::vector<std::int16_t>> spare;
    // Output side.
    std::uint64_t streamIndex = 0;
    DiscFrame handedPos = 0;
    bool inNext = false;
    bool endHanded = false;
    std::uint64_t endStream = 0;
    bool endReported = false;
    bool nextEndHanded = false;
    std::uint64_t nextEndStream = 0;
    std::uint32_t latency = 0;
    // A draining latency was set at this clock time, and counts down from it.
    bool latencyDrains = false;
    std::int64_t latencySetMs = 0;
    // Frames handed out in a row while neither playing nor ramping.
    std::uint64_t quietFrames = 0;
    std::deque<Marker> markers;
    std::deque<Handed> history;
    std::uint64_t historyFrames = 0;
    // Stream index at the output's last drop.
    std::uint64_t droppedAt = 0;
    VolumeRamp volume;

    // Used by whoever reads, one at a time.
    std::vector<std::byte> raw;
    std::thread reader;
};
