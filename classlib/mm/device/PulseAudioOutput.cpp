#include "PulseAudioOutput.h"

#include "DiscFrames.h"
#include "PcmSource.h"
#include "ServerChangePlan.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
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
// How long a change waits for the server to say where it is: a stalled server
// must not hold the user-interface thread for long.
constexpr pa_usec_t kTimingWaitUsec = 100000;
// The time a change's frames take to reach the server, at most (the least a
// change keeps past what the sink has taken in; see ServerChangePlan.h).
constexpr pa_usec_t kRewriteAheadUsec = 10000;
// Time for a sink to take in its next piece once it is due.
constexpr pa_usec_t kPieceTakenUsec = 2000;
// Silence written ahead of a stream that starts again, beyond the sink's latency.
constexpr pa_usec_t kLeadInUsec = 3000;
constexpr pa_usec_t kLongestLeadInUsec = 20000;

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
    // While a change runs, the loop's thread writes nothing: the change
    // writes what the server asked for meanwhile.
    bool changing = false;
    // Timing updates asked for and not yet answered (the server answers in
    // order), and whether the last wait for one was given up.
    int timingsAsked = 0;
    bool timingLate = false;
    bool waitOver = false;
    // Where the last change rewrote the stream from, in frames.
    std::int64_t lastPoint = 0;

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

    void fail() { failBeforeStreaming("The sound server refused the stream"); }

    void fail(const std::string& what) { report(withServerError(what, context)); }

    // A failure of the connection or the stream: once it has played, the
    // server stopped playing; before, `what`, unless the connection itself
    // failed, which libpulse's own words tell badly.
    void failBeforeStreaming(const std::string& what)
    {
        if (streaming)
            fail("The sound server stopped playing");
        else if (const std::optional<std::string> why = connectionFailure())
            report(*why);
        else
            fail(what);
    }

    void report(const std::string& reason)
    {
        if (!reported.exchange(true) && failed)
            failed(reason);
    }

    // Before the stream is ready, libpulse's words for a connection that
    // failed mislead: "Connection refused" for a socket nobody listens on, or
    // one that is not there at all, and "Connection terminated" for a server
    // that went away while we connected. None for any other failure.
    std::optional<std::string> connectionFailure() const
    {
        const int error = context ? pa_context_errno(context) : PA_OK;
        const char* server = context ? pa_context_get_server(context) : nullptr;
        if (error == PA_ERR_CONNECTIONREFUSED) {
            // libpulse may have tried several places; it names the last.
            return server ? "No sound server was found (last tried: " + std::string(server) + ")"
                          : std::string("No sound server was found");
        }
        if (error == PA_ERR_CONNECTIONTERMINATED)
            return "The sound server" + (server ? " at " + std::string(server) : std::string()) +
                   " closed the connection before anything played";
        return std::nullopt;
    }

    static std::uint64_t framesOfUsec(pa_usec_t usec) { return usec * kFramesPerSecond / 1000000; }

    // Frames written that the sink has not taken in yet, from the server's
    // last word on its read index, less what the sink has read since if it
    // was playing then. The write index is kept here as frames are written.
    // During an underrun the read index waits at the write index.
    std::uint32_t queuedFrames() const
    {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (!timing || timing->read_index_corrupt || timing->write_index_corrupt)
            return 0;
        std::int64_t read = timing->read_index / kBytesPerFrame;
        if (timing->playing && !corked)
            read += static_cast<std::int64_t>(framesOfUsec(pa_timeval_age(&timing->timestamp)));
        const std::int64_t written = timing->write_index / kBytesPerFrame;
        return static_cast<std::uint32_t>(written > read ? written - read : 0);
    }

    // Frames the server still holds unheard: those queued and those its sink
    // has taken in but not yet played.
    std::uint32_t heldFrames() const
    {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (!timing || timing->read_index_corrupt || timing->write_index_corrupt)
            return 0;
        std::int64_t held = (timing->write_index - timing->read_index) / kBytesPerFrame +
                            static_cast<std::int64_t>(framesOfUsec(timing->sink_usec));
        if (timing->playing && !corked)
            held -= static_cast<std::int64_t>(framesOfUsec(pa_timeval_age(&timing->timestamp)));
        return static_cast<std::uint32_t>(std::max<std::int64_t>(held, 0));
    }

    static void onTiming(pa_stream*, int, void* self)
    {
        auto* c = static_cast<Connection*>(self);
        if (--c->timingsAsked == 0)
            c->timingLate = false;
        pa_threaded_mainloop_signal(c->loop, 0);
    }

    static void onWaitOver(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self)
    {
        auto* c = static_cast<Connection*>(self);
        api->time_free(event);
        c->waitOver = true;
        pa_threaded_mainloop_signal(c->loop, 0);
    }

    // With the loop's lock held, off its thread: asks the server where its
    // indexes stand now (after whatever was sent before) and waits for the
    // answer, but not for long, and not at all while an answer asked for
    // earlier is still missing. False when none came in time.
    bool refreshTiming()
    {
        pa_operation* op = pa_stream_update_timing_info(stream, &Connection::onTiming, this);
        if (!op)
            return false;
        pa_operation_unref(op);
        ++timingsAsked;
        if (timingLate)
            return false;
        waitOver = false;
        pa_time_event* deadline =
            pa_context_rttime_new(context, pa_rtclock_now() + kTimingWaitUsec, &Connection::onWaitOver, this);
        while (timingsAsked > 0 && !waitOver && PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            pa_threaded_mainloop_wait(loop);
        if (deadline && !waitOver)
            pa_threaded_mainloop_get_api(loop)->time_free(deadline);
        if (timingsAsked > 0) {
            timingLate = true;
            return false;
        }
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        return timing && !timing->read_index_corrupt && !timing->write_index_corrupt;
    }

    // The same, except that a sink about to take in its next piece (a sink
    // may take in 50 ms at a time, and take nothing back) is first given the
    // time to: the change must reach the server before the sink takes in
    // the frames the change writes over, or after. A sink that takes in
    // little at a time costs the change a few milliseconds.
    bool refreshTimingAfterNextPiece()
    {
        if (!refreshTiming())
            return false;
        const pa_usec_t untilNextPiece = sinkUsec();
        if (untilNextPiece >= kRewriteAheadUsec)
            return true;
        waitOver = false;
        pa_time_event* deadline = pa_context_rttime_new(
            context, pa_rtclock_now() + untilNextPiece + kPieceTakenUsec, &Connection::onWaitOver, this);
        while (deadline && !waitOver && PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            pa_threaded_mainloop_wait(loop);
        if (deadline && !waitOver)
            pa_threaded_mainloop_get_api(loop)->time_free(deadline);
        return refreshTiming();
    }

    // Writes `bytes` (whole frames) in the blocks the server lends, each
    // filled by `fill`, from an absolute place in the stream when `at` is
    // given. False when the stream failed; true also when the server took
    // less for now.
    bool writeBlocks(std::size_t bytes, std::optional<std::int64_t> at,
                     const std::function<void(void*, std::size_t)>& fill)
    {
        while (bytes > 0) {
            void* data = nullptr;
            std::size_t size = bytes;
            if (pa_stream_begin_write(stream, &data, &size) != 0 || !data) {
                fail();
                return false;
            }
            size = std::min(size - size % kBytesPerFrame, bytes);
            if (size == 0) {
                pa_stream_cancel_write(stream);
                return true;
            }
            fill(data, size);
            const pa_seek_mode_t mode = at ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE;
            if (pa_stream_write(stream, data, size, nullptr, at.value_or(0), mode) != 0) {
                pa_stream_cancel_write(stream);
                fail();
                return false;
            }
            at.reset();
            bytes -= size;
        }
        return true;
    }

    // On the main loop's thread, with its lock held (or in a change).
    // Writes from an absolute place in the stream when `at` is given.
    void write(std::size_t bytes, std::optional<std::int64_t> at = std::nullopt)
    {
        if (corked || !source)
            return;
        if (!at) {
            // Silence must not stand in for frames still being read: write
            // what is there and come back for the rest. (A rewrite only hands
            // out again frames the source already had.)
            const std::uint32_t ready = source->framesReady();
            if (bytes > std::size_t{ready} * kBytesPerFrame) {
                bytes = std::size_t{ready} * kBytesPerFrame;
                scheduleRetry();
            }
        }
        const bool written = writeBlocks(bytes - bytes % kBytesPerFrame, at, [this](void* data, std::size_t size) {
            source->pull(static_cast<std::int16_t*>(data), static_cast<std::uint32_t>(size / kBytesPerFrame));
        });
        if (!written)
            return;
        source->setDrainingOutputLatency(heldFrames());
        // Not while the server has not said where it is: it may still hold
        // sound, which a cork would keep back and the flush of a resume drop.
        if (source->isQuiet() && !timingLate)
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
        if (c->changing)
            return;
        const std::size_t writable = pa_stream_writable_size(c->stream);
        if (writable != static_cast<std::size_t>(-1) && writable > 0)
            c->write(writable);
    }

    void cork(bool on)
    {
        if (corked == on)
            return;
        corked = on;
        if (pa_operation* op = pa_stream_cork(stream, on ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // Where the server stands: with `answered`, as it has just said (what
    // its sink has taken in moves on with the time since); else its last word.
    ServerQueueState queueState(bool answered) const
    {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (!timing || timing->read_index_corrupt || timing->write_index_corrupt)
            return {false, 0, 0, corked, 0};
        std::int64_t taken = timing->read_index / kBytesPerFrame;
        if (answered && timing->playing && !corked)
            taken += static_cast<std::int64_t>(framesOfUsec(pa_timeval_age(&timing->timestamp)));
        const std::int64_t written = timing->write_index / kBytesPerFrame;
        const auto sink = static_cast<std::int64_t>(framesOfUsec(timing->sink_usec));
        if (!answered) {
            // The last word may be a second old; the server cannot hold more
            // than its target and its sink's part, whatever it has done since.
            const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream);
            const std::int64_t held = (attr ? attr->tlength / kBytesPerFrame : 0) + sink;
            taken = std::clamp(taken, written - held, written);
        }
        return {answered, taken, written, corked, sink};
    }

    // While the stream plays, a change keeps what the server holds up to the
    // point the plan gives (see ServerChangePlan.h) and writes the frames
    // from there over the rest, at their place in the stream. When the new
    // frames of a play are still being read, what is held beyond the point is
    // flushed instead (the old sound is cut anyhow).
    void rewriteFrom(std::int64_t point, const std::function<void()>& apply, PcmSource::Change kind)
    {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        const auto back = static_cast<std::uint32_t>(timing->write_index / kBytesPerFrame - point);
        source->discard(back);
        apply();
        if (kind == PcmSource::Change::dropAll && source->framesReady() < back) {
            flushAndFill();
            return;
        }
        lastPoint = point;
        write(std::size_t{back} * kBytesPerFrame, point * kBytesPerFrame);
        writeWhatIsAsked();
    }

    void writeWhatIsAsked()
    {
        const std::size_t writable = pa_stream_writable_size(stream);
        if (writable != static_cast<std::size_t>(-1) && writable > 0)
            write(writable);
    }

    void flushAndFill()
    {
        if (pa_operation* op = pa_stream_flush(stream, nullptr, nullptr))
            pa_operation_unref(op);
        // Where the flush left the indexes, so that what is held is known again.
        refreshTiming();
        lastPoint = 0;
        source->setOutputLatency(0);
        if (!source->isQuiet()) {
            cork(false);
            // A stream that starts again loses its first frames, about what
            // the sink had taken in ahead, when the server makes the sink
            // take it in at once: let that be silence.
            // (A sink that takes in far ahead for a while must not delay
            // the start that long.)
            writeSilence(framesOfUsec(std::min(sinkUsec(), kLongestLeadInUsec) + kLeadInUsec));
            // The server holds nothing else: fill it at once rather than wait
            // for it to ask (its requests count what is written here).
            const bool whole = source->framesReady() >= kTargetBytes / kBytesPerFrame;
            write(kTargetBytes);
            // With a stream buffer larger than ours (PULSE_LATENCY_MSEC), the
            // server would wait for more than that before it starts, and ask
            // for none of it: start now. (Not while a play's frames are still
            // being read: a stream that runs dry right after its start loses
            // the first frames written after, and those are written soon.)
            if (whole) {
                if (pa_operation* op = pa_stream_trigger(stream, nullptr, nullptr))
                    pa_operation_unref(op);
            }
        }
    }

    pa_usec_t sinkUsec() const
    {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        return timing ? timing->sink_usec : 0;
    }

    // Silence that the source does not hand out; no change rewrites it.
    void writeSilence(std::uint64_t frames)
    {
        const auto bytes = static_cast<std::size_t>(frames) * kBytesPerFrame;
        if (!writeBlocks(bytes, std::nullopt, [](void* data, std::size_t size) { std::memset(data, 0, size); }))
            return;
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (timing && !timing->write_index_corrupt)
            lastPoint = timing->write_index / kBytesPerFrame;
    }

    // Drops all a corked stream holds (silence), and tells the source how
    // much that was.
    void dropAll(const std::function<void()>& apply)
    {
        source->discard(queuedFrames());
        apply();
        flushAndFill();
    }

    // On the user-interface thread.
    void change(const std::function<void()>& apply, PcmSource::Change kind)
    {
        pa_threaded_mainloop_lock(loop);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
            changing = true;
            // A corked stream holds silence: nothing to ask the server.
            const bool answered = !corked && refreshTimingAfterNextPiece();
            const ServerChangePlan plan = planServerChange(queueState(answered), lastPoint, kind);
            switch (plan.way) {
            case ServerChangePlan::Way::dropAll:
                dropAll(apply);
                break;
            case ServerChangePlan::Way::fromPoint:
                rewriteFrom(plan.point, apply, kind);
                break;
            case ServerChangePlan::Way::atEnd:
                apply();
                lastPoint = plan.point;
                writeWhatIsAsked();
                break;
            }
            changing = false;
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
            c->failBeforeStreaming("The sound server cannot be reached");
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
        auto* c = static_cast<Connection*>(self);
        if (!c->changing)
            c->write(bytes);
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
        c.failBeforeStreaming("The sound server cannot be reached");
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
    source.setChangeHandler(
        [live](const std::function<void()>& apply, PcmSource::Change kind) { live->change(apply, kind); });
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
