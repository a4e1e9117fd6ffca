#pragma once

#include "IFrameStyle.h"
#include "IRectangle.h"
#include "IResourceId.h"
#include "IResourceLibrary.h"
#include "IWindow.h"

#include <cstdint>
#include <vector>

class QEventLoop;
class QKeyEvent;
class QPainter;

// A top-level window with a title, an optional client window that fills it,
// and windows beside the title (minimum-size extensions).
//
// Rectangles are screen pixels with the origin at the lower-left corner of the
// screen and y growing upward. A frame's rectangle is the area Kestrune draws;
// the window system's own border and title bar lie outside it.
//
// A frame with an owner is a dialog of that owner. Given the focus, a dialog
// passes it to its first tab stop (in creation order); Escape that the window
// with the focus leaves alone closes it as Close from the system menu does;
// Enter presses the push button that has the focus (IPushButton).
class IFrameWindow : public IWindow {
public:
    using Style = IFrameStyle;

    static constexpr Style titleBar{1u << 0};
    static constexpr Style systemMenu{1u << 1};
    static constexpr Style minimizeButton{1u << 2};
    static constexpr Style maximizeButton{1u << 3};
    static constexpr Style sizingBorder{1u << 4};
    static constexpr Style dialogBorder{1u << 5};
    static constexpr Style windowList{1u << 6};
    static constexpr Style minimizedIcon{1u << 7};

    // Where a frame's content comes from: a dialog template with the frame's
    // resource id (IResourceLibrary::dialogTemplate), or a plain frame.
    // tryDialogResource takes the template when there is one and builds a
    // plain frame otherwise; dialogResource fails without one.
    enum class FrameSource { noDialogResource, tryDialogResource, dialogResource };
    enum class Location { leftOfTitleBar, rightOfTitleBar };
    enum class SeparatorStyle { none, thinLine };

    // The style that frames built from now on receive. The library starts with
    // title bar, system menu, minimize and maximize buttons, sizing border and
    // window list.
    static Style defaultStyle();
    static void setDefaultStyle(const Style& style);

    // A hidden top-level frame with window id resId.id(), titled with the
    // string resource of that id when there is one.
    explicit IFrameWindow(const IResourceId& resId, const Style& style = defaultStyle());
    // The same, titled with the given text.
    IFrameWindow(const IString& title, const IResourceId& resId, const Style& style = defaultStyle());
    // A frame owned by `owner` (it stays above the owner and is destroyed
    // with it). From a dialog template: the template's title, style, place,
    // size and child windows, shown when the template says so. Otherwise a
    // hidden frame with the given style, titled with the string resource of
    // resId. IAccessError when `source` requires a template that is absent.
    IFrameWindow(const IResourceId& resId, IWindow* owner, FrameSource source,
                 const Style& style = defaultStyle());
    ~IFrameWindow() override;

    Style style() const { return frameStyle; }
    bool isDialog() const { return owner() != nullptr; }

    // The title: the window system's title bar and the title-bar row.
    IFrameWindow& setText(const IString& text) override;

    IFrameWindow& setClient(IWindow* client);
    IWindow* client() const;

    // Puts the window in the row at the top of the frame that stands in for
    // the title bar, sized to its minimum size: left extensions at the left
    // end in the order added; right extensions at the right end, the first at
    // the outer end and each later one towards the title, which gets the rest.
    IFrameWindow& addMinimumSizeExtension(IWindow* window, Location side,
                                          SeparatorStyle separator = SeparatorStyle::thinLine);

    // Lays the frame out (sized to its minimum when never sized) and shows it.
    IFrameWindow& show(bool visible = true) override;
    // Shows the frame and runs a nested event loop until it is dismissed (its
    // owner takes no input meanwhile); returns the dismissal result.
    unsigned long showModally();
    bool isModal() const { return modalLoop != nullptr; }
    // Hides the frame and ends its modal run with the result.
    IFrameWindow& dismiss(unsigned long result);
    // Queues a close request: when it is handled a modal frame is dismissed
    // with result 2, and the frame's windows are destroyed. Does nothing for
    // a frame that is already closing or gone.
    IFrameWindow& close();

    bool isMinimized() const;
    bool isMaximized() const;

    IRectangle rect() const;
    IFrameWindow& moveSizeTo(const IRectangle& rect);
    IFrameWindow& sizeTo(const ISize& size) override;
    // The frame rectangle whose client area is clientRect.
    IRectangle frameRectFor(const IRectangle& clientRect) const;
    IFrameWindow& moveSizeToClient(const IRectangle& clientRect);
    // The frame's own border: none, as the window system draws it outside.
    ISize borderSize() const;

    static int screenHeight();
    // The size of the smallest rectangle around the areas of all screens;
    // 0 x 0 while the window system reports none.
    static ISize allScreensSize();

    // ---- Class-library internals ----
    // The accelerator entries in force, newest table only; empty when none.
    const std::vector<IAcceleratorEntry>* acceleratorTable() const;

protected:
    // A frame without a window: the subclass builds it with tryToLoadDialog.
    IFrameWindow();
    // Builds the frame as the constructor with a FrameSource does, with the
    // default style for a plain frame. The parent is the desktop (given as
    // null or as the desktop window): a frame is a top-level window.
    // IInvalidRequest when the frame has a window already.
    IFrameWindow& tryToLoadDialog(const IResourceId& resId, IWindow* parent, IWindow* owner,
                                  FrameSource source);

    bool defaultProcessing(IEvent& event) override;
    QWidget* focusTarget() const override;
    ISize calcMinimumSize() const override;
    void childMinimumSizeChanged(IWindow* child) override;
    void childDestroyed(IWindow* child) override;
    void widgetResized() override;
    void widgetDestroyed() override;
    ISize reportedSize() const override;

private:
    friend class IAccelerator;
    struct Extension {
        std::weak_ptr<IWindow*> window;
        Location side;
        SeparatorStyle separator;
    };
    struct AcceleratorLayer {
        const void* source;
        std::vector<IAcceleratorEntry> entries;
    };

    void build(const IString& title, unsigned long id, IWindow* owner, const Style& style);
    void load(const IResourceId& resId, IWindow* owner, FrameSource source, const Style& style);
    void buildFromTemplate(const IDialogTemplate& dialog, unsigned long id, IWindow* owner);
    void closeNow();
    bool dialogKeyPressed(const QKeyEvent& key);
    int extensionRowHeight() const;
    void layoutFrame();
    void paintTitleRow(QPainter& painter);
    void pushAccelerator(const void* source, std::vector<IAcceleratorEntry> entries);
    void removeAccelerator(const void* source);
    void applyFixedSize();

    Style frameStyle;
    std::weak_ptr<IWindow*> clientLink;
    std::vector<Extension> extensions;
    std::vector<int> separatorsX;
    int titleLeft = 0;
    int titleRight = 0;
    std::vector<AcceleratorLayer> accelerators;
    QEventLoop* modalLoop = nullptr;
    unsigned long dismissResult = 0;
    bool dismissed = false;
    bool sizedByProgram = false;
    bool counted = false;
};
