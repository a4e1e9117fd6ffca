#pragma once

#include "IFrameWindow.h"

// Puts a frame style in force as the class-wide default for the dialogs built
// while the scope lives, and sets the held default back on every way out.
class DefaultFrameStyleScope {
public:
    explicit DefaultFrameStyleScope(const IFrameStyle& style) : held(IFrameWindow::defaultStyle())
    {
        IFrameWindow::setDefaultStyle(style);
    }
    ~DefaultFrameStyleScope() { IFrameWindow::setDefaultStyle(held); }
    DefaultFrameStyleScope(const DefaultFrameStyleScope&) = delete;
    DefaultFrameStyleScope& operator=(const DefaultFrameStyleScope&) = delete;

    const IFrameStyle& heldStyle() const { return held; }

private:
    IFrameStyle held;
};
