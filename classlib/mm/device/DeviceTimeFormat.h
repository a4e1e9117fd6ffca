#pragma once

#include "DiscFrames.h"
#include "IMMTime.h"

struct IMMDiscToc;

// The device takes and gives positions in its current time format:
// 1 milliseconds and 2 units of 1/3000 s, both from the start of the disc, or
// 6 a packed word (byte 0 track, 1 minutes, 2 seconds, 3 frames inside the track).

// IInvalidParameter for a format the device does not have.
void checkTimeFormat(IMMTime::Format format);

// IInvalidParameter when a packed position names a track the disc does not have.
DiscFrame framesOfDeviceTime(const IMMTime& time, IMMTime::Format format, const IMMDiscToc& toc);

// `trackTime` is the same position as `frame`, inside the track that holds it.
IMMTime deviceTimeOfFrames(DiscFrame frame, IMMTime::Format format, const IMMTrackTime& trackTime);
