// A drive made of files: a disc image file, or a directory that acts as the
// drive's tray. Each look at the files (DriveContent) yields the image that is
// the disc and keys that change with the content, and the drive decides:
// - after an eject it stays empty until the content key differs from the one
//   seen at the eject; an image file's eject lasts until it or its data file
//   is written again, a tray's until anything in the directory changes;
// - an image is taken in only once it has settled: two looks far enough
//   apart found its disc key unchanged, so that an image still being copied
//   in is not taken piece by piece, each piece a disc of its own. The image
//   found at the drive's first look is taken at once, as the disc that was
//   in the drive when it was opened;
// - when the image or its disc key changes while a disc is in, the disc is
//   taken out at once, and the new image is taken in once it has settled, as
//   a real drive passes through "empty" when discs are swapped, so that a
//   caller polling presence sees both events;
// - the image is opened when first needed, and again for each new disc. An
//   image found changed once it has been opened goes back to settling, and its
//   error, if it had one, is not told: it may only be half written. An image
//   that cannot be opened keeps its error until its disc key changes, so that
//   asking every second reads nothing again; an error that is about the sheet
//   alone is kept until the sheet itself changes, whatever happens to the
//   data file. A tray tells that error on standard error when it first meets
//   it, as nothing else would: to the player, a tray whose image is refused is
//   empty. An image file does the same for every image but the one it was
//   opened on, whose error goes to the caller.
// Threads: every public operation takes `mutex` for its whole run, so the
// audio engine's reads and the presence poll never overlap.
#include "FileDrive.h"

#include "DiscDrive.h"
#include "DriveContent.h"
#include "IException.h"
#include "ImageDisc.h"
#include "VisibleText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>

namespace {

// How long an image must stay unchanged before it is taken in: two looks of
// the one-second presence poll, less what its timer may be off by.
constexpr std::int64_t kSettledAfterMs = 900;

std::int64_t monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class FileDrive final : public DiscDrive {
public:
    using Look = std::function<DriveContent(const std::string&)>;
    // Whether an image that cannot be opened is told on standard error.
    enum class Refusals { raised, told };

    FileDrive(std::string path, Look look, Refusals refusals, DriveClock clock)
        : path(std::move(path)), look(std::move(look)), refusals(refusals),
          clock(clock ? std::move(clock) : DriveClock(monotonicMs))
    {
        const DriveContent first = this->look(this->path);
        if (!first.imagePath.empty())
            loaded = Loaded{first, nullptr, std::nullopt, false};
    }

    // Opens the image found at the first look now rather than at first use,
    // raising its error; images found later have theirs told.
    void openFirstImage()
    {
        std::lock_guard lock(mutex);
        (void)disc(); // only for its exception
        refusals = Refusals::told;
    }

    std::string description() const override { return path; }

    bool isDiscPresent() override
    {
        std::lock_guard lock(mutex);
        return update(look(path));
    }

    IMMDiscToc readToc() override
    {
        std::lock_guard lock(mutex);
        return disc().toc();
    }

    void readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out) override
    {
        std::lock_guard lock(mutex);
        disc().readAudio(lba, count, out);
    }

    void eject() override
    {
        std::lock_guard lock(mutex);
        keyAtEject = look(path).contentKey;
        loaded.reset();
        settling.reset();
        doorLocked = false;
    }

    void setDoorLocked(bool locked) override
    {
        std::lock_guard lock(mutex);
        doorLocked = locked;
    }

    bool isDoorLocked() const override
    {
        std::lock_guard lock(mutex);
        return doorLocked;
    }

private:
    struct Loaded {
        DriveContent content;
        std::unique_ptr<ImageDisc> disc;    // opened when first needed
        std::optional<std::string> failure; // why it could not be opened
        bool sheetRefused = false;          // the failure is about the sheet alone
    };
    // An image not yet taken in, and since when it has been as it is.
    struct Settling {
        DriveContent content;
        std::int64_t sinceMs = 0;
    };

