#include "CdioDisc.h"

#include "IException.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// 27 sectors (63,504 bytes) stay under the 64 KiB that kernels and drives
// commonly take in one transfer.
constexpr std::uint32_t kSectorsPerRead = 27;
constexpr std::size_t kMaxKeptMessages = 8;
constexpr unsigned kMaxTrackNumber = 99;
// A real sheet holds a few kilobytes; this leaves room for long titles and
// comments while keeping a stray huge file from being read whole.
constexpr std::uintmax_t kMaxSheetBytes = 1024 * 1024;
// libcdio reads a sheet's lines through a buffer of 4096 bytes and takes the
// rest of a longer line for a line of its own. Lines are kept shorter than
// that, so that the check below sees the same lines as libcdio.
constexpr std::size_t kMaxLineBytes = 4000;

// libcdio reports through one handler for the whole process, which by default
// prints to stderr and aborts on a failed assertion. Ours prints nothing and
// keeps the warnings and errors of the calling thread, so that a failing step
// can put them in its exception text, and notes failed assertions, so that the
// step that ran into one is refused.
thread_local std::vector<std::string> recentMessages;
thread_local bool assertionFailed = false;

void keepMessage(cdio_log_level_t level, const char message[])
{
    if (level == CDIO_LOG_ASSERT)
        assertionFailed = true;
    if (level < CDIO_LOG_WARN || message == nullptr || recentMessages.size() >= kMaxKeptMessages)
        return;
    std::string text(message);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (!text.empty())
        recentMessages.push_back(std::move(text));
}

