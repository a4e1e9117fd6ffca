#include "PulseAudioOutput.h"

#include "DiscFrames.h"
#include "PcmSource.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <atomic>
#include <functional>
#include <string>

namespace {

constexpr std::uint32_t kBytesPerMs = kFramesPerSecond * kBytesPerFrame / 1000;
// Held at the server: enough to ride out a second's worth of scheduling
// trouble on a loaded desktop a few times over, refilled a tenth of a second
// at a time so that the output wakes up ten times a second.
constexpr std::uint32_t kTargetBytes = 250 * kBytesPerMs;
constexpr std::uint32_t kRequestBytes = 100 * kBytesPerMs;
// Playback starts (after a start, an underrun or a drop) once this much is there.
constexpr std::uint32_t kStartBytes = 20 * kBytesPerMs;
// How soon to try again when the source had not read far enough to fill a request.
constexpr pa_usec_t kRetryUsec = 5000;
// How long the server's timing may lag a drop or a cork.
constexpr pa_usec_t kSettleUsec = 100000;

// What went wrong, in the server's words when the context has them.
std::string withServerError(const std::string& what, pa_context* context)
{
    const int error = context ? pa_context_errno(context) : PA_OK;
    return error == PA_OK ? what : what + ": " + pa_strerror(error);
}

} // namespace

struct PulseAudioOutput::Connection {
    PcmSource* source = nullptr;
    ReadyHandler ready;
    FailureHandler failed;
    // The stream has been ready: a failure from then on stops the playing.
    bool streaming = false;
    std::atomic<bool> reported = false;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* retry = nullptr;
    bool corked = false;
    // Since the last drop: frames written, and time spent playing them.
    std::uint64_t writtenSinceDrop = 0;
    pa_usec_t playedUsec = 0;
    pa_usec_t playingSince = 0;
    // The last drop or cork, after which the server's timing needs a moment.
    pa_usec_t settledAt = 0;
    timeval settledWall{};

