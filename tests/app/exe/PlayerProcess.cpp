#include "PlayerProcess.h"

#include "CueBinWriter.h"
#include "DesktopSession.h"
#include "IMMDiscToc.h"
#include "TestDisc.h"

#include <QDir>
#include <QFile>

PlayerProcess::PlayerProcess(const DesktopSession& desktop, const QString& drive, const QString& directory)
    : errorFile(directory + "/kestrune.stderr")
{
    QDir().mkpath(directory);
    QProcessEnvironment env = desktop.environment();
    env.insert("CDAUDIO_DRIVE", drive);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(directory);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(errorFile);
    process.start(QStringLiteral(KESTRUNE_EXECUTABLE), {});
    process.waitForStarted();
}

PlayerProcess::~PlayerProcess()
{
    endProcess(process);
}

bool PlayerProcess::waitForExit(int timeoutMs)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
}

std::string PlayerProcess::standardError() const
{
    QFile file(errorFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

std::string PlayerProcess::standardErrorFrom(std::size_t offset) const
{
    const std::string all = standardError();
    return offset < all.size() ? all.substr(offset) : std::string();
}

namespace {

TestDisc discOf(const std::vector<std::uint32_t>& tracksSeconds)
{
    std::vector<std::uint32_t> sectors;
    for (std::uint32_t seconds : tracksSeconds)
        sectors.push_back(seconds * TestDisc::kSectorsPerSecond);
    return TestDisc(sectors);
}

} // namespace

QString makeTray(const QString& directory, const std::vector<std::uint32_t>& tracksSeconds)
{
    QDir().mkpath(directory);
    if (!tracksSeconds.empty())
        writeCueBin(discOf(tracksSeconds), (directory + "/disc.cue").toStdString());
    return directory;
}

std::string discIdOf(const std::vector<std::uint32_t>& tracksSeconds)
{
    return freedbDiscId(discOf(tracksSeconds).toc());
}