// Collects what libcdio says during one step.
class MessageCapture {
public:
    MessageCapture()
    {
        static std::once_flag installed;
        std::call_once(installed, [] { cdio_log_set_handler(keepMessage); });
        recentMessages.clear();
        assertionFailed = false;
    }
    ~MessageCapture()
    {
        recentMessages.clear();
        assertionFailed = false;
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // `text`, followed by libcdio's messages in parentheses when there were any.
    std::string explain(std::string text) const
    {
        if (recentMessages.empty())
            return text;
        text += " (libcdio: ";
        for (std::size_t i = 0; i < recentMessages.size(); ++i)
            text += (i ? "; " : "") + recentMessages[i];
        return text + ")";
    }

    // Whether libcdio found one of its own checks failing since the capture began.
    bool sawFailedAssertion() const { return assertionFailed; }
};

struct CdioCloser {
    void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What separates the words of a CUE sheet's line, for libcdio.
constexpr const char* kBlanks = " \t\r";

// The word a line of a CUE sheet starts with, in capitals, and the rest of the line.
std::pair<std::string, std::string> commandOf(const std::string& line)
{
    const std::size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string::npos)
        return {};
    const std::size_t end = line.find_first_of(kBlanks, start);
    std::string command = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::transform(command.begin(), command.end(), command.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::size_t rest =
        end == std::string::npos ? std::string::npos : line.find_first_not_of(kBlanks, end);
    if (rest == std::string::npos)
        return {command, {}};
    const std::size_t last = line.find_last_not_of(kBlanks);
    return {command, line.substr(rest, last + 1 - rest)};
}

// The file name at the start of a FILE line's arguments, quoted or not.
std::string fileNameOf(const std::string& arguments)
{
    if (!arguments.empty() && arguments.front() == '"') {
        const std::size_t close = arguments.find('"', 1);
        return close == std::string::npos ? std::string{} : arguments.substr(1, close - 1);
    }
    return arguments.substr(0, arguments.find_first_of(kBlanks));
}

// The number of a TRACK line ("01 AUDIO"), or 0 when it is not a number from 1 to 99.
unsigned trackNumberOf(const std::string& arguments)
{
    const std::string number = arguments.substr(0, arguments.find_first_of(kBlanks));
    if (number.empty() || number.size() > 3 ||
        !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    const unsigned value = static_cast<unsigned>(std::stoul(number));
    return value <= kMaxTrackNumber ? value : 0;
}

// libcdio 2.1 reads the data file named like the sheet, whatever its FILE
// line says (libcdio issue #30), a sheet with a FILE line but no track can
// crash it (libcdio pull request #98), and it writes past its table of tracks
// when their numbers do not run from 1 up or there are more than 99. The
// sheet is checked for all of these first, reading its lines and words as
// libcdio does, so that such an image gets a clear error instead of the wrong
// audio, a crash or a corrupted heap.
void checkCueSheet(const std::string& cuePath)
{
    const std::string image = "The disc image " + cuePath;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(cuePath, error);
    if (!error && size > kMaxSheetBytes)
        throw IDeviceError(image + " is too large to be a CUE sheet: it holds " + std::to_string(size) +
                           " bytes, and a sheet may hold at most " + std::to_string(kMaxSheetBytes));
    std::ifstream sheet(cuePath, std::ios::binary);
    if (!sheet)
        return; // libcdio reports an unreadable sheet itself
    // One byte more than was measured, to notice a file that grew since.
    std::string text(static_cast<std::size_t>(error ? kMaxSheetBytes : size) + 1, '\0');
    sheet.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(sheet.gcount()));
    if (text.size() > kMaxSheetBytes)
        throw IDeviceError(image + " is too large to be a CUE sheet: a sheet may hold at most " +
                           std::to_string(kMaxSheetBytes) + " bytes");
    if (text.size() > size)
        throw IDeviceError(image + " changed while it was read");

    std::vector<std::string> files;
    unsigned tracks = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end - start > kMaxLineBytes)
            throw IDeviceError(image + " has a line longer than " + std::to_string(kMaxLineBytes) +
                               " characters");
        std::string line = text.substr(start, end - start);
        line.resize(std::min(line.size(), line.find('\0'))); // libcdio reads no further
        const auto [command, arguments] = commandOf(line);
        start = end + 1;
        if (command == "FILE") {
            files.push_back(fileNameOf(arguments));
        } else if (command == "TRACK") {
            if (tracks == kMaxTrackNumber)
                throw IDeviceError(image + " has more than " + std::to_string(kMaxTrackNumber) + " tracks");
            ++tracks;
            if (trackNumberOf(arguments) != tracks)
                throw IDeviceError(image + " has the track " +
                                   arguments.substr(0, arguments.find_first_of(kBlanks)) + " where track " +
                                   std::to_string(tracks) +
                                   " belongs; its tracks must be numbered from 1 up, in order");
        }
    }
    if (files.empty())
        throw IDeviceError(image + " names no data file");
    if (files.size() > 1)
        throw IDeviceError(image + " keeps its audio in " + std::to_string(files.size()) +
                           " data files; only images with one data file can be read");
    const std::filesystem::path sheetPath(cuePath);
    const std::filesystem::path folder = sheetPath.has_parent_path() ? sheetPath.parent_path() : ".";
    const std::filesystem::path data = folder / files.front(); // an absolute name replaces the folder
    if (files.front().empty() || !std::filesystem::is_regular_file(data, error))
        throw IDeviceError(image + " names the file " + files.front() + ", which cannot be found");
    // libcdio takes "x.BIN" for "x.CUE" and "x.bin" for "x.cue".
    const std::string dataName =
        sheetPath.stem().string() + (sheetPath.extension() == ".CUE" ? ".BIN" : ".bin");
    if (!std::filesystem::equivalent(data.parent_path(), folder, error) || data.filename() != dataName)
        throw IDeviceError(
            image + " names the data file " + files.front() +
            "; it can be read only when that file lies next to the sheet and is named like it (" + dataName +
            ")");
    if (tracks == 0)
        throw IDeviceError(image + " names no tracks");
}

} // namespace

struct CdioDisc::Handle {
    std::unique_ptr<CdIo_t, CdioCloser> cdio;
};

