// kestrune-bench-profiles: what large profile files cost. Not a test: run it
// by hand (see README.md).
//
// 1. Start-up: the real main window is built in child processes (copies of
//    this program) on the demo disc, in a directory that holds no profile, a
//    titles profile of 20,000 discs, or a settings profile of 600 KB; the
//    time from just before the child is started to its shown window, and in
//    the child the time of a settings save as Close makes it.
// 2. Titles writes on the 20,000-disc file: an Apply of a 20-track disc's
//    titles (one write of all of them), and an Apply with a new play order as
//    well (the titles, the order, and the order read back).
// 3. 100 single title writes on a file of 1,000 discs.
#include "BenchSupport.h"
#include "IApplication.h"
#include "IException.h"
#include "IMMDiscToc.h"
#include "IProfile.h"
#include "PlayerIds.h"
#include "PlayerResources.h"
#include "PlayerWindow.h"
#include "ProfileText.h"
#include "TitlesStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kStartupRuns = 7;
constexpr int kWriteRuns = 11;
constexpr int kManyDiscs = 20000;
constexpr int kSomeDiscs = 1000;
constexpr int kTracksPerDisc = 20;
constexpr int kSingleWrites = 100;
constexpr std::size_t kLargeSettingsBytes = 600 * 1024;

constexpr double kStartupExtraTargetMs = 200;
constexpr double kApplyTargetMs = 100;


