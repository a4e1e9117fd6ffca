#pragma once

#include "IRectangle.h"
#include "IWindow.h"

#include <vector>

// A window that holds other windows and sets their places itself. It lays
// out again whenever it is resized, gets a child, loses one, or a child's
// minimum size changes, and tells its own parent when its minimum changed.
class ICanvas : public IWindow {
public:
    enum class ColorArea { background };

    ICanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial = IRectangle());

    ICanvas& setColor(ColorArea area, const IColor& color);
    IColor color(ColorArea area) const;

protected:
    // For subclasses that bring their own widget.
    ICanvas(QWidget* widget, unsigned long id, IWindow* parent, IWindow* owner,
            const IRectangle& initial = IRectangle());

    // Sets the children's places for the canvas's current size.
    virtual void layout() {}
    // layout(), then tells the parent if the minimum size changed.
    void relayout();

    // The child windows in creation order (title-bar extensions moved to a
    // frame are no longer children).
    std::vector<IWindow*> childWindows() const;
    // x, y from the canvas's top-left corner.
    static void placeChild(IWindow* child, int x, int y, int width, int height);

    void childAdded(IWindow* child) override;
    void childMinimumSizeChanged(IWindow* child) override;
    void childDestroyed(IWindow* child) override;
    void widgetResized() override;

private:
    void applyInitial(const IRectangle& initial);
    ISize lastMinimum{-1, -1};
};
