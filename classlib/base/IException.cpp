/*
 * Builds an exception's stack of texts, oldest first, and reads it from the newest end.
 */
#include "IException.h"

IException::IException(std::string text, Severity severity, unsigned long errorId)
    : severity(severity), id(errorId)
{
    texts.push_back(std::move(text));
}

const IString& IException::text(unsigned long indexFromTop) const
{
    // A shared empty value lets an out-of-range index still return a reference.
    static const IString none;
    if (indexFromTop >= texts.size())
        return none;
    // With three texts, index 0 reads texts[2] and index 2 reads texts[0].
    return texts[texts.size() - 1 - indexFromTop];
}

IException& IException::appendText(std::string text)
{
    texts.push_back(std::move(text));
    return *this;
}

IException& IException::setSeverity(Severity newSeverity)
{
    severity = newSeverity;
    return *this;
}

const char* IException::what() const noexcept
{
    return text(0).c_str();
}
