// A stored play order is read soundly, whatever the file holds: only the
// complete 4-byte entries that are present count, however many the count
// announces (a value shorter than 4 bytes has none); entries that name no track
// of the table of contents (0, 99 on a shorter disc, ...) are dropped, and the
// others keep their order and repeats. Data tracks count as tracks of the disc,
// as they do in the natural order and in the play orders a user may enter. When
// no entry is left, or nothing is stored, the disc plays in its natural order:
// its tracks as the table of contents numbers them, in disc order.
#include "TitlesStore.h"

#include "IException.h"
#include "IProfile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr char kApplicationPrefix[] = "IMMAudioCD";
constexpr char kDiscTitleKey[] = "IMMAudioCDDiscTitle";
constexpr char kProgramKey[] = "IMMAudioCDDiscProgram";
// The count and the track numbers of a stored play order are unsigned 32-bit
// integers, least significant byte first.
constexpr std::size_t kFieldBytes = 4;

void appendField(IString& out, std::uint32_t value)
{
    for (std::size_t i = 0; i < kFieldBytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint32_t fieldAt(const IString& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kFieldBytes; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

std::vector<unsigned long> naturalOrder(const IMMDiscToc& toc)
{
    std::vector<unsigned long> tracks;
    for (const auto& track : toc.tracks)
        tracks.push_back(track.number);
    return tracks;
}

IString storedText(const IProfile& profile, const std::string& application, const std::string& key)
{
    // Ask first: elementWithKey's error for an absent key can't be told from a damaged file's.
    if (!profile.containsKeyName(key.c_str(), application.c_str()))
        return {};
    return profile.elementWithKey(key.c_str(), application.c_str());
}

} // namespace

TitlesStore::TitlesStore(IProfile& profile) : profile(profile) {}

std::string TitlesStore::applicationName(const std::string& discId)
{
    const std::string id = discId.substr(0, discId.find('\0'));
    // Without an identifier all discs would share one application.
    if (id.empty())
        throw IInvalidParameter("A disc without an identifier has no place in the titles profile");
    return kApplicationPrefix + id;
}

IString TitlesStore::encodeProgram(const std::vector<unsigned long>& tracks)
{
    constexpr unsigned long kMaxField = std::numeric_limits<std::uint32_t>::max();
    if (tracks.size() > kMaxField)
        throw IInvalidParameter("A play order of " + std::to_string(tracks.size()) +
                                " entries can't be stored");
    IString bytes;
    bytes.reserve(kFieldBytes * (tracks.size() + 1));
    appendField(bytes, static_cast<std::uint32_t>(tracks.size()));
    for (const unsigned long track : tracks) {
        if (track > kMaxField)
            throw IInvalidParameter("Track " + std::to_string(track) + " can't be stored in a play order");
        appendField(bytes, static_cast<std::uint32_t>(track));
    }
    return bytes;
}

IString TitlesStore::discTitle(const std::string& discId) const
{
    return storedText(profile, applicationName(discId), kDiscTitleKey);
}

IString TitlesStore::trackTitle(const std::string& discId, unsigned long track) const
{
    return storedText(profile, applicationName(discId), std::to_string(track));
}

void TitlesStore::setDiscTitle(const std::string& discId, const IString& title)
{
    profile.addOrReplaceElementWithKey(kDiscTitleKey, title, applicationName(discId).c_str());
}

void TitlesStore::setTrackTitle(const std::string& discId, unsigned long track, const IString& title)
{
    profile.addOrReplaceElementWithKey(std::to_string(track).c_str(), title, applicationName(discId).c_str());
}

void TitlesStore::setTitles(const std::string& discId, const IString& discTitle,
                            const std::vector<IString>& trackTitles)
{
    std::vector<std::pair<std::string, IString>> elements;
    elements.reserve(trackTitles.size() + 1);
    elements.emplace_back(kDiscTitleKey, discTitle);
    for (std::size_t track = 1; track <= trackTitles.size(); ++track)
        elements.emplace_back(std::to_string(track), trackTitles[track - 1]);
    profile.addOrReplaceElementsWithKeys(elements, applicationName(discId).c_str());
}

std::vector<unsigned long> TitlesStore::program(const std::string& discId, const IMMDiscToc& toc) const
{
    const IString stored = storedText(profile, applicationName(discId), kProgramKey);
    std::vector<unsigned long> tracks;
    if (stored.size() >= kFieldBytes) {
        const std::size_t present = stored.size() / kFieldBytes - 1;
        const std::size_t count = std::min<std::size_t>(fieldAt(stored, 0), present);
        for (std::size_t entry = 1; entry <= count; ++entry) {
            const std::uint32_t track = fieldAt(stored, kFieldBytes * entry);
            if (toc.track(track))
                tracks.push_back(track);
        }
    }
    return tracks.empty() ? naturalOrder(toc) : tracks;
}

void TitlesStore::setProgram(const std::string& discId, const std::vector<unsigned long>& tracks)
{
    profile.addOrReplaceElementWithKey(kProgramKey, encodeProgram(tracks), applicationName(discId).c_str());
}
