#pragma once

#include "IString.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text of a profile file. It is plain text so that it stays readable and
// editable in a text editor:
//
//   [Kestrune]
//   volume=d\x00\x00\x00
//   greeting=hello, world
//
// A line "[name]" starts an application; the "key=value" lines after it are its
// keys, split at the first '='. Bytes are written as they are when they are
// printable ASCII; a backslash, a control byte, a byte of 0x7f or above, a blank
// at either end of a field, and in names '=', '[' and ']' are written as \xHH,
// so a value of any bytes fits on its line and leading or trailing blanks can't
// be lost to an editor. Reading is a little more lenient than writing, for hand
// edits: blank lines, "\r\n" line ends, blanks and tabs around a field, lowercase
// hex digits and raw bytes other than the backslash are accepted. Anything else
// (a line that is neither kind, a key before any application, a bad escape, an
// application or a key that appears twice) makes the file damaged.

struct ProfileApplication {
    std::string name;
    std::vector<std::pair<std::string, IString>> entries; // in file order

    bool operator==(const ProfileApplication&) const = default;
};

using ProfileContents = std::vector<ProfileApplication>; // in file order

std::string profileText(const ProfileContents& contents);

// A recoverable IAccessError naming the file and the line when the text is damaged.
ProfileContents parseProfileText(std::string_view text, const std::string& fileName);

// A text checked line by line and indexed by application, its values left in
// the text until they are asked for.
struct ProfileIndex {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Application {
        std::string name;
        std::size_t begin = 0;     // of its "[name]" line
        std::size_t bodyBegin = 0; // of the line after it
        std::size_t end = 0;       // of the next application's line, or the text's end
    };
    std::vector<Application> applications; // in file order
    std::vector<std::size_t> byName;       // positions in applications, ordered by name

    // The position in applications, or npos.
    std::size_t find(std::string_view name) const;
    // At the end of the file.
    void add(Application application);
};

// A recoverable IAccessError naming the file and the line when the text is damaged.
ProfileIndex indexProfileText(std::string_view text, const std::string& fileName);

// Of the body of an application (the text from its bodyBegin to its end) in a
// text that was indexed: its entries, one value, its key names.
std::vector<std::pair<std::string, IString>> profileEntries(std::string_view body);
std::optional<IString> profileValue(std::string_view body, std::string_view key);
std::vector<std::string> profileKeyNames(std::string_view body);

// "[name]" and a "key=value" line for each entry, each line ending with '\n'.
std::string profileApplicationText(std::string_view name,
                                   const std::vector<std::pair<std::string, IString>>& entries);

// An application or key name as the file shows it, for error texts.
std::string escapedProfileName(std::string_view name);
