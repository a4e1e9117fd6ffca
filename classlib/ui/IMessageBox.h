#pragma once

#include "IString.h"

#include <functional>
#include <memory>

class IWindow;

// A modal message box. Every box goes through one presenter: by default a
// Qt message box over the owner's window; tests put their own in, to see the
// box and answer it without a screen.
class IMessageBox {
public:
    // Combine one button set with one icon: okButton | errorIcon.
    enum Style : unsigned {
        okButton = 0x01,
        retryCancelButton = 0x02,
        noIcon = 0x00,
        errorIcon = 0x10,
    };
    friend constexpr Style operator|(Style a, Style b)
    {
        return static_cast<Style>(unsigned(a) | unsigned(b));
    }

    enum class Response { ok, retry, cancel };
    enum class Buttons { ok, retryCancel };
    enum class Icon { none, error };

    // What a presenter is asked to show.
    struct Request {
        IString title;
        IString text;
        Buttons buttons = Buttons::ok;
        Icon icon = Icon::none;
        unsigned long helpId = 0;
        IWindow* owner = nullptr; // null: the desktop
    };
    using Presenter = std::function<Response(const Request&)>;

    // An empty presenter puts the default one back. Returns the one replaced.
    static Presenter setPresenter(Presenter presenter);

    explicit IMessageBox(IWindow* owner);

    // Without a title the box takes the title text of the owner's frame.
    IMessageBox& setTitle(const IString& title);

    // Returns when the box has been dismissed.
    Response show(const IString& text, Style style, unsigned long helpId = 0);

private:
    std::weak_ptr<IWindow*> ownerLink;
    bool hasOwner = false;
    IString title;
    bool titleSet = false;
};
