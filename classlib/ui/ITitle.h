#pragma once

#include "IResourceId.h"
#include "IString.h"

#include <memory>

class IWindow;

// The title of a frame: the text of its title bar and of its window-list
// entry, set from a string resource or from a text. A view text and view
// number are accepted and not shown.
class ITitle {
public:
    ITitle(IWindow* frame, const IResourceId& objectTitle, unsigned long viewTitleId = 0,
           unsigned long viewNumber = 0);
    ITitle(IWindow* frame, const IString& objectTitle, const IString& viewTitle = IString(),
           unsigned long viewNumber = 0);

    // IAccessError when the string resource does not exist.
    ITitle& setTitleText(const IResourceId& objectTitle, unsigned long viewTitleId = 0,
                         unsigned long viewNumber = 0);
    ITitle& setTitleText(const IString& objectTitle, const IString& viewTitle = IString(),
                         unsigned long viewNumber = 0);

    IString text() const;

private:
    std::weak_ptr<IWindow*> frameLink;
};
