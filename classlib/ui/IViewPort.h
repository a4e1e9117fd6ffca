#pragma once

#include "IRectangle.h"
#include "IWindow.h"

#include <memory>

// Shows the one window created inside it, as large as the view port or as
// its own minimum size, whichever is larger, and scrolls it when it does not
// fit.
class IViewPort : public IWindow {
public:
    IViewPort(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial = IRectangle());

    IWindow* viewWindow() const;

protected:
    ISize calcMinimumSize() const override;
    QWidget* childParentWidget() const override;
    void childAdded(IWindow* child) override;
    void childMinimumSizeChanged(IWindow* child) override;
    void childDestroyed(IWindow* child) override;

private:
    void updateChildMinimum();
    std::weak_ptr<IWindow*> viewLink;
};
