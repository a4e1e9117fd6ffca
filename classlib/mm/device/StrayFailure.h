#pragma once

#include <functional>
#include <string>

// A failure that arises where no caller can take it (a timer, a report of the
// engine or of the output, an observer that lets an exception out of a
// notification sent from a timer) is written as one line to stderr, and the
// device goes on. Nothing may leave a Qt slot or a timer callback.
void reportStrayFailure(const std::string& text);
void runGuarded(const std::function<void()>& work);
