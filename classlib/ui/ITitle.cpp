/*
 * Keeps only a weak link to the frame, so once the frame is gone setting the title does nothing
 * and text() returns an empty IString. Both constructors and the resource overload end in the text
 * overload of setTitleText, which writes the frame's own text.
 */
#include "ITitle.h"

#include "IResourceLibrary.h"
#include "IWindow.h"

ITitle::ITitle(IWindow* frame, const IResourceId& objectTitle, unsigned long viewTitleId,
               unsigned long viewNumber)
{
    if (frame != nullptr)
        frameLink = frame->lifeLink();
    setTitleText(objectTitle, viewTitleId, viewNumber);
}

ITitle::ITitle(IWindow* frame, const IString& objectTitle, const IString& viewTitle, unsigned long viewNumber)
{
    if (frame != nullptr)
        frameLink = frame->lifeLink();
    setTitleText(objectTitle, viewTitle, viewNumber);
}

ITitle& ITitle::setTitleText(const IResourceId& objectTitle, unsigned long, unsigned long)
{
    // The view title id and view number are ignored.
    return setTitleText(objectTitle.resourceLibrary().loadString(objectTitle.id()));
}

ITitle& ITitle::setTitleText(const IString& objectTitle, const IString&, unsigned long)
{
    if (const auto frame = frameLink.lock())
        (*frame)->setText(objectTitle);
    return *this;
}

IString ITitle::text() const
{
    const auto frame = frameLink.lock();
    return frame ? (*frame)->text() : IString();
}
