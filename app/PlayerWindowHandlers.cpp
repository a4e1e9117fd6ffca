#include "PlayerWindowHandlers.h"

#include "IMMAudioCD.h"
#include "IResizeEvent.h"
#include "ISlider.h"
#include "PlayerIds.h"
#include "PlayerWindow.h"

namespace {

// A frame this small or smaller in either direction counts as minimized.
constexpr long kSmallFramePixels = 100;
// The slider is this much narrower than the frame, and this high.
constexpr int kSliderWidthMargin = 30;
constexpr int kSliderHeight = 45;

} // namespace

PlayerWindowHandlers::PlayerWindowHandlers(PlayerWindow& window) : playerWindow(&window) {}

PlayerWindowHandlers::~PlayerWindowHandlers() = default;

bool PlayerWindowHandlers::command(ICommandEvent&)
{
    return false;
}

bool PlayerWindowHandlers::systemCommand(ICommandEvent&)
{
    // Not consumed: the frame's own handling closes the window on Close.
    return false;
}

bool PlayerWindowHandlers::edit(IControlEvent&)
{
    return false;
}

bool PlayerWindowHandlers::selected(IControlEvent&)
{
    return false;
}

bool PlayerWindowHandlers::windowResized(IResizeEvent& event)
{
    const long width = event.newWidth();
    const long height = event.newHeight();
    if (width > kSmallFramePixels && height > kSmallFramePixels) {
        playerWindow->trackSlider->setMinimumSize(
            ISize(static_cast<int>(width) - kSliderWidthMargin, kSliderHeight));
        playerWindow->title.setTitleText(IResourceId(productTitleString));
    } else {
        playerWindow->title.setTitleText(playerWindow->cdDevice->trackTitle(playerWindow->currentTrack));
    }
    return false;
}
