// A drive made of files: a disc image file, or a directory that acts as the
// drive's tray. Each look at the files (DriveContent) yields the image that is
// the disc and keys that change with the content, and the drive decides:
// - after an eject it stays empty until the content key differs from the one
//   seen at the eject; an image file's eject lasts until the file is written
//   again, a tray's until anything in the directory changes;
// - when the image or its disc key changes while a disc is in, one look
//   answers "no disc" and the next one finds the new disc, as a real drive
//   passes through "empty" when discs are swapped, so that a caller polling
//   presence sees both events;
// - the image is opened when first needed, and again for each
//   new disc; an image that cannot be opened keeps its error until its disc
//   key changes, so that asking every second reads nothing again. A tray
//   tells that error on standard error when it first meets it, as nothing
//   else would: to the player, a tray whose image is refused is empty.
// Threads: every public operation takes `mutex` for its whole run, so the
// audio engine's reads and the presence poll never overlap.
#include "FileDrive.h"

#include "DiscDrive.h"
#include "DriveContent.h"
#include "IException.h"
#include "ImageDisc.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>

namespace {

class FileDrive final : public DiscDrive {
public:
    using Look = std::function<DriveContent(const std::string&)>;
    // Whether an image that cannot be opened is told on standard error.
    enum class Refusals { raised, told };

    FileDrive(std::string path, Look look, Refusals refusals)
        : path(std::move(path)), look(std::move(look)), refusals(refusals)
    {
        (void)update(this->look(this->path)); // the first look only sets the state; nothing was there before
    }

    // Opens the image now rather than at first use.
    void openImage()
    {
        std::lock_guard lock(mutex);
        (void)disc(); // only for its exception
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
    };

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
            return false;
        }
        if (loaded &&
            (loaded->content.imagePath != now.imagePath || loaded->content.discKey != now.discKey)) {
            loaded.reset();
            return false;
        }
        if (!loaded)
            loaded = Loaded{now, nullptr, std::nullopt};
        return true;
    }

    ImageDisc& disc()
    {
        if (!loaded)
            throw IDeviceError("There is no disc in " + path);
        if (loaded->failure)
            raiseFailure();
        if (!loaded->disc) {
            const std::string& image = loaded->content.imagePath;
            try {
                loaded->disc = std::make_unique<ImageDisc>(image);
            } catch (const IDeviceError& e) {
                loaded->failure = e.text();
                if (refusals == Refusals::told)
                    tell(*loaded->failure);
                raiseFailure();
            }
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
    static void tell(std::string text)
    {
        std::replace_if(
            text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
        std::fprintf(stderr, "kestrune: %s\n", text.c_str());
    }

    const std::string path;
    const Look look;
    const Refusals refusals;
    mutable std::mutex mutex;
    std::optional<Loaded> loaded;          // the disc in the drive, if any
    std::optional<std::string> keyAtEject; // set from an eject until the content changes
    bool doorLocked = false;
};

} // namespace

std::unique_ptr<DiscDrive> openImageFileDrive(const std::string& path)
{
    auto drive = std::make_unique<FileDrive>(path, imageFileContent, FileDrive::Refusals::raised);
    if (!drive->isDiscPresent())
        throw IDeviceError("Cannot find the disc image " + path);
    drive->openImage();
    return drive;
}

std::unique_ptr<DiscDrive> openTrayDirectoryDrive(const std::string& path)
{
    return std::make_unique<FileDrive>(path, TrayDirectoryLook(), FileDrive::Refusals::told);
}
