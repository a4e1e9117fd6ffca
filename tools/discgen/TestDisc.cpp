/*
 * Generates a test disc's audio from sample positions alone. The constructor lays the tracks out
 * in a TOC, and each sample is a tone of the track's pitch shaped by a fade envelope, with the
 * DiscWatermark in the first frames of every sector. synthesizeSector() builds a whole sector at
 * once and writes it as little-endian bytes, while sampleAt() rebuilds one frame the same way, so
 * both give equal values for the same position.
 */
#include "TestDisc.h"

#include "DiscWatermark.h"
#include "IException.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// -12 dBFS: 10^(-12/20) of full scale.
const double kAmplitude = 32767.0 * std::pow(10.0, -12.0 / 20.0);
constexpr std::uint32_t kFadeFrames = TestDisc::kSampleRate / 100; // 10 ms
constexpr double kMiddleC = 261.6255653005986;
constexpr std::array<int, 5> kPentatonicSemitones{0, 2, 4, 7, 9};
constexpr unsigned kOctaves = 3;

// A raised-cosine ramp over the first and the last kFadeFrames of a track.
double envelope(std::uint32_t frame, std::uint32_t lengthFrames)
{
    // Distance in frames to the nearer edge of the track: frame 0 and the last frame get a gain of
    // 0, frame 220 gets about one half, and from frame 441 on the gain is 1.
    const std::uint32_t fromEdge = std::min(frame, lengthFrames - 1 - frame);
    if (fromEdge >= kFadeFrames)
        return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / kFadeFrames);
}

std::int16_t toneSample(double frequency, std::uint32_t frame, std::uint32_t lengthFrames)
{
    // Phase in whole cycles, reduced before the sine so long tracks keep full precision.
    const double cycles = frequency * frame / TestDisc::kSampleRate;
    const double phase = cycles - std::floor(cycles);
    const double value =
        kAmplitude * envelope(frame, lengthFrames) * std::sin(2.0 * std::numbers::pi * phase);
    // The peak of about 8231 (32767 times 0.251) keeps the rounded value well inside int16 range.
    return static_cast<std::int16_t>(std::lround(value));
}

void putLittleEndian(std::int16_t sample, std::byte* out)
{
    const auto bits = static_cast<std::uint16_t>(sample);
    out[0] = static_cast<std::byte>(bits & 0xffu);
    out[1] = static_cast<std::byte>(bits >> 8);
}

} // namespace

TestDisc::TestDisc(std::vector<std::uint32_t> trackLengthsSectors)
{
    if (trackLengthsSectors.empty() || trackLengthsSectors.size() > kMaxTracks)
        throw IInvalidParameter("A test disc needs 1 to 99 tracks, not " +
                                std::to_string(trackLengthsSectors.size()));
    std::uint32_t lba = 0;
    unsigned number = 1;
    for (const std::uint32_t length : trackLengthsSectors) {
        if (length == 0 || length > kMaxTrackSectors)
            throw IInvalidParameter("Track " + std::to_string(number) + " of a test disc cannot be " +
                                    std::to_string(length) + " sectors long");
        // Tracks sit back to back and each end is exclusive: lengths {150, 75} give track 1 LBAs 0
        // to 150, track 2 LBAs 150 to 225, and a lead-out at 225.
        discToc.tracks.push_back({number, lba, lba + length, true});
        lba += length;
        ++number;
    }
    discToc.leadOutLba = lba;
}

double TestDisc::toneFrequency(unsigned track)
{
    // Wraps every 15 tracks: track 4 is step 3, 7 semitones up, about 392 Hz; track 6 is step 5,
    // the first note of the second octave, about 523 Hz; track 16 is middle C again.
    const unsigned step = (track - 1) % (kPentatonicSemitones.size() * kOctaves);
    const int semitones = kPentatonicSemitones[step % kPentatonicSemitones.size()] +
                          12 * static_cast<int>(step / kPentatonicSemitones.size());
    return kMiddleC * std::pow(2.0, semitones / 12.0);
}

TestDisc::StereoFrame TestDisc::sampleAt(unsigned track, std::uint32_t frameInTrack) const
{
    const IMMDiscTrack* t = discToc.track(track);
    const std::uint32_t lengthFrames = t ? (t->endLba - t->startLba) * kFramesPerSector : 0;
    if (!t || frameInTrack >= lengthFrames)
        throw IInvalidParameter("Frame " + std::to_string(frameInTrack) + " lies outside track " +
                                std::to_string(track) + " of the test disc");
    const std::int16_t tone = toneSample(toneFrequency(track), frameInTrack, lengthFrames);
    StereoFrame frame{tone, tone};
    const std::uint32_t inSector = frameInTrack % kFramesPerSector;
    if (inSector < DiscWatermark::kMarkedFrames) {
        // Mark a copy of the sector's first frames and take this one back out.
        std::array<std::int16_t, 2 * DiscWatermark::kMarkedFrames> marked{};
        // The other slots stay zero; embed() changes only each sample's low bit, so this frame's
        // slot comes back as the tone carrying the mark's bit for this position.
        marked[2 * inSector] = frame.left;
        marked[2 * inSector + 1] = frame.right;
        DiscWatermark::embed(marked.data(), {track, frameInTrack / kFramesPerSector});
        frame = {marked[2 * inSector], marked[2 * inSector + 1]};
    }
    return frame;
}

void TestDisc::synthesizeSector(std::uint32_t lba, std::byte* out) const
{
    std::array<std::int16_t, 2 * kFramesPerSector> frames{};
    // When no track holds the LBA, the zeroed frames are written unmarked, as silence.
    if (const IMMDiscTrack* t = discToc.trackAt(lba)) {
        const std::uint32_t lengthFrames = (t->endLba - t->startLba) * kFramesPerSector;
        // For LBA 160 in a track starting at 150, this is sector 10, whose frames start at 5880
        // within the track.
        const std::uint32_t first = (lba - t->startLba) * kFramesPerSector;
        const double frequency = toneFrequency(t->number);
        for (std::uint32_t i = 0; i < kFramesPerSector; ++i) {
            const std::int16_t tone = toneSample(frequency, first + i, lengthFrames);
            frames[2 * i] = tone;
            frames[2 * i + 1] = tone;
        }
        DiscWatermark::embed(frames.data(), {t->number, lba - t->startLba});
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
        putLittleEndian(frames[i], out + 2 * i);
}