    static bool isSameDisc(const DriveContent& a, const DriveContent& b)
    {
        return a.imagePath == b.imagePath && a.discKey == b.discKey;
    }

    // Whether a disc is in the drive after a look that found `now`.
    bool update(const DriveContent& now)
    {
        if (keyAtEject) {
            if (*keyAtEject == now.contentKey)
                return false;
            keyAtEject.reset();
        }
        if (now.imagePath.empty()) {
            loaded.reset();
            settling.reset();
            return false;
        }
        if (loaded) {
            if (isSameDisc(loaded->content, now))
                return true;
            // Its data changed, but the sheet it was refused for did not.
            if (loaded->sheetRefused && loaded->content.imagePath == now.imagePath &&
                loaded->content.imageKey == now.imageKey) {
                loaded->content = now;
                return true;
            }
            loaded.reset();
            settling = Settling{now, clock()};
            return false;
        }
        const std::int64_t nowMs = clock();
        if (!settling || !isSameDisc(settling->content, now)) {
            settling = Settling{now, nowMs};
            return false;
        }
        if (nowMs - settling->sinceMs < kSettledAfterMs)
            return false;
        loaded = Loaded{now, nullptr, std::nullopt, false};
        settling.reset();
        return true;
    }

    ImageDisc& disc()
    {
        if (!loaded)
            throw IDeviceError("There is no disc in " + path);
        if (loaded->failure)
            raiseFailure();
        if (!loaded->disc) {
            const std::string image = loaded->content.imagePath;
            std::unique_ptr<ImageDisc> opened;
            std::optional<std::string> failure;
            bool aboutSheet = false;
            try {
                opened = std::make_unique<ImageDisc>(image);
            } catch (const SheetRefusedError& e) {
                failure = e.text();
                aboutSheet = true;
            } catch (const IDeviceError& e) {
                failure = e.text();
            }
            // What was opened must be what was taken in: a file still being
            // written is neither a disc nor a damaged one yet.
            const DriveContent again = look(path);
            if (!isSameDisc(again, loaded->content)) {
                loaded.reset();
                settling = Settling{again, clock()};
                throw IDeviceError("The disc image " + image +
                                   " changed while it was read; it is read again once it has settled");
            }
            if (failure) {
                loaded->failure = std::move(failure);
                loaded->sheetRefused = aboutSheet;
                if (refusals == Refusals::told)
                    tell(*loaded->failure);
                raiseFailure();
            }
            loaded->disc = std::move(opened);
        }
        return *loaded->disc;
    }

    [[noreturn]] void raiseFailure() const
    {
        if (refusals == Refusals::told)
            throw DiscRefusedError(*loaded->failure);
        throw IDeviceError(*loaded->failure);
    }

    // One line, whatever the file's name holds.
    static void tell(const std::string& text)
    {
        std::fprintf(stderr, "kestrune: %s\n", visibleText(text).c_str());
    }

    const std::string path;
    const Look look;
    Refusals refusals;
    const DriveClock clock;
    mutable std::mutex mutex;
    std::optional<Loaded> loaded;          // the disc in the drive, if any
    std::optional<Settling> settling;      // the image that may become the disc
    std::optional<std::string> keyAtEject; // set from an eject until the content changes
    bool doorLocked = false;
};

} // namespace

std::unique_ptr<DiscDrive> openImageFileDrive(const std::string& path, DriveClock clock)
{
    auto drive =
        std::make_unique<FileDrive>(path, imageFileContent, FileDrive::Refusals::raised, std::move(clock));
    if (!drive->isDiscPresent())
        throw IDeviceError("Cannot find the disc image " + path);
    drive->openFirstImage();
    return drive;
}

std::unique_ptr<DiscDrive> openTrayDirectoryDrive(const std::string& path, DriveClock clock)
{
    return std::make_unique<FileDrive>(path, TrayDirectoryLook(), FileDrive::Refusals::told,
                                       std::move(clock));
}
