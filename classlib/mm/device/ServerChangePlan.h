#pragma once

#include "PcmSource.h"

#include <cstdint>

// Where a change of the source meets what a sound server already holds of the
// stream. Frames the server's sink has taken in are heard, whatever comes
// after them: a sink that lags may not be able to take them back, and asking
// one that can would cut the sound by an amount the server does not tell. So
// a change keeps all the sink has taken in and a little more (the time for
// the new frames to reach the server), and writes over the rest; it is then
// heard about one sink latency after it was asked for, and the old sound ends
// exactly where the new begins, on any sink.
//
// All places are stream indexes in frames (the frames written before).
struct ServerQueueState {
    // The server has just said where it stands. When it has not (it is
    // stopped, or busy), `taken` is its last word, which it can only have
    // gone past since.
    bool answered = false;
    // What its sink has taken in.
    std::int64_t taken = 0;
    std::int64_t written = 0;
    // The stream is corked: what it holds is silence.
    bool corked = false;
    // The sink's latency: what it has taken in and not yet played.
    std::int64_t sinkFrames = 0;
};

struct ServerChangePlan {
    enum class Way {
        // Drop all the stream holds and fill it again.
        dropAll,
        // Keep what is held before `point` and write the change over the rest.
        fromPoint,
        // Keep all that is held: the change comes with what is written next.
        atEnd,
    };
    Way way = Way::atEnd;
    std::int64_t point = 0;
};

// Frames a change leaves past what the sink has taken in, so that its frames
// are at the server before the sink takes them in: 10 ms, or for a sink that
// lags a quarter of its latency, as such a sink takes in a piece at a time
// (a pipe sink a page of its pipe, 23 ms, at each turn).
std::int64_t rewriteAheadFrames(std::int64_t sinkFrames);

// `lastPoint`: where the change before this one rewrote from; what lies before
// it is that change's already.
ServerChangePlan planServerChange(const ServerQueueState& server, std::int64_t lastPoint,
                                  PcmSource::Change kind);
