#pragma once

#include <cstdint>
#include <functional>

// What an audio output pulls from: 44.1 kHz, 16-bit, stereo, interleaved.
// pull() never blocks on the drive for long and always fills every frame
// asked for (silence where there is nothing to play). pull(), framesReady(),
// framesUntilEvent(), setOutputLatency(), setDrainingOutputLatency(), isQuiet()
// and discard() may be
// called from the output's thread; setChangeHandler() belongs to the
// user-interface thread.
//
// Changes. A play, pause, resume, stop or volume change makes what the output
// still holds stale. The source hands each such change to the output's change
// handler, which drops what it holds unheard (telling the source through
// discard()), runs the change while it pulls nothing, and then takes frames
// again, at once unless the source is quiet. The output may keep what it holds
// up to a point a little ahead of the frame being heard (what a sound server's
// sink has taken in is heard anyway) and drop only what lies beyond: the
// source then hands out again exactly the frames from that point, so that the
// old sound ends where the new begins. A play, pause, resume, stop or hold is
// to be heard as soon as the output can; a volume change need not cut at all.
//
// Resting. While the source is quiet an output may stop pulling; the frames
// it does not pull are never heard, and positions do not move meanwhile.
class PcmSource {
public:
    // A change to be heard as soon as can be (a play, pause, resume, stop or
    // hold), or one to be joined without a seam (a volume change).
    enum class Change { dropAll, fromPoint };
    // Runs on the user-interface thread; `change` must be run exactly once.
    using ChangeHandler = std::function<void(const std::function<void()>& change, Change kind)>;

    virtual ~PcmSource() = default;
    virtual void pull(std::int16_t* out, std::uint32_t frames) = 0;
    // How many frames a pull would hand out now without silence standing in
    // for frames still being read: an output that can wait takes no more.
    virtual std::uint32_t framesReady() const = 0;
    // Frames until the source has a report to make (see IMMClock::FrameConsumer).
    virtual std::uint64_t framesUntilEvent() const = 0;
    // Frames that the output has taken but not yet played.
    virtual void setOutputLatency(std::uint32_t frames) = 0;
    // The same, from an output whose frames go on playing in real time while
    // it takes no more: what it holds counts down until it next says.
    virtual void setDrainingOutputLatency(std::uint32_t frames) { setOutputLatency(frames); }
    // Nothing but silence to hand out, and all that was handed out before has
    // been played: the output may rest until a change.
    virtual bool isQuiet() const = 0;
    // The last `frames` frames pulled were dropped unheard: the source takes
    // them back and hands them out again unless a change says otherwise. The
    // output still holds what it took before them, until it sets its latency
    // again (to 0 when it has dropped that too).
    virtual void discard(std::uint32_t frames) = 0;
    // Set by an output that holds frames or rests, from its start to its stop;
    // empty for none (a change then takes effect with the next pull).
    virtual void setChangeHandler(ChangeHandler handler) = 0;
};
