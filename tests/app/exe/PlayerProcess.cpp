/*
 * Starts the player executable as a child process for end-to-end tests and wraps its lifetime, its
 * signals and its standard error. The constructor puts the drive into the environment, creates the
 * working directory, discards standard output, sends standard error to a file in that directory,
 * and blocks until the process has started. Standard error is read back from that file on each
 * call, so a caller can record standardErrorSize() and later use standardErrorFrom() at that
 * offset to see only what came since. makeTray and discIdOf build, from track lengths in seconds,
 * a cue/bin disc and the identifier freedbDiscId gives it.
 */
#include "PlayerProcess.h"

#include "CueBinWriter.h"
#include "DesktopSession.h"
#include "IMMDiscToc.h"
#include "TestDisc.h"

#include <QDir>
#include <QFile>

#include <signal.h>

#include <csignal>

// Delegates to the environment constructor, so both ways of starting set up the process the same
// way.
PlayerProcess::PlayerProcess(const DesktopSession& desktop, const QString& drive, const QString& directory)
    : PlayerProcess(desktop.environment(), drive, directory)
{
}

PlayerProcess::PlayerProcess(QProcessEnvironment environment, const QString& drive, const QString& directory)
    : errorFile(directory + "/kestrune.stderr")
{
    // The directory must exist before it becomes the working directory and before the standard
    // error file can be created in it.
    QDir().mkpath(directory);
    // The environment was taken by value, so inserting here leaves the caller's copy unchanged.
    environment.insert("CDAUDIO_DRIVE", drive);
    process.setProcessEnvironment(environment);
    // As a user starts it from a terminal in the foreground, whatever the
    // test runner inherited (a shell running it in the background ignores SIGINT).
    process.setChildProcessModifier([] {
        // Qt runs this in the child after fork and before exec, so the defaults set here are the
        // dispositions the executable starts with; signals the parent ignores would otherwise stay
        // ignored across exec.
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            std::signal(number, SIG_DFL);
    });
    process.setWorkingDirectory(directory);
    process.setStandardOutputFile(QProcess::nullDevice());
    // Qt opens this in its default truncate mode, so offsets into the file count from this start
    // only.
    process.setStandardErrorFile(errorFile);
    process.start(QStringLiteral(KESTRUNE_EXECUTABLE), {});
    // Blocks until launch, so a caller can send signals as soon as the constructor returns.
    process.waitForStarted();
}

PlayerProcess::~PlayerProcess()
{
    endProcess(process);
}

void PlayerProcess::sendSignal(int number)
{
    // processId() is 0 for a process that is not running, and kill(0, …) would signal the whole
    // process group of the tests.
    if (process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(process.processId()), number);
}

bool PlayerProcess::waitForExit(int timeoutMs)
{
    // A process that has already ended counts as exited at once; Qt's waitForFinished returns
    // false for a process that is not running.
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
}

std::string PlayerProcess::standardError() const
{
    QFile file(errorFile);
    // A file that cannot be opened reads as empty output.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

std::string PlayerProcess::standardErrorFrom(std::size_t offset) const
{
    const std::string all = standardError();
    // For example, offset 10 into 25 bytes gives the last 15 bytes. An offset at or past the end
    // gives an empty string, so substr never gets a position beyond the size.
    return offset < all.size() ? all.substr(offset) : std::string();
}

namespace {

TestDisc discOf(const std::vector<std::uint32_t>& tracksSeconds)
{
    // Each length in seconds becomes a sector count; for example, 8 s gives 8 × kSectorsPerSecond
    // sectors.
    std::vector<std::uint32_t> sectors;
    for (std::uint32_t seconds : tracksSeconds)
        sectors.push_back(seconds * TestDisc::kSectorsPerSecond);
    return TestDisc(sectors);
}

} // namespace

QString makeTray(const QString& directory, const std::vector<std::uint32_t>& tracksSeconds)
{
    QDir().mkpath(directory);
    // With no tracks the directory stays empty, which stands for a tray without a disc.
    if (!tracksSeconds.empty())
        writeCueBin(discOf(tracksSeconds), (directory + "/disc.cue").toStdString());
    return directory;
}

std::string discIdOf(const std::vector<std::uint32_t>& tracksSeconds)
{
    // Builds the same TestDisc that makeTray writes, so the identifier matches the disc the player
    // reads from the tray.
    return freedbDiscId(discOf(tracksSeconds).toc());
}
