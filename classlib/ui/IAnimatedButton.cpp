/*
 * Wraps an AnimatedButtonWidget. The constructor passes the latch and animation styles to the
 * widget and connects its activated signal to raiseCommand. The setters and getters forward to the
 * widget, and the getters return 0 or false when there is none. A bitmap set is resolved to
 * resource ids, loaded from the application's library resources and handed to the widget as
 * frames.
 */
#include "IAnimatedButton.h"

#include "AnimatedButtonWidget.h"
#include "BitmapLoader.h"
#include "IApplication.h"
#include "IException.h"

#include <limits>
#include <numeric>

namespace {

std::vector<unsigned long> idRange(unsigned long first, unsigned long last)
{
    // Inclusive at both ends: idRange(28963, 28968) yields six ids.
    std::vector<unsigned long> ids(last - first + 1);
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

} // namespace

IAnimatedButton::IAnimatedButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial,
                                 const Style& style)
    : buttonStyle(style)
{
    auto* button = new AnimatedButtonWidget(parentWidgetFor(parent));
    // The latch style pairs the latchable flag with the autoLatch flag.
    button->setLatchStyle({style.contains(latchable), style.contains(autoLatch)});
    button->setAnimateWhenLatched(style.contains(animateWhenLatched));
    button->setAnimationRate(static_cast<int>(kDefaultAnimationRateMs));
    initializeControl(button, id, parent, owner, initial);
    // The widget emits activated only after latching, so the owner's command handler sees the new
    // latch state.
    QObject::connect(button, &CustomButtonWidget::activated, button, [this] { raiseCommand(); });
}

std::vector<unsigned long> IAnimatedButton::bitmapIds(AnimatedBitmaps set)
{
    switch (set) {
    case AnimatedBitmaps::stop:
        return {28953};
    case AnimatedBitmaps::pause:
        return {28950};
    case AnimatedBitmaps::play:
        return idRange(28969, 28973);
    case AnimatedBitmaps::scanForward:
        return idRange(28957, 28962);
    case AnimatedBitmaps::scanBackward:
        return idRange(28963, 28968);
    case AnimatedBitmaps::eject:
        return {28956};
    }
    // Reached only by values outside the enumeration, such as one cast from an integer.
    throw IInvalidParameter("No built-in bitmap set " + std::to_string(static_cast<unsigned long>(set)));
}

IAnimatedButton& IAnimatedButton::setBitmaps(AnimatedBitmaps set)
{
    const IResourceLibrary& library = IApplication::current().resourceLibrary();
    std::vector<QPixmap> frames;
    // Every bitmap is loaded before the widget is touched, so a failing load leaves the old frames
    // showing.
    for (unsigned long bitmapId : bitmapIds(set))
        frames.push_back(loadBitmap(library, bitmapId));
    if (auto* button = static_cast<AnimatedButtonWidget*>(widget())) {
        button->setFrames(std::move(frames));
        minimumSizeChanged();
    }
    return *this;
}

IAnimatedButton& IAnimatedButton::setAnimationRate(unsigned long milliseconds)
{
    if (auto* button = static_cast<AnimatedButtonWidget*>(widget())) {
        const unsigned long most = static_cast<unsigned long>(std::numeric_limits<int>::max());
        // Clamped so the narrowing cast cannot wrap: 3000000000 becomes 2147483647.
        button->setAnimationRate(static_cast<int>(std::min(milliseconds, most)));
    }
    return *this;
}

unsigned long IAnimatedButton::animationRate() const
{
    const auto* button = static_cast<const AnimatedButtonWidget*>(widget());
    return button != nullptr ? static_cast<unsigned long>(button->animationRate()) : 0;
}

unsigned long IAnimatedButton::frameCount() const
{
    const auto* button = static_cast<const AnimatedButtonWidget*>(widget());
    return button != nullptr ? button->frameCount() : 0;
}

unsigned long IAnimatedButton::currentFrame() const
{
    const auto* button = static_cast<const AnimatedButtonWidget*>(widget());
    return button != nullptr ? button->currentFrame() : 0;
}

bool IAnimatedButton::isAnimating() const
{
    const auto* button = static_cast<const AnimatedButtonWidget*>(widget());
    return button != nullptr && button->isAnimating();
}
