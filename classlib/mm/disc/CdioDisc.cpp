#include "CdioDisc.h"

#include "IException.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// 27 sectors (63,504 bytes) stay under the 64 KiB that kernels and drives
// commonly take in one transfer.
constexpr std::uint32_t kSectorsPerRead = 27;
constexpr std::size_t kMaxKeptMessages = 8;
constexpr unsigned kMaxTrackNumber = 99;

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

} // namespace

struct CdioDisc::Handle {
    std::unique_ptr<CdIo_t, CdioCloser> cdio;
};

CdioDisc::CdioDisc(const std::string& path)
{
    const std::string what = "the disc in " + path;
    MessageCapture messages;
    CdIo_t* opened = cdio_open(path.c_str(), DRIVER_DEVICE);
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
        if (leadOut <= starts[i])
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
