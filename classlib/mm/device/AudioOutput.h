#pragma once

class IMMClock;
class PcmSource;

// Where the engine's audio goes: the sound card, nowhere (at the pace of the
// clock) or a recording for tests. An output pulls from its source from start()
// until stop(); the source must outlive that.
class AudioOutput {
public:
    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    virtual ~AudioOutput() = default;

    // Raises IDeviceError when the output cannot start.
    virtual void start(PcmSource& source, IMMClock& clock) = 0;
    virtual void stop() = 0;
};
