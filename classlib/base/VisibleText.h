#pragma once

#include <string>
#include <string_view>

// A text as a message box or a line of standard error may show it: every
// control character (a zero byte, an escape, a carriage return, a bell, ...)
// becomes '?', so that a file's bytes quoted in a message can neither cut it
// short nor act on a terminal. The same for both places, so both read alike.
std::string visibleText(std::string_view text);
