#include "CueSheet.h"

#include "IException.h"
#include "VisibleText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <filesystem>
#include <optional>

namespace {

constexpr unsigned kMaxTrackNumber = 99;
// No sheet's line comes near this; a longer one means a file that is no sheet.
constexpr std::size_t kMaxLineBytes = 4000;
constexpr std::uint32_t kSectorsPerSecond = 75;
// The longest disc whose positions, lead-in included, the device's 32-bit times can hold.
constexpr std::uint64_t kMaxDiscSectors = UINT32_MAX / IMMTime::kUnitsPerFrame - IMMDiscToc::kPregapSectors;

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// Commands that name no file and change nothing we read: titles, names,
// codes, flags and comments.
constexpr std::array<std::string_view, 16> kTextCommands{
    "REM",  "TITLE", "PERFORMER", "SONGWRITER", "COMPOSER", "ARRANGER",  "MESSAGE",   "CATALOG",
    "ISRC", "FLAGS", "GENRE",     "DISC_ID",    "UPC_EAN",  "SIZE_INFO", "TOC_INFO1", "TOC_INFO2"};

std::string upperCase(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

bool isNumber(std::string_view text, std::size_t maxDigits)
{
    return !text.empty() && text.size() <= maxDigits &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

unsigned numberOf(std::string_view digits)
{
    unsigned value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

// A line as an error may show it: control characters made visible, and not too long.
std::string shown(std::string_view line)
{
    constexpr std::size_t kShownBytes = 60;
    const std::string text = visibleText(line.substr(0, kShownBytes));
    return line.size() > kShownBytes ? text + "..." : text;
}

// Whether the text is UTF-16, which a sheet's reader of ASCII and UTF-8 would
// take for lines of nothing: a UTF-16 byte order mark, or a first character
// that is ASCII written in two bytes, one of them zero.
bool isUtf16(std::string_view text)
{
    if (text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff"))
        return true;
    const auto isAscii = [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; };
    return text.size() >= 2 &&
           ((isAscii(text[0]) && text[1] == '\0') || (text[0] == '\0' && isAscii(text[1])));
}

// The lines of a sheet. One that holds a line feed has its lines ended by
// line feeds, and a carriage return before one is a blank; a sheet without
// any, as old Mac editors write them, has them ended by carriage returns.
std::vector<std::string_view> linesOf(std::string_view text)
{
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    const char end = text.find('\n') != std::string_view::npos ? '\n' : '\r';
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t stop = std::min(text.find(end, start), text.size());
        lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return lines;
}

// The first word of a line and the rest of it, blanks trimmed.
std::pair<std::string_view, std::string_view> splitCommand(std::string_view line)
{
    const std::size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return {};
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find_first_of(kBlanks), line.size());
    std::string_view rest = line.substr(end);
    const std::size_t restStart = rest.find_first_not_of(kBlanks);
    rest = restStart == std::string_view::npos ? std::string_view{} : rest.substr(restStart);
    return {line.substr(0, end), rest};
}

// The words of a command's arguments; a word that starts with a double quote
// runs to the next one, blanks included, and is taken without its quotes.
// Nothing when a quote is not closed.
std::optional<std::vector<std::string>> wordsOf(std::string_view arguments)
{
    std::vector<std::string> words;
    std::size_t at = arguments.find_first_not_of(kBlanks);
    while (at != std::string_view::npos) {
        std::size_t end = 0;
        if (arguments[at] == '"') {
            const std::size_t close = arguments.find('"', at + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            words.emplace_back(arguments.substr(at + 1, close - at - 1));
            end = close + 1;
        } else {
            end = std::min(arguments.find_first_of(kBlanks, at), arguments.size());
            words.emplace_back(arguments.substr(at, end - at));
        }
        at = end < arguments.size() ? arguments.find_first_not_of(kBlanks, end) : std::string_view::npos;
    }
    return words;
}

// Reads a position, mm:ss:ff, into `sectors`; what is wrong with it, or
// nullptr. Three digits of minutes at most keep every position far below
// what a disc can hold.
const char* positionFault(std::string_view word, std::uint32_t& sectors)
{
    const std::size_t first = word.find(':');
    const std::size_t second = first == std::string_view::npos ? first : word.find(':', first + 1);
    if (second == std::string_view::npos || !isNumber(word.substr(0, first), 3) ||
        !isNumber(word.substr(first + 1, second - first - 1), 2) || !isNumber(word.substr(second + 1), 2))
        return "a position is written mm:ss:ff";
    const std::uint32_t minutes = numberOf(word.substr(0, first));
    const std::uint32_t seconds = numberOf(word.substr(first + 1, second - first - 1));
    const std::uint32_t frames = numberOf(word.substr(second + 1));
    if (seconds >= 60)
        return "a position's seconds run from 00 to 59";
    if (frames >= kSectorsPerSecond)
        return "a position's frames run from 00 to 74";
    sectors = (minutes * 60 + seconds) * kSectorsPerSecond + frames;
    return nullptr;
}

} // namespace

std::string CueSheet::dataFileNameFor(const std::string& sheetPath)
{
    const std::filesystem::path path(sheetPath);
    return path.stem().string() + (path.extension() == ".CUE" ? ".BIN" : ".bin");
}

std::string CueSheet::dataFilePathFor(const std::string& sheetPath)
{
    const std::filesystem::path path(sheetPath);
    return ((path.has_parent_path() ? path.parent_path() : ".") / dataFileNameFor(sheetPath)).string();
}

CueSheet::CueSheet(std::string_view text, const std::string& sheetPath) : image("The disc image " + sheetPath)
{
    if (text.size() > kMaxBytes)
        throw IDeviceError(image + " is too large to be a CUE sheet: a sheet may hold at most " +
                           std::to_string(kMaxBytes) + " bytes");
    if (isUtf16(text))
        throw IDeviceError(image + " is written in UTF-16, a text the player does not read; a CUE sheet "
                                   "is read as ASCII or UTF-8");
    // 1. The lines, and how many data files they name.
    const std::vector<std::string_view> lines = linesOf(text);
    std::size_t files = 0;
    for (std::string_view line : lines) {
        if (line.size() > kMaxLineBytes)
            throw IDeviceError(image + " has a line longer than " + std::to_string(kMaxLineBytes) +
                               " characters");
        if (upperCase(splitCommand(line).first) == "FILE")
            ++files;
    }
    if (files == 0)
        throw IDeviceError(image + " names no data file");

    // 2. The commands, in order.
    const std::string dataName = dataFileNameFor(sheetPath);
    bool fileSeen = false;
    int lastIndex = -1;             // of the current track; -1 before its first
    std::uint32_t lastPosition = 0; // of the latest index in the sheet
    auto finishTrack = [&] {
        if (!sheetTracks.empty() && lastIndex < 1)
            throw IDeviceError(image + " gives track " + std::to_string(sheetTracks.back().number) +
                               " no INDEX 01, where the track would start");
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto [commandWord, arguments] = splitCommand(lines[i]);
        const std::string command = upperCase(commandWord);
        if (command.empty() ||
            std::find(kTextCommands.begin(), kTextCommands.end(), command) != kTextCommands.end())
            continue;
        auto refuse = [&](const std::string& reason) {
            throw IDeviceError(image + " cannot be read at line " + std::to_string(i + 1) + " (" +
                               shown(lines[i]) + "): " + reason);
        };
        const std::optional<std::vector<std::string>> parsed = wordsOf(arguments);
        if (!parsed)
            refuse("a quoted name is not closed");
        const std::vector<std::string>& words = *parsed;
        auto position = [&](const std::string& word) {
            std::uint32_t sectors = 0;
            if (const char* fault = positionFault(word, sectors))
                refuse(fault);
            return sectors;
        };
        auto currentTrack = [&]() -> Track& {
            if (sheetTracks.empty())
                refuse(command + " belongs to a track, and no TRACK comes before it");
            return sheetTracks.back();
        };

        if (command == "FILE") {
            if (fileSeen)
                throw IDeviceError(image + " keeps its audio in " + std::to_string(files) +
                                   " data files; only images with one data file can be read");
            fileSeen = true;
            if (words.size() != 2)
                refuse("FILE takes a file name and a file type");
            if (words[0] != dataName)
                throw IDeviceError(
                    image + " names the data file " + visibleText(words[0]) +
                    "; it can be read only when that file lies next to the sheet and is named like it (" +
                    dataName + ")");
            if (upperCase(words[1]) != "BINARY")
                throw IDeviceError(image + " keeps its audio in a file of the type " + visibleText(words[1]) +
                                   "; only BINARY data files (raw CD sectors) can be read");
        } else if (command == "CDTEXTFILE") {
            throw IDeviceError(image + " names the CD-TEXT file " +
                               (words.empty() ? "" : visibleText(words[0])) +
                               "; a sheet may name no file but its data file");
        } else if (command == "TRACK") {
            if (!fileSeen)
                refuse("a track comes before the FILE line that holds it");
            finishTrack();
            if (sheetTracks.size() == kMaxTrackNumber)
                throw IDeviceError(image + " has more than " + std::to_string(kMaxTrackNumber) + " tracks");
            const unsigned expected = static_cast<unsigned>(sheetTracks.size()) + 1;
            const std::string number = words.empty() ? std::string{} : words[0];
            if (!isNumber(number, 3) || numberOf(number) != expected)
                throw IDeviceError(image + " has the track " + visibleText(number) + " where track " +
                                   std::to_string(expected) +
                                   " belongs; its tracks must be numbered from 1 up, in order");
            if (words.size() != 2)
                refuse("TRACK takes a number and a track type");
            const std::string type = upperCase(words[1]);
            if (type != "AUDIO" && type != "MODE1/2352" && type != "MODE2/2352")
                throw IDeviceError(image + " has track " + std::to_string(expected) + " of the type " +
                                   visibleText(words[1]) +
                                   "; only AUDIO, MODE1/2352 and MODE2/2352 tracks can be read");
            sheetTracks.push_back({expected, type == "AUDIO", 0, 0, 0, 0});
            lastIndex = -1;
        } else if (command == "INDEX") {
            Track& track = currentTrack();
            if (words.size() != 2 || !isNumber(words[0], 2))
                refuse("INDEX takes a number and a position");
            const int index = static_cast<int>(numberOf(words[0]));
            if (track.postgap != 0)
                refuse("an index comes after the track's POSTGAP");
            if (lastIndex == -1 ? index > 1 : index != lastIndex + 1)
                refuse("the indexes of a track are counted from 00 or 01 up, in order");
            const std::uint32_t at = position(words[1]);
            if (index == 1 && sheetTracks.size() > 1 && at <= sheetTracks[sheetTracks.size() - 2].start)
                throw IDeviceError("The table of contents of the disc image " + sheetPath +
                                   " is damaged: track " + std::to_string(track.number) +
                                   " starts at sector " + std::to_string(at));
            if (at < lastPosition)
                refuse("an index lies before the index above it");
            if (lastIndex == -1)
                track.fileStart = at;
            if (index == 1)
                track.start = at;
            lastIndex = index;
            lastPosition = at;
        } else if (command == "PREGAP" || command == "POSTGAP") {
            Track& track = currentTrack();
            if (words.size() != 1)
                refuse(command + " takes a length");
            const bool pre = command == "PREGAP";
            if (pre ? lastIndex != -1 || track.pregap != 0 : lastIndex < 1 || track.postgap != 0)
                refuse(pre ? "a track's PREGAP comes once, before its indexes"
                           : "a track's POSTGAP comes once, after its INDEX 01");
            (pre ? track.pregap : track.postgap) = position(words[0]);
        } else {
            refuse("no command of a CUE sheet");
        }
    }
    // 3. The last track.
    finishTrack();
    if (sheetTracks.empty())
        throw IDeviceError(image + " names no tracks");
}

CueSheet::Layout CueSheet::layout(std::uint64_t dataSectors) const
{
    std::uint64_t total = dataSectors;
    for (const Track& track : sheetTracks) {
        if (track.start >= dataSectors)
            throw IDeviceError(image + " is damaged: its data ends before track " +
                               std::to_string(track.number) + " starts");
        total += std::uint64_t{track.pregap} + track.postgap;
    }
    if (total > kMaxDiscSectors)
        throw IDeviceError(image + " is too long for a disc: its data and gaps make " +
                           std::to_string(total) + " sectors, and a disc has at most " +
                           std::to_string(kMaxDiscSectors));

    // The gaps are silence slipped in between stretches of the data file: a
    // track's pregap just before its first index, its postgap just before the
    // next track's pregap (or at the end of the data).
    Layout layout;
    std::uint32_t disc = 0;
    std::uint64_t file = 0;
    auto addData = [&](std::uint64_t end) {
        if (end > file)
            layout.extents.push_back({disc, static_cast<std::uint32_t>(end - file), false, file});
        disc += static_cast<std::uint32_t>(end - file);
        file = end;
    };
    auto addSilence = [&](std::uint32_t sectors) {
        if (sectors != 0)
            layout.extents.push_back({disc, sectors, true, 0});
        disc += sectors;
    };
    for (std::size_t i = 0; i < sheetTracks.size(); ++i) {
        const Track& track = sheetTracks[i];
        addData(track.fileStart);
        if (i > 0)
            addSilence(sheetTracks[i - 1].postgap);
        addSilence(track.pregap);
        layout.toc.tracks.push_back({track.number, disc + (track.start - track.fileStart), 0, track.isAudio});
    }
    addData(dataSectors);
    addSilence(sheetTracks.back().postgap);
    layout.toc.leadOutLba = disc;
    for (std::size_t i = 0; i < layout.toc.tracks.size(); ++i)
        layout.toc.tracks[i].endLba =
            i + 1 < layout.toc.tracks.size() ? layout.toc.tracks[i + 1].startLba : layout.toc.leadOutLba;
    return layout;
}
