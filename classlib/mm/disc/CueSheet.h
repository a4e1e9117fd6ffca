#pragma once

#include "IMMDiscToc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text of a CUE sheet, read from bytes already in memory: one BINARY data
// file, named like the sheet and lying next to it, and its tracks. It opens
// nothing, so the bytes it checked are the bytes the disc is built from.
//
// The grammar: a line per command (lines end at line feeds, or at carriage
// returns in a sheet without any line feed), words separated by blanks, tabs
// and carriage returns, commands in any case, a UTF-8 byte order mark allowed
// at the start. FILE "name" BINARY; TRACK nn AUDIO, MODE1/2352 or MODE2/2352
// (data tracks), numbered 1, 2, 3, ... up to 99; INDEX nn mm:ss:ff with the
// indexes of a track counted from 00 or 01 up and the track starting at its
// INDEX 01; PREGAP and POSTGAP mm:ss:ff, silence that is not in the data file;
// REM and the CD-TEXT commands, which are ignored. Anything else, any command
// that names another file (CDTEXTFILE, a second FILE), and a text in UTF-16
// is refused. What an error quotes of the sheet has its control characters
// made visible.
class CueSheet {
public:
    struct Track {
        unsigned number = 0;
        bool isAudio = true;
        std::uint32_t pregap = 0;    // sectors of silence before the track's first index
        std::uint32_t fileStart = 0; // data file sector of the first index (00 or 01)
        std::uint32_t start = 0;     // data file sector of INDEX 01
        std::uint32_t postgap = 0;   // sectors of silence after the track's data
    };

    // A stretch of the disc: sectors of the data file, or silence.
    struct Extent {
        std::uint32_t discLba = 0;
        std::uint32_t sectors = 0;
        bool isSilence = false;
        std::uint64_t fileSector = 0; // of the first sector; unused for silence
    };

    // The disc that a sheet and a data file of a given length make.
    struct Layout {
        IMMDiscToc toc;
        std::vector<Extent> extents; // in disc order, from sector 0 to the lead-out
    };

    // A sheet may hold no more than this.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    // IDeviceError naming `sheetPath` and what is wrong with `text`.
    CueSheet(std::string_view text, const std::string& sheetPath);

    // The only data file a sheet at `sheetPath` may name: "x.bin" for "x.cue",
    // "x.BIN" for "x.CUE".
    static std::string dataFileNameFor(const std::string& sheetPath);
    // That file, beside the sheet.
    static std::string dataFilePathFor(const std::string& sheetPath);

    const std::vector<Track>& tracks() const { return sheetTracks; }

    // The disc with a data file of `dataSectors` whole sectors; IDeviceError
    // when the data ends before a track starts or the disc would be too long.
    Layout layout(std::uint64_t dataSectors) const;

private:
    std::string image; // "The disc image <path>", the start of every error
    std::vector<Track> sheetTracks;
};
