#pragma once

#include "AudioOutput.h"

#include <QThread>

#include <memory>

class PcmSource;

// The sound card, through Qt Multimedia (PulseAudio or PipeWire underneath):
// a QAudioSink at 44.1 kHz, 16-bit stereo, pulling from the engine through a
// QIODevice. The sink lives on a thread of its own, whose event loop serves it,
// and is suspended while the engine is quiet.
class QtAudioOutput : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;

    // Raises IDeviceError when the system has no audio output that takes the
    // format, or the sink does not start.
    void start(PcmSource& source, IMMClock& clock, FailureHandler failed) override;
    void stop() override;

private:
    class Feeder;
    class Worker;

    QThread thread;
    // Lives on `thread` from start() to stop().
    std::unique_ptr<Worker> worker;
    // The source pulled from, whose wake handler is ours from start() to stop().
    PcmSource* pulled = nullptr;
};
