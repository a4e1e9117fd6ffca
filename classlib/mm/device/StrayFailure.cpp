/*
 * Runs work so that no exception leaves it: each caught exception becomes one stderr line through
 * reportStrayFailure, and the caller carries on.
 */
#include "StrayFailure.h"

#include "IException.h"
#include "VisibleText.h"

#include <cstdio>
#include <exception>

void reportStrayFailure(const std::string& text)
{
    std::fprintf(stderr, "kestrune: %s\n", visibleText(text).c_str());
}

void runGuarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const IException& e) {
        reportStrayFailure(e.text()); // whole: what() would end at a zero byte
    } catch (const std::exception& e) {
        reportStrayFailure(e.what());
    } catch (...) {
        // An exception of no known type carries no text, so a fixed one is written instead.
        reportStrayFailure("an unknown failure in the CD-audio device");
    }
}
