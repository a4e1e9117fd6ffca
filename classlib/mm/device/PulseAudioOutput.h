#pragma once

#include "AudioOutput.h"

#include <cstdint>
#include <memory>

class PcmSource;

// The sound server (PulseAudio, or PipeWire through its PulseAudio service),
// through libpulse's threaded main loop: one playback stream at 44.1 kHz,
// 16-bit stereo. The server holds about a quarter of a second and asks for a
// tenth at a time, so that a busy machine never lets it run dry; a change of
// the source drops what it holds, so that the change is heard at once. The
// stream is corked while the source is quiet.
class PulseAudioOutput : public AudioOutput {
public:
    PulseAudioOutput();
    ~PulseAudioOutput() override;

    // Raises IDeviceError when there is no sound server or it refuses the stream.
    void start(PcmSource& source, IMMClock& clock, FailureHandler failed) override;
    void stop() override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