CdioDisc::CdioDisc(const std::string& path, Source source)
{
    const std::string what = source == Source::deviceNode ? "the disc in " + path : "the disc image " + path;
    // libcdio trusts the sizes and lengths inside other kinds of image and
    // crashes on damaged ones; only CUE sheets are checked well enough first.
    if (source == Source::otherImage)
        throw IDeviceError("Cannot open " + what + ": only CUE sheets (.cue) can be played");
    if (source == Source::cueSheet)
        checkCueSheet(path);

    MessageCapture messages;
    CdIo_t* opened =
        source == Source::deviceNode ? cdio_open(path.c_str(), DRIVER_DEVICE) : cdio_open_cue(path.c_str());
    if (opened != nullptr)
        handle = std::make_unique<Handle>(Handle{std::unique_ptr<CdIo_t, CdioCloser>(opened)});
    const std::string inconsistent = "Cannot open " + what + ": libcdio found it inconsistent";
    if (messages.sawFailedAssertion())
        throw IDeviceError(messages.explain(inconsistent));
    if (opened == nullptr)
        throw IDeviceError(messages.explain("Cannot open " + what));
    CdIo_t* cdio = handle->cdio.get();

    // The table of contents, checked before anything relies on it.
    const std::string damaged = "The table of contents of " + what + " is damaged: ";
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        throw IDeviceError(messages.explain("Cannot read the table of contents of " + what));
    if (count == 0)
        throw IDeviceError("There are no tracks on " + what);
    if (first == 0 || first + count - 1u > kMaxTrackNumber)
        throw IDeviceError(damaged + "its tracks are numbered " + std::to_string(first) + " to " +
                           std::to_string(first + count - 1u));
    std::vector<lba_t> starts;
    for (unsigned number = first; number < first + count; ++number) {
        const auto track = static_cast<track_t>(number);
        const lba_t start = cdio_get_track_lba(cdio, track);
        const track_format_t format = cdio_get_track_format(cdio, track);
        if (start == CDIO_INVALID_LBA || format == TRACK_FORMAT_ERROR)
            throw IDeviceError(messages.explain("Cannot read where track " + std::to_string(number) + " of " +
                                                what + " lies"));
        if (start < CDIO_PREGAP_SECTORS || (!starts.empty() && start <= starts.back()))
            throw IDeviceError(damaged + "track " + std::to_string(number) + " starts at sector " +
                               std::to_string(start - CDIO_PREGAP_SECTORS));
        starts.push_back(start);
        discToc.tracks.push_back({number, static_cast<std::uint32_t>(start - CDIO_PREGAP_SECTORS), 0,
                                  format == TRACK_FORMAT_AUDIO});
    }
    const lba_t leadOut = cdio_get_track_lba(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (leadOut == CDIO_INVALID_LBA)
        throw IDeviceError(messages.explain("Cannot read where " + what + " ends"));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (leadOut > starts[i])
            continue;
        // An image whose data file was cut short ends inside its own table of contents.
        if (source != Source::deviceNode)
            throw IDeviceError("The disc image " + path + " is damaged: its data ends before track " +
                               std::to_string(discToc.tracks[i].number) + " starts");
        throw IDeviceError(damaged + "the disc ends before track " +
                           std::to_string(discToc.tracks[i].number) + " starts");
    }
    if (messages.sawFailedAssertion())
        throw IDeviceError(messages.explain(inconsistent));
    discToc.leadOutLba = static_cast<std::uint32_t>(leadOut - CDIO_PREGAP_SECTORS);
    for (std::size_t i = 0; i < discToc.tracks.size(); ++i)
        discToc.tracks[i].endLba =
            i + 1 < discToc.tracks.size() ? discToc.tracks[i + 1].startLba : discToc.leadOutLba;
}

CdioDisc::~CdioDisc() = default;

CdioDisc::Source CdioDisc::sourceOfImage(const std::string& path)
{
    return lowerCase(std::filesystem::path(path).extension().string()) == ".cue" ? Source::cueSheet
                                                                                 : Source::otherImage;
}

std::string CdioDisc::defaultDevicePath()
{
    MessageCapture messages;
    char* device = cdio_get_default_device(nullptr);
    if (device == nullptr)
        return {};
    std::string path(device);
    cdio_free(device);
    return path;
}

void CdioDisc::readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out) const
{
    // Failed reads are expected on damaged discs and are answered with
    // silence; the capture keeps libcdio from printing about them.
    MessageCapture messages;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t chunk = std::min(kSectorsPerRead, count - done);
        std::byte* chunkOut = out + std::size_t{done} * IMMDiscToc::kBytesPerSector;
        if (!readSectors(lba + done, chunk, chunkOut) && chunk > 1) {
            for (std::uint32_t i = 0; i < chunk; ++i) {
                // A sector that fails on its own stays silent.
                (void)readSectors(lba + done + i, 1, chunkOut + std::size_t{i} * IMMDiscToc::kBytesPerSector);
            }
        }
        done += chunk;
    }
}

bool CdioDisc::readSectors(std::uint32_t lba, std::uint32_t count, std::byte* out) const
{
    // Cleared first: an image read that runs past the end of its data file
    // reports success and leaves the rest of the buffer as it was.
    const std::size_t bytes = std::size_t{count} * IMMDiscToc::kBytesPerSector;
    std::memset(out, 0, bytes);
    if (lba > static_cast<std::uint32_t>(INT32_MAX) - count)
        return false;
    const driver_return_code_t result =
        cdio_read_audio_sectors(handle->cdio.get(), out, static_cast<lsn_t>(lba), count);
    if (result == DRIVER_OP_SUCCESS)
        return true;
    std::memset(out, 0, bytes);
    return false;
}
