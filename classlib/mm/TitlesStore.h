#pragma once

#include "IMMDiscToc.h"
#include "IString.h"

#include <string>
#include <vector>

class IProfile;

// Per-disc titles and play orders in the titles profile: one application per
// disc, named "IMMAudioCD" followed by the disc identifier; the disc title under
// "IMMAudioCDDiscTitle", track titles under their decimal track numbers, the
// play order under "IMMAudioCDDiscProgram" as a 32-bit count followed by 32-bit
// track numbers, least significant byte first. Every operation raises
// IInvalidParameter for an empty disc identifier, and passes the profile's
// errors on.
class TitlesStore {
public:
    explicit TitlesStore(IProfile& profile);

    static std::string applicationName(const std::string& discId);
    static IString encodeProgram(const std::vector<unsigned long>& tracks);

    // The empty text when nothing is stored.
    IString discTitle(const std::string& discId) const;
    IString trackTitle(const std::string& discId, unsigned long track) const;
    void setDiscTitle(const std::string& discId, const IString& title);
    void setTrackTitle(const std::string& discId, unsigned long track, const IString& title);
    // The disc title and the titles of tracks 1, 2, ... in one write of the file.
    void setTitles(const std::string& discId, const IString& discTitle,
                   const std::vector<IString>& trackTitles);

    // The stored play order, read soundly against the disc's table of contents:
    // only complete entries within the stored count that name a track of the
    // disc are kept, in their order; the natural order (the disc's tracks in
    // disc order) when none is stored or nothing usable is left.
    std::vector<unsigned long> program(const std::string& discId, const IMMDiscToc& toc) const;
    void setProgram(const std::string& discId, const std::vector<unsigned long>& tracks);

private:
    IProfile& profile;
};