double msSince(std::int64_t startNs)
{
    return static_cast<double>(monotonicNs() - startNs) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string discId(int disc)
{
    char id[9];
    std::snprintf(id, sizeof id, "%08x", 0x10000000u + static_cast<unsigned>(disc) * 7919u);
    return id;
}

IString trackTitle(int disc, int track, int round)
{
    const IString title = "Track " + std::to_string(track) + " of disc " + std::to_string(disc);
    return round == 0 ? title : title + ", take " + std::to_string(round);
}

std::vector<IString> trackTitles(int disc, int round)
{
    std::vector<IString> titles;
    for (int track = 1; track <= kTracksPerDisc; ++track)
        titles.push_back(trackTitle(disc, track, round));
    return titles;
}

std::vector<unsigned long> playOrder(int shift)
{
    std::vector<unsigned long> order;
    for (int entry = 0; entry < kTracksPerDisc; ++entry)
        order.push_back(static_cast<unsigned long>((entry + shift) % kTracksPerDisc + 1));
    return order;
}

// A titles profile of `discs` discs of 20 tracks, each with a disc title,
// every track title and a play order, in the profile's own text.
void writeTitlesFile(const std::string& path, int discs)
{
    ProfileContents contents;
    for (int disc = 0; disc < discs; ++disc) {
        ProfileApplication application{TitlesStore::applicationName(discId(disc)), {}};
        application.entries.emplace_back("IMMAudioCDDiscTitle", "The disc number " + std::to_string(disc));
        const std::vector<IString> titles = trackTitles(disc, 0);
        for (int track = 1; track <= kTracksPerDisc; ++track)
            application.entries.emplace_back(std::to_string(track),
                                             titles[static_cast<std::size_t>(track - 1)]);
        application.entries.emplace_back("IMMAudioCDDiscProgram",
                                         TitlesStore::encodeProgram(playOrder(disc)));
        contents.push_back(std::move(application));
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << profileText(contents);
}

// A settings profile of about 600 KB: the player's six keys among many others.
void writeLargeSettingsFile(const std::string& path)
{
    std::filesystem::remove(path);
    IProfile profile(path.c_str());
    std::vector<std::pair<std::string, IString>> elements;
    const auto integer = [](std::uint32_t value) {
        IString bytes;
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((value >> shift) & 0xff);
        return bytes;
    };
    elements.emplace_back("isAutoPlayEnabled", integer(0));
    elements.emplace_back("isContinousPlayEnabled", integer(1));
    elements.emplace_back("volume", integer(60));
    elements.emplace_back("startTimeInTrack", integer(5000));
    elements.emplace_back("endTimeInTrack", integer(10000));
    elements.emplace_back("FrameRect", integer(120) + integer(90) + integer(820) + integer(550));
    std::size_t size = 0;
    for (int i = 0; size < kLargeSettingsBytes; ++i) {
        elements.emplace_back("someOtherSetting" + std::to_string(i),
                              "kept by another version, " + std::to_string(i));
        size += elements.back().first.size() + elements.back().second.size() + 2;
    }
    profile.addOrReplaceElementsWithKeys(elements, "Kestrune");
}

// Child: builds the window as the program does in the directory given, waits
// until it is shown and prints "shown <monotonic ns>", then saves the settings
// as Close does and prints "save <ms>".
int runChild(const char* directory)
{
    if (chdir(directory) != 0) {
        std::fprintf(stderr, "kestrune-bench-profiles: can't work in %s\n", directory);
        return 1;
    }
    try {
        installPlayerResources(IApplication::current().userResourceLibrary());
        PlayerWindow window(mainWindowId);
        reportWindowShown();
        const std::int64_t saveStart = monotonicNs();
        window.saveSettings();
        std::printf("save %.3f\n", msSince(saveStart));
        std::fflush(stdout);
    } catch (const IException& error) {
        std::fprintf(stderr, "kestrune-bench-profiles: %s\n", error.text().c_str());
        return 1;
    }
    return 0;
}

struct ChildFigures {
    double startupMs = -1;
    double saveMs = -1;
};

ChildFigures spawnChild(const std::string& directory)
{
    ChildFigures figures;
    const ChildRun run = runSelfAsChild({directory});
    const std::string& output = run.output;
    const std::string shown = valueAfter(output, "shown");
    const std::string save = valueAfter(output, "save");
    if (!run.succeeded || shown.empty() || save.empty())
        return figures;
    figures.startupMs = static_cast<double>(std::stoll(shown) - run.startedNs) / 1e6;
    figures.saveMs = std::stod(save);
    return figures;
}

// The start-up and save of the player in a copy of `seed`, a directory
// holding the profiles to start with.
bool startOnce(const std::filesystem::path& seed, std::vector<double>& startups, std::vector<double>& saves)
{
    QTemporaryDir work;
    for (const auto& entry : std::filesystem::directory_iterator(seed))
        std::filesystem::copy_file(entry.path(), std::filesystem::path(work.path().toStdString()) /
                                                     entry.path().filename());
    const ChildFigures figures = spawnChild(work.path().toStdString());
    if (figures.startupMs < 0) {
        std::fprintf(stderr, "kestrune-bench-profiles: the player did not come up in a copy of %s\n",
                     seed.c_str());
        return false;
    }
    startups.push_back(figures.startupMs);
    saves.push_back(figures.saveMs);
    return true;
}

double medianMs(int runs, const std::function<void(int)>& operation)
{
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        const std::int64_t start = monotonicNs();
        operation(run);
        times.push_back(msSince(start));
    }
    return median(times);
}

int runBenchmark()
{
    QTemporaryDir tray;
    QTemporaryDir files;
    try {
        prepareChildEnvironment(tray.path().toStdString());
        const std::filesystem::path root = files.path().toStdString();
        for (const char* seed : {"empty", "titles", "settings"})
            std::filesystem::create_directory(root / seed);
        writeTitlesFile(root / "titles" / "VORML._QZ", kManyDiscs);
        writeLargeSettingsFile(root / "settings" / "VORML.INI");
        writeTitlesFile(root / "some-titles", kSomeDiscs);

        std::printf("Kestrune profile benchmark\ndrive: %s\n\n", std::getenv("CDAUDIO_DRIVE"));
        std::printf("titles profile of %d discs: %.1f MB\n", kManyDiscs,
                    static_cast<double>(std::filesystem::file_size(root / "titles" / "VORML._QZ")) / 1e6);
        std::printf("settings profile: %.0f KB\n\n",
                    static_cast<double>(std::filesystem::file_size(root / "settings" / "VORML.INI")) / 1024);

        // 1.
        std::printf("1. the player's start-up and settings save, median of %d runs:\n", kStartupRuns);
        // In turn, so that a machine busy with something else weighs on each alike.
        const char* labels[] = {"no profiles", "titles profile of 20,000 discs",
                                "settings profile of 600 KB"};
        const std::filesystem::path seeds[] = {root / "empty", root / "titles", root / "settings"};
        std::vector<double> startups[3];
        std::vector<double> saves[3];
        for (int run = 0; run < kStartupRuns; ++run) {
            for (int seed = 0; seed < 3; ++seed) {
                if (!startOnce(seeds[seed], startups[seed], saves[seed]))
                    return 1;
            }
        }
        ChildFigures figures[3];
        for (int seed = 0; seed < 3; ++seed) {
            figures[seed] = {median(startups[seed]), median(saves[seed])};
            std::printf("  %-34s start-up %7.1f ms, settings save %6.1f ms\n", labels[seed],
                        figures[seed].startupMs, figures[seed].saveMs);
        }
        const ChildFigures& empty = figures[0];
        const ChildFigures& titles = figures[1];
        const double extra = titles.startupMs - empty.startupMs;
        const bool startupMet = extra <= kStartupExtraTargetMs;
        std::printf(
            "  the 20,000-disc titles profile adds %.1f ms to the start-up; target <= %.0f ms: %s\n\n", extra,
            kStartupExtraTargetMs, verdict(startupMet));

        // 2. The profile object is the player's: open since the start.
        std::printf("2. writes on the titles profile of 20,000 discs, median of %d:\n", kWriteRuns);
        const std::string titlesPath = (root / "titles" / "VORML._QZ").string();
        IProfile titlesProfile(titlesPath.c_str());
        TitlesStore store(titlesProfile);
        const std::string disc = discId(kManyDiscs / 2);
        const double applyMs = medianMs(kWriteRuns, [&](int run) {
            store.setTitles(disc, "The disc, take " + std::to_string(run), trackTitles(kManyDiscs / 2, run));
        });
        const bool applyMet = applyMs <= kApplyTargetMs;
        std::printf("  Apply of a 20-track disc's titles: %.1f ms; target <= %.0f ms: %s\n", applyMs,
                    kApplyTargetMs, verdict(applyMet));
        IMMDiscToc toc;
        for (unsigned track = 1; track <= kTracksPerDisc; ++track)
            toc.tracks.push_back({track, (track - 1) * 4500, track * 4500, true});
        toc.leadOutLba = kTracksPerDisc * 4500;
        const double applyWithOrderMs = medianMs(kWriteRuns, [&](int run) {
            store.setTitles(disc, "The disc, take " + std::to_string(run), trackTitles(kManyDiscs / 2, run));
            store.setProgram(disc, playOrder(run));
            (void)store.program(disc, toc);
        });
        std::printf("  Apply of the titles and a new play order: %.1f ms\n", applyWithOrderMs);
        const double readMs = medianMs(kWriteRuns, [&](int) {
            (void)store.discTitle(disc);
            for (unsigned long track = 1; track <= kTracksPerDisc; ++track)
                (void)store.trackTitle(disc, track);
        });
        std::printf("  reading a disc's 21 titles, the file unchanged: %.3f ms\n\n", readMs);

        // 3.
        const std::string somePath = (root / "some-titles").string();
        IProfile someProfile(somePath.c_str());
        TitlesStore someStore(someProfile);
        const std::int64_t start = monotonicNs();
        for (int write = 0; write < kSingleWrites; ++write)
            someStore.setTrackTitle(discId(write * 7 % kSomeDiscs), 1 + write % kTracksPerDisc,
                                    trackTitle(write, 1, 1));
        std::printf("3. %d single title writes on a titles profile of %d discs: %.0f ms\n", kSingleWrites,
                    kSomeDiscs, msSince(start));
        return startupMet && applyMet ? 0 : 1;
    } catch (const IException& error) {
        std::fprintf(stderr, "kestrune-bench-profiles: %s\n", error.text().c_str());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        IApplication::Session session(argc, argv);
        return runChild(argv[2]);
    }
    return runBenchmark();
}
