#include "ServerChangePlan.h"

#include <algorithm>

namespace {

constexpr std::int64_t kLeastAheadFrames = 441;

} // namespace

std::int64_t rewriteAheadFrames(std::int64_t sinkFrames)
{
    return std::max(kLeastAheadFrames, sinkFrames / 4);
}

ServerChangePlan planServerChange(const ServerQueueState& server, std::int64_t lastPoint,
                                  PcmSource::Change kind)
{
    if (server.corked)
        return {ServerChangePlan::Way::dropAll, server.taken};
    std::int64_t point = 0;
    if (server.answered) {
        point = server.taken + rewriteAheadFrames(server.sinkFrames);
    } else if (kind == PcmSource::Change::fromPoint) {
        // A volume change may come too early without harm: the frames at a
        // place are the same, at one level or the other, whichever the sink
        // takes. Written from the server's last word, what it holds while it
        // does not answer is heard at the new level.
        point = server.taken;
    } else {
        // Where a stopped server will be once it goes on is not known: what
        // it holds plays out first, so that no frame is lost or heard twice.
        return {ServerChangePlan::Way::atEnd, server.written};
    }
    point = std::max(point, lastPoint);
    if (point >= server.written)
        return {ServerChangePlan::Way::atEnd, server.written};
    return {ServerChangePlan::Way::fromPoint, point};
}
