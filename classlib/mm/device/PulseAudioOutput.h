#pragma once

#include <functional>
#include <memory>
#include <string>

class PcmSource;

// The sound server (PulseAudio, or PipeWire through its PulseAudio service),
// through libpulse's threaded main loop: one playback stream at 44.1 kHz,
// 16-bit stereo. The server holds about a quarter of a second and asks for a
// tenth at a time, so that a busy machine never lets it run dry. A change of
// the source rewrites what the server holds from just past what its sink has
// taken in, at the same places in the stream, so that the old sound ends
// exactly where the new begins and a volume change leaves no seam. The stream
// is corked while the source is quiet.
//
// Nothing here waits for the server to connect: connect() only begins, and
// the main loop's thread finishes the set-up and says when the stream is
// ready. A server that answers nothing leaves the stream unready for good;
// dropping the object ends the attempt at once all the same.
class PulseAudioOutput {
public:
    // Called on the main loop's thread, with its lock held.
    using ReadyHandler = std::function<void()>;
    using FailureHandler = std::function<void(const std::string& reason)>;

    PulseAudioOutput();
    ~PulseAudioOutput();
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    // Begins to connect and returns at once. `ready` comes once the stream
    // can take audio; `failed` comes at most once, from any thread, when the
    // connection or the stream fails, before or after it was ready, with
    // the server's reason. Neither comes after stop().
    void connect(ReadyHandler ready, FailureHandler failed);
    // Once ready, on the user-interface thread: plays the source from now
    // until stop().
    void start(PcmSource& source);
    void stop();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
