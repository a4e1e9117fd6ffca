/*
 * Writes a settings profile for the player before it starts. The file holds the three chosen
 * values plus fixed segment times and a fixed frame rectangle, with every number stored as the
 * four-byte string that integerValue builds.
 */
#include "StoredSettings.h"

#include "IProfile.h"

#include <QFile>

IString integerValue(std::int32_t number)
{
    IString bytes;
    // For example, 256 gives the bytes 0x00, 0x01, 0x00, 0x00. A negative number goes through
    // uint32, so -1 gives four 0xff bytes.
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((static_cast<std::uint32_t>(number) >> shift) & 0xff);
    return bytes;
}

void writeSettings(const QString& file, const StoredSettings& settings)
{
    IProfile profile(QFile::encodeName(file).constData());
    profile.setDefaultApplicationName("Kestrune");
    IString frameRect;
    // Four edges of four bytes each make a 16-byte value.
    for (const std::int32_t edge : {40, 40, 640, 440})
        frameRect += integerValue(edge);
    profile.addOrReplaceElementsWithKeys(
        {{"isAutoPlayEnabled", integerValue(settings.autoPlay ? 1 : 0)},
         {"isContinousPlayEnabled", integerValue(settings.continuousPlay ? 1 : 0)},
         {"volume", integerValue(settings.volume)},
         {"startTimeInTrack", integerValue(5000)},
         {"endTimeInTrack", integerValue(10000)},
         {"FrameRect", frameRect}});
}
