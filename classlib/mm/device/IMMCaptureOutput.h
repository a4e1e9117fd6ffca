#pragma once

#include "AudioOutput.h"
#include "IMMClock.h"
#include "PcmSource.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// An output for tests: consumes the engine's audio at the pace of the device's
// clock (with the manual clock, exactly the frames of the time advanced) and
// records every sample it hears. Frame i of the recording is the audio heard
// i / 44100 s after the output started: unlike the program's outputs, it never
// rests while the engine is quiet.
//
// It may hold frames the way a sound server does: with a queue of N frames it
// takes each frame N frames before it is heard, and a change of the source
// (a play, pause, stop, volume change) rewrites what the queue holds where the
// program's server output would (ServerChangePlan.h) and fills it again at
// once. The first frames of the queue may stand for what the server's sink
// has already taken in; a sink that can rewind gives them back when the
// stream is written before them, one that cannot plays them all the same. The
// output can be frozen for a while, as a busy machine freezes a player: the
// server then plays out what it holds, runs dry and waits, silent, with its
// place in the stream kept, until the output writes again. The server can be
// stalled for a while (stopped): nothing is heard, what it holds stays, and
// changes meanwhile get no word from it on where it stands.
class IMMCaptureOutput : public AudioOutput, private IMMClock::FrameConsumer {
public:
    struct Frame {
        std::int16_t left = 0;
        std::int16_t right = 0;
        bool operator==(const Frame&) const = default;
    };

    IMMCaptureOutput();
    ~IMMCaptureOutput() override;

    // Set before start(); none (0) by default: each frame is heard as it is taken.
    void setQueueFrames(std::uint32_t frames);
    // Of the queue, the frames in the sink (none by default), and whether the
    // sink can give them back (it can by default); set before start().
    void setSinkFrames(std::uint32_t frames);
    enum class Rewinds { yes, no };
    void setSinkRewinds(Rewinds rewinds);
    // The output takes nothing for the next `frames` frames heard, then fills
    // the queue at once.
    void freeze(std::uint32_t frames);
    // The server stops for the next `frames` frames: silence is heard, and
    // it keeps what it holds and says nothing.
    void stall(std::uint32_t frames);

    void start(PcmSource& source, IMMClock& clock) override;
    void stop() override;

    // Recording is on from the start; off, frames are consumed and dropped.
    void setRecording(bool on);
    // Drops what was recorded; the recording goes on from the next frame.
    void clear();

    bool isStarted() const;
    // Clock time at which the output started; frame 0 of the stream was heard then.
    std::int64_t startMs() const;
    // Frames heard since the start, recorded or not.
    std::uint64_t framesConsumed() const;
    // Stream index of the first frame still recorded, and how many are.
    std::uint64_t firstRecordedFrame() const;
    std::uint64_t recordedFrames() const;
    // The recorded frame with that stream index; silence outside the recording.
    Frame frameAt(std::uint64_t streamIndex) const;
    std::vector<Frame> frames(std::uint64_t firstStreamIndex, std::uint64_t count) const;

private:
    void consumeFrames(std::uint32_t frames) override;
    void hear(const std::int16_t* samples, std::uint32_t count);
    void fillQueue();
    void heardFromQueue(std::uint32_t frames);
    void changeQueue(const std::function<void()>& change, PcmSource::Change kind);
    std::uint64_t framesUntilEvent() const override;

    mutable std::mutex mutex;
    PcmSource* source = nullptr;
    std::int64_t started = 0;
    bool recording = true;
    std::uint64_t consumed = 0;
    std::uint64_t firstRecorded = 0;
    std::vector<Frame> recorded;
    std::vector<std::int16_t> scratch;
    // Pulls from the source, one at a time, without `mutex`: the source may
    // report to the clock, whose callbacks may read this recording.
    std::recursive_mutex pulling;
    std::uint32_t queueFrames = 0;
    std::uint32_t sinkFrames = 0;
    Rewinds sinkRewinds = Rewinds::yes;
    std::uint32_t frozenFrames = 0;
    std::uint32_t stalledFrames = 0;
    std::deque<Frame> queue;
    // Stream index of the queue's first frame, and where the last change
    // rewrote the stream from.
    std::uint64_t queueStart = 0;
    std::int64_t lastPoint = 0;
    // Declared last: stopping the pacing comes before the rest goes.
    std::unique_ptr<IMMClock::Pacing> pacing;
};