    ~Connection()
    {
        if (loop)
            pa_threaded_mainloop_stop(loop);
        if (retry)
            pa_threaded_mainloop_get_api(loop)->time_free(retry);
        if (stream) {
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_threaded_mainloop_free(loop);
    }

    void fail()
    {
        fail(streaming ? "The sound server stopped playing" : "The sound server refused the stream");
    }

    void fail(const std::string& what)
    {
        if (!reported.exchange(true) && failed)
            failed(withServerError(what, context));
    }

    // Frames the server still holds: written but not yet heard. The
    // server's timing says so once it has settled after the last drop or
    // cork; until then, what was written since the drop less what the time
    // spent uncorked since can have played.
    std::uint32_t heldFrames() const
    {
        const pa_usec_t now = pa_rtclock_now();
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        pa_usec_t usec = 0;
        int negative = 0;
        if (timing && now > settledAt && now - settledAt > kSettleUsec &&
            pa_timeval_load(&timing->timestamp) > pa_timeval_load(&settledWall) + kSettleUsec &&
            pa_stream_get_latency(stream, &usec, &negative) == 0 && !negative)
            return static_cast<std::uint32_t>(usec * kFramesPerSecond / 1000000);
        const pa_usec_t played = playedUsec + (corked ? 0 : now - playingSince);
        const std::uint64_t playedFrames = played * kFramesPerSecond / 1000000;
        return static_cast<std::uint32_t>(writtenSinceDrop > playedFrames ? writtenSinceDrop - playedFrames : 0);
    }

    void settle()
    {
        settledAt = pa_rtclock_now();
        pa_gettimeofday(&settledWall);
    }

    // On the main loop's thread, with its lock held.
    void write(std::size_t bytes)
    {
        if (corked || !source)
            return;
        // Silence must not stand in for frames still being read: write what
        // is there and come back for the rest.
        const std::uint32_t ready = source->framesReady();
        if (bytes > std::size_t{ready} * kBytesPerFrame) {
            bytes = std::size_t{ready} * kBytesPerFrame;
            scheduleRetry();
        }
        bytes -= bytes % kBytesPerFrame;
        while (bytes > 0) {
            void* data = nullptr;
            std::size_t size = bytes;
            if (pa_stream_begin_write(stream, &data, &size) != 0 || !data) {
                fail();
                return;
            }
            size -= size % kBytesPerFrame;
            if (size == 0) {
                pa_stream_cancel_write(stream);
                return;
            }
            source->pull(static_cast<std::int16_t*>(data), static_cast<std::uint32_t>(size / kBytesPerFrame));
            if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) != 0) {
                pa_stream_cancel_write(stream);
                fail();
                return;
            }
            writtenSinceDrop += size / kBytesPerFrame;
            bytes -= size;
        }
        source->setDrainingOutputLatency(heldFrames());
        if (source->isQuiet())
            cork(true);
    }

    void scheduleRetry()
    {
        if (retry)
            return;
        retry = pa_context_rttime_new(context, pa_rtclock_now() + kRetryUsec, &Connection::onRetry, this);
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self)
    {
        auto* c = static_cast<Connection*>(self);
        api->time_free(event);
        c->retry = nullptr;
        const std::size_t writable = pa_stream_writable_size(c->stream);
        if (writable != static_cast<std::size_t>(-1) && writable > 0)
            c->write(writable);
    }

    void cork(bool on)
    {
        if (corked == on)
            return;
        const pa_usec_t now = pa_rtclock_now();
        if (on)
            playedUsec += now - playingSince;
        else
            playingSince = now;
        corked = on;
        settle();
        if (pa_operation* op = pa_stream_cork(stream, on ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // On the user-interface thread: drops what the server holds, makes the
    // change, and lets the server ask for the new frames at once.
    void change(const std::function<void()>& apply)
    {
        pa_threaded_mainloop_lock(loop);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
            const std::uint32_t held = heldFrames();
            if (pa_operation* op = pa_stream_flush(stream, nullptr, nullptr))
                pa_operation_unref(op);
            writtenSinceDrop = 0;
            playedUsec = 0;
            playingSince = pa_rtclock_now();
            settle();
            source->discard(held);
            apply();
            if (!source->isQuiet()) {
                cork(false);
                // The server holds nothing now: fill it at once rather than
                // wait for it to ask (its requests count what is written here).
                write(kTargetBytes);
            }
        } else {
            apply();
        }
        pa_threaded_mainloop_unlock(loop);
    }

    // On the main loop's thread: once the server has let us in, ask for the stream.
    void openStream()
    {
        const pa_sample_spec format{PA_SAMPLE_S16LE, kFramesPerSecond, 2};
        stream = pa_stream_new(context, "CD audio", &format, nullptr);
        if (!stream) {
            fail();
            return;
        }
        pa_stream_set_state_callback(stream, &Connection::onStreamState, this);
        pa_stream_set_write_callback(stream, &Connection::onWrite, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = kTargetBytes;
        attr.prebuf = kStartBytes;
        attr.minreq = kRequestBytes;
        attr.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                           PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
        corked = true;
        if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
            fail();
    }

    static void onContextState(pa_context*, void* self)
    {
        auto* c = static_cast<Connection*>(self);
        const pa_context_state_t state = pa_context_get_state(c->context);
        if (state == PA_CONTEXT_READY && !c->stream)
            c->openStream();
        else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            c->fail(c->stream ? "The sound server stopped playing" : "The sound server cannot be reached");
    }

    static void onStreamState(pa_stream*, void* self)
    {
        auto* c = static_cast<Connection*>(self);
        const pa_stream_state_t state = pa_stream_get_state(c->stream);
        if (state == PA_STREAM_READY && !c->streaming) {
            c->streaming = true;
            if (c->ready)
                c->ready();
        } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            c->fail();
        }
    }

    static void onWrite(pa_stream*, std::size_t bytes, void* self)
    {
        static_cast<Connection*>(self)->write(bytes);
    }
};

PulseAudioOutput::PulseAudioOutput() = default;

PulseAudioOutput::~PulseAudioOutput()
{
    stop();
}

void PulseAudioOutput::connect(ReadyHandler ready, FailureHandler failed)
{
    stop();
    connection = std::make_unique<Connection>();
    Connection& c = *connection;
    c.ready = std::move(ready);
    c.failed = std::move(failed);
    c.loop = pa_threaded_mainloop_new();
    if (!c.loop) {
        c.fail("The sound server cannot be reached: no main loop");
        return;
    }
    c.context = pa_context_new(pa_threaded_mainloop_get_api(c.loop), "Kestrune");
    if (!c.context) {
        c.fail("The sound server cannot be reached: no context");
        return;
    }
    pa_context_set_state_callback(c.context, &Connection::onContextState, &c);
    // Connecting only begins here; the loop's thread, once started, goes on
    // with it and with the stream.
    if (pa_context_connect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        c.fail("The sound server cannot be reached");
    else if (pa_threaded_mainloop_start(c.loop) < 0)
        c.fail("The sound server cannot be reached: the main loop did not start");
}

void PulseAudioOutput::start(PcmSource& source)
{
    if (!connection || !connection->stream)
        return;
    Connection* live = connection.get();
    pa_threaded_mainloop_lock(live->loop);
    live->source = &source;
    // The stream starts corked: uncork it now unless there is nothing to play.
    if (!source.isQuiet()) {
        live->cork(false);
        const std::size_t writable = pa_stream_writable_size(live->stream);
        if (writable != static_cast<std::size_t>(-1) && writable > 0)
            live->write(writable);
    }
    pa_threaded_mainloop_unlock(live->loop);
    source.setChangeHandler([live](const std::function<void()>& apply) { live->change(apply); });
}

void PulseAudioOutput::stop()
{
    if (!connection)
        return;
    if (connection->source)
        connection->source->setChangeHandler({});
    if (connection->loop) {
        pa_threaded_mainloop_lock(connection->loop);
        connection->source = nullptr;
        connection->ready = nullptr;
        connection->reported = true;
        pa_threaded_mainloop_unlock(connection->loop);
    }
    connection.reset();
}
