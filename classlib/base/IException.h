#pragma once

#include "IString.h"

#include <exception>
#include <string>
#include <vector>

// The class library's error family. An exception keeps a stack of message
// texts: the one given at construction, then any text added while it travels
// up to the handler that catches it. text(0) is the most recent one.
class IException : public std::exception {
public:
    enum class Severity { recoverable, unrecoverable };

    explicit IException(std::string text, Severity severity = Severity::unrecoverable,
                        unsigned long errorId = 0);

    // Text number `indexFromTop` counted from the most recent (0); empty when
    // there is none. Whole, zero bytes included: a text may quote a file.
    const IString& text(unsigned long indexFromTop = 0) const;
    unsigned long textCount() const { return static_cast<unsigned long>(texts.size()); }
    IException& appendText(std::string text);

    bool isRecoverable() const { return severity == Severity::recoverable; }
    IException& setSeverity(Severity newSeverity);
    unsigned long errorId() const { return id; }

    virtual const char* name() const { return "IException"; }
    const char* what() const noexcept override;

private:
    std::vector<IString> texts; // oldest first
    Severity severity;
    unsigned long id;
};

// A file, a profile entry or a resource could not be reached.
class IAccessError : public IException {
public:
    using IException::IException;
    const char* name() const override { return "IAccessError"; }
};

// An argument lies outside what the operation accepts.
class IInvalidParameter : public IException {
public:
    using IException::IException;
    const char* name() const override { return "IInvalidParameter"; }
};

// The object is not in a state in which the operation can be done.
class IInvalidRequest : public IException {
public:
    using IException::IException;
    const char* name() const override { return "IInvalidRequest"; }
};

// The CD-audio device, the drive or the audio output refused a request.
class IDeviceError : public IException {
public:
    using IException::IException;
    const char* name() const override { return "IDeviceError"; }
};

// Creating an object failed for lack of memory.
class IOutOfMemory : public IException {
public:
    using IException::IException;
    const char* name() const override { return "IOutOfMemory"; }
};

// A precondition that the caller must keep did not hold; the text is the condition.
class IAssertionFailure : public IException {
public:
    using IException::IException;
    const char* name() const override { return "IAssertionFailure"; }
};
