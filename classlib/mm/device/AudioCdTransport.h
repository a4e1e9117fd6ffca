#pragma once

#include "AudioEngine.h"
#include "DiscFrames.h"
#include "IMMAudioCDContents.h"
#include "IMMClock.h"
#include "IMMTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The transport of the CD-audio device: the play order and its cursor, the
// mode, the position, the fast scans and the two timers (position about every
// second, scan 100 ms), and what happens when a play ends. It is fed by the
// engine's end reports and by the clock's timers, and tells its listener when
// to send a position tick or a track start. Positions are frames of the disc.
//
// Everything here runs on the user-interface thread. Notifications go out
// synchronously, as the last step of what caused them, so that an observer
// may call back into the transport; the operations read their state afresh
// after each notification.
class AudioCdTransport {
public:
    enum class Mode { noDisc, stopped, playing, paused };
    enum class Direction { forward, backward };
    enum class EndAction { moveOn, stay }; // what the end of a play does (notify or wait)

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void positionTick(const IMMTrackTime& time) = 0;
        virtual void trackStarted(const IMMTrackTime& time) = 0;
    };

    AudioCdTransport(IMMClock& clock, AudioEngine& engine, Listener& listener);
    AudioCdTransport(const AudioCdTransport&) = delete;
    AudioCdTransport& operator=(const AudioCdTransport&) = delete;
    ~AudioCdTransport();

    // Names the drive in error texts.
    void setDriveName(std::string name);

    // Takes the play order of the disc now in the drive, stands on its first
    // entry at the start of its track and reports track started there.
    // Entries naming tracks the disc does not have are left out.
    void load(const IMMAudioCDContents& contents);
    // The disc has gone: everything stops, nothing is reported.
    void unload();
    bool hasDisc() const;
    const IMMAudioCDContents& program() const { return contents; }
    std::shared_ptr<const IMMDiscToc> toc() const { return contents.sharedToc(); }
    unsigned long currentEntry() const { return entry; }

    Mode mode() const;
    bool isScanning() const { return scanning; }
    DiscFrame position() const;
    // The track-time of a position: in the current entry's track when it lies
    // inside it (its end included), otherwise in the track that holds it.
    IMMTrackTime trackTimeAt(DiscFrame position) const;
    // Counts the plays asked; a waiting caller watches it change.
    std::uint64_t playCount() const { return plays; }

    // The positions given are clamped to the disc; an invalid one (nullopt) is
    // the current position as a start, the end of the current entry as an end.
    void play(std::optional<DiscFrame> from, std::optional<DiscFrame> to, bool resume, EndAction endAction);
    void stop();
    void pause();
    void seek(DiscFrame position);
    void goToEntry(unsigned long entry);
    void moveOneTrack(Direction direction, unsigned long count);
    void startScan(Direction direction);
    // A play whose end is already heard, while the report of it is still on
    // its way, is ended here and now, as that report would end it: the move
    // to the next entry (or the stop on the last one) and its track start.
    // The report then finds a later request and is dropped.
    void endHeardPlay();

private:
    void requireDisc(const char* action) const;
    FrameRange entryRange(unsigned long entry) const;
    DiscFrame clampToDisc(DiscFrame frame) const;
    void startPlay(FrameRange range, EndAction endAction);
    bool hasGoneOn() const;
    void stopDrive();
    void endScan();
    void startPositionTimer(DiscFrame shortestFrames);
    void onPositionTimer();
    void onScanTimer();
    void onPlayEnd(AudioEngine::PlayEnd end, const std::string& reason);
    void handlePlayEnd(AudioEngine::PlayEnd end, const std::string& reason);

    IMMClock& clock;
    AudioEngine& engine;
    Listener& listener;
    std::string driveName;

    IMMAudioCDContents contents;
    unsigned long entry = 0; // from 1; 0 without a disc
    Mode state = Mode::noDisc;
    DiscFrame stoppedAt = 0; // the position while stopped
    FrameRange playRange;
    // The play runs on into the next entry without a break.
    bool playGoesOn = false;
    EndAction playEnd = EndAction::moveOn;
    bool endWhilePaused = false;
    // The end of a play is being handled; its own track start may ask again.
    bool ending = false;
    // The drive was stopped after the play had gone on into the next entry,
    // before the end of the current one was handled; the next play from the
    // position moves on to that entry first.
    bool wentOnUnhandled = false;
    std::uint64_t plays = 0;

    bool scanning = false;
    Direction scanDirection = Direction::forward;
    std::int64_t scanAt = 0;
    std::uint64_t scanGeneration = 0;

    std::unique_ptr<IMMClock::Timer> positionTimer;
    std::unique_ptr<IMMClock::Timer> scanTimer;
};
