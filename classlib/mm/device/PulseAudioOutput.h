#pragma once

#include "AudioOutput.h"

#include <cstdint>
#include <memory>

class PcmSource;

// The sound server (PulseAudio, or PipeWire through its PulseAudio service),
// through libpulse's threaded main loop: one playback stream at 44.1 kHz,
// 16-bit stereo. The server holds about a quarter of a second and asks for a
// tenth at a time, so that a busy machine never lets it run dry. A change of
// the source rewrites what the server holds from just past what its sink has
// taken in, at the same places in the stream, so that the old sound ends
// exactly where the new begins and a volume change leaves no seam. The stream
// is corked while the source is quiet.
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
