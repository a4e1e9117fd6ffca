// A large file (a titles profile of thousands of discs) is checked and indexed
// in one pass that takes no value apart and allocates little: one name per
// application. Values are unescaped only when a key is asked for, and only
// that application's lines are read then.
#include "ProfileText.h"

#include "IException.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_set>

namespace {

// Says which kind of field is being written. Names (application and key names) escape three more
// bytes than values do, because those bytes give structure to a line.
enum class Field { name, value };

// A byte goes out as itself only when it is printable ASCII and not a backslash. Tabs and other
// control bytes are always escaped. A space is escaped at either end of the field, because the
// reader trims spaces and tabs; " a " becomes "\x20a\x20".
bool isWrittenAsIs(unsigned char byte, std::size_t index, std::size_t size, Field field)
{
    if (byte < 0x20 || byte > 0x7e || byte == '\\')
        return false;
    if (byte == ' ' && (index == 0 || index + 1 == size))
        return false;
    // A raw '=' in a key would end the key early, since keyLine splits at the first '='. A leading
    // '[' would make a key line read as an application line. Values may keep all three, since
    // everything after the first '=' is value.
    if (field == Field::name && (byte == '=' || byte == '[' || byte == ']'))
        return false;
    return true;
}

void appendEscaped(std::string& out, std::string_view bytes, Field field)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (isWrittenAsIs(byte, i, bytes.size(), field)) {
            out += static_cast<char>(byte);
        } else {
            // Escapes use uppercase hex. Byte 0x0A gives 0x0A >> 4 = 0 and 0x0A & 0x0f = 10, so it
            // is written "\x0A".
            const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0x0f]};
            out.append(escape, sizeof escape);
        }
    }
}

// Writes "[name]\n" followed by one "key=value\n" per entry, in the order given. No blank line
// comes after it.
void appendApplication(std::string& out, std::string_view name,
                       const std::vector<std::pair<std::string, IString>>& entries)
{
    out += '[';
    appendEscaped(out, name, Field::name);
    out += "]\n";
    for (const auto& [key, value] : entries) {
        appendEscaped(out, key, Field::name);
        out += '=';
        appendEscaped(out, value, Field::value);
        out += '\n';
    }
}

// Accepts either case of digit, so hand-edited lowercase escapes read back. The -1 lets isEscapeAt
// reject any other byte.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The check i + 3 < size keeps both digits inside the field. In the three-byte field "\x4", 0 + 3
// < 3 fails, so it is not an escape.
bool isEscapeAt(std::string_view field, std::size_t i)
{
    return i + 3 < field.size() && field[i + 1] == 'x' && hexValue(field[i + 2]) >= 0 &&
           hexValue(field[i + 3]) >= 0;
}

// The offset of the first backslash that starts no escape \xHH, or npos.
std::size_t badEscape(std::string_view field)
{
    // After a good escape the search resumes four bytes on. An escape's own bytes hold no
    // backslash, so nothing is skipped, and "\x41\" still has its second backslash checked.
    for (std::size_t i = field.find('\\'); i != std::string_view::npos; i = field.find('\\', i + 4)) {
        if (!isEscapeAt(field, i))
            return i;
    }
    return std::string_view::npos;
}

// The bytes of a field whose escapes were checked.
std::string unescaped(std::string_view field)
{
    // Only fields that badEscape passed may be given here. The two digit positions after each
    // backslash are read without checks. For example, "\x41" becomes 4 << 4 | 1 = 0x41.
    std::string out;
    out.reserve(field.size());
    std::size_t i = 0;
    while (i < field.size()) {
        const std::size_t backslash = field.find('\\', i);
        if (backslash == std::string_view::npos) {
            out.append(field.substr(i));
            break;
        }
        out.append(field.substr(i, backslash - i));
        out += static_cast<char>(hexValue(field[backslash + 2]) << 4 | hexValue(field[backslash + 3]));
        i = backslash + 4;
    }
    return out;
}

std::string_view trimmed(std::string_view text)
{
    // Only spaces and tabs count as blanks. appendEscaped relies on this when it escapes edge
    // spaces and every byte below 0x20.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Calls `line(text, start)` for each line of `text` from `from` to `to`, its
// line end and surrounding blanks taken off; stops when it returns false.
template <typename Line>
void forEachLine(std::string_view text, std::size_t from, std::size_t to, Line&& line)
{
    std::size_t pos = from;
    while (pos < to) {
        // The search runs over the whole text, so a newline found past `to` is clamped back to
        // `to`.
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos || end > to)
            end = to;
        std::string_view content = text.substr(pos, end - pos);
        // Accepts CRLF line ends as well as LF.
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        // `pos` is the offset of the untrimmed line. applicationLine uses it as the start of an
        // application, leading blanks included.
        if (!line(trimmed(content), pos))
            return;
        pos = end + 1;
    }
}

// The key and the value fields of the "key=value" lines of an application's
// body, as checked by the index; blank lines are left out.
template <typename Entry> void forEachEntry(std::string_view body, Entry&& entry)
{
    // The index has already checked that each nonblank line holds a '='. The first '=' splits key
    // from value, so raw '=' bytes can only be part of the value.
    forEachLine(body, 0, body.size(), [&](std::string_view line, std::size_t) {
        if (line.empty())
            return true;
        const std::size_t equals = line.find('=');
        return entry(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    });
}

// Skips allocating when the field has no escape; otherwise it compares the unescaped bytes with
// the key.
bool keyIs(std::string_view field, std::string_view key)
{
    if (field.find('\\') == std::string_view::npos)
        return field == key;
    return unescaped(field) == key;
}

// Walks the lines once and records the first damage, then stops. Each application is stored with
// its header offset, body offset and end. Repeated application names are found afterwards, by
// sorting.
class Indexer {
public:
    Indexer(std::string_view text, const std::string& fileName) : text(text), fileName(fileName) {}

    ProfileIndex run()
    {
        // lineNumber also counts blank lines, so a reported line matches the file. Returning
        // failure.empty() stops the walk at the first damage.
        forEachLine(text, 0, text.size(), [&](std::string_view line, std::size_t start) {
            ++lineNumber;
            if (line.empty())
                return true;
            if (line.front() == '[')
                applicationLine(line, start);
            else
                keyLine(line);
            return failure.empty();
        });
        // The last application runs to the end of the text. Earlier ends are set when the next
        // header is met.
        if (!index.applications.empty())
            index.applications.back().end = text.size();
        // Sorting happens before the failure is thrown. A repeated application on an earlier line
        // is then reported instead, so the earliest damage in file order wins.
        sortNames();
        if (!failure.empty())
            damaged(failureLine, failure);
        return std::move(index);
    }

private:
    [[noreturn]] void damaged(unsigned long line, const std::string& reason) const
    {
        throw IAccessError("The profile file \"" + fileName + "\" is damaged at line " +
                               std::to_string(line) + ": " + reason + ". It was left as it is.",
                           IException::Severity::recoverable);
    }

    // Only records the reason and line; the walk in run stops because its callback then returns
    // false.
    void fail(const std::string& reason)
    {
        failure = reason;
        failureLine = lineNumber;
    }

    // False, with the failure noted, when the field has a bad escape.
    bool checkEscapes(std::string_view field)
    {
        if (badEscape(field) == std::string_view::npos)
            return true;
        fail("a backslash must start an escape \\xHH of two hexadecimal digits");
        return false;
    }

    void applicationLine(std::string_view line, std::size_t start)
    {
        // The line arrives trimmed, so its last byte must be ']'. "[" fails here, and "[]" passes
        // only to fail below for having no name.
        if (line.size() < 2 || line.back() != ']')
            return fail("an application line must end with ']'");
        const std::string_view field = trimmed(line.substr(1, line.size() - 2));
        if (!checkEscapes(field))
            return;
        std::string name = unescaped(field);
        if (name.empty())
            return fail("the application has no name");
        // The previous application's body ends where this header line begins.
        if (!index.applications.empty())
            index.applications.back().end = start;
        // The body starts after the header's newline, or at the text's end when the header is the
        // last line.
        const std::size_t next = text.find('\n', start);
        const std::size_t bodyBegin = next == std::string_view::npos ? text.size() : next + 1;
        index.applications.push_back({std::move(name), start, bodyBegin, text.size()});
        headerLines.push_back(lineNumber);
        // Duplicate tracking is per application, so it starts again empty. The hash set is
        // replaced only when it was used.
        keysSeen.clear();
        escapedKeys.clear();
        if (!keySet.empty())
            keySet = {};
    }

    void keyLine(std::string_view line)
    {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail("the line is neither \"[application]\" nor \"key=value\"");
        if (index.applications.empty())
            return fail("a key comes before any application");
        std::string_view key = trimmed(line.substr(0, equals));
        // The value is checked too, though not kept here. This is what lets later calls unescape
        // values without checks.
        if (!checkEscapes(key) || !checkEscapes(trimmed(line.substr(equals + 1))))
            return;
        // Keys written with escapes are compared by their bytes, so "a" and "\x61" clash. The
        // unescaped copy lives in a deque, whose growth at the back leaves earlier elements in
        // place, so the views in keysSeen and keySet stay valid.
        if (key.find('\\') != std::string_view::npos)
            key = escapedKeys.emplace_back(unescaped(key));
        if (key.empty())
            return fail("the key has no name");
        if (isSeen(key))
            return fail("the key \"" + escapedProfileName(key) +
                        "\" appears a second time in its application");
    }

    // Whether the application has had this key already; a short list is
    // searched, a long one hashed.
    bool isSeen(std::string_view key)
    {
        // Up to 32 keys are searched in a list. Adding the 33rd copies all of them into keySet,
        // and from then on lookups hash and the list no longer grows.
        constexpr std::size_t kLongestSearched = 32;
        if (keySet.empty()) {
            if (std::find(keysSeen.begin(), keysSeen.end(), key) != keysSeen.end())
                return true;
            keysSeen.push_back(key);
            if (keysSeen.size() > kLongestSearched)
                keySet.insert(keysSeen.begin(), keysSeen.end());
            return false;
        }
        return !keySet.insert(key).second;
    }

    // Orders the names for lookups, and reports the first line, in file order,
    // where an application comes a second time (or the failure before it).
    void sortNames()
    {
        const auto& applications = index.applications;
        index.byName.resize(applications.size());
        for (std::size_t i = 0; i < applications.size(); ++i)
            index.byName[i] = i;
        // Ties are ordered by position, so equal names sit together with the earliest first. Each
        // later copy is a second coming.
        std::sort(index.byName.begin(), index.byName.end(), [&](std::size_t a, std::size_t b) {
            return applications[a].name < applications[b].name ||
                   (applications[a].name == applications[b].name && a < b);
        });
        // Takes the smallest such position. For applications b, a, b, a at 0 to 3, the sorted
        // order is 1, 3, 0, 2. The repeats are 3 and 2, so the one at 2 is reported.
        std::size_t secondComing = applications.size();
        for (std::size_t i = 1; i < index.byName.size(); ++i) {
            if (applications[index.byName[i]].name == applications[index.byName[i - 1]].name)
                secondComing = std::min(secondComing, index.byName[i]);
        }
        // The repeat wins only when its header comes before the recorded failure's line.
        if (secondComing < applications.size() &&
            (failure.empty() || headerLines[secondComing] < failureLine))
            damaged(headerLines[secondComing], "the application \"" +
                                                   escapedProfileName(applications[secondComing].name) +
                                                   "\" appears a second time");
    }

    std::string_view text;
    // Held by reference, so the caller's name must outlive the Indexer. indexProfileText keeps it
    // only for one call.
    const std::string& fileName;
    ProfileIndex index;
    std::vector<unsigned long> headerLines; // of each application
    unsigned long lineNumber = 0;
    std::string failure; // the first damage found, and its line
    unsigned long failureLine = 0;
    std::vector<std::string_view> keysSeen; // of the current application
    std::unordered_set<std::string_view> keySet;
    std::deque<std::string> escapedKeys; // what keysSeen shows of keys written with escapes
};

} // namespace

// Binary search over byName; the result is an index into applications, or npos when the name is
// absent. byName must stay sorted by name, as sortNames and add keep it.
std::size_t ProfileIndex::find(std::string_view name) const
{
    const auto it =
        std::lower_bound(byName.begin(), byName.end(), name,
                         [&](std::size_t a, std::string_view n) { return applications[a].name < n; });
    return it != byName.end() && applications[*it].name == name ? *it : npos;
}

void ProfileIndex::add(ProfileIndex::Application application)
{
    const auto it =
        std::lower_bound(byName.begin(), byName.end(), application.name,
                         [&](std::size_t a, const std::string& n) { return applications[a].name < n; });
    // The new application's index is applications.size() taken before the push. Inserting it at
    // the lower bound keeps byName sorted for find.
    byName.insert(it, applications.size());
    applications.push_back(std::move(application));
}

ProfileIndex indexProfileText(std::string_view text, const std::string& fileName)
{
    return Indexer(text, fileName).run();
}

// The body should be a slice the index has already checked, as parseProfileText passes it.
std::vector<std::pair<std::string, IString>> profileEntries(std::string_view body)
{
    std::vector<std::pair<std::string, IString>> entries;
    forEachEntry(body, [&](std::string_view key, std::string_view value) {
        entries.emplace_back(unescaped(key), unescaped(value));
        return true;
    });
    return entries;
}

// An absent key gives an empty optional, while a present key with an empty value gives an empty
// IString. The walk stops at the first match; the index allows each key once per application.
std::optional<IString> profileValue(std::string_view body, std::string_view key)
{
    std::optional<IString> found;
    forEachEntry(body, [&](std::string_view keyField, std::string_view value) {
        if (keyIs(keyField, key))
            found = unescaped(value);
        return !found;
    });
    return found;
}

std::vector<std::string> profileKeyNames(std::string_view body)
{
    std::vector<std::string> names;
    forEachEntry(body, [&](std::string_view key, std::string_view) {
        names.push_back(unescaped(key));
        return true;
    });
    return names;
}

std::string profileApplicationText(std::string_view name,
                                   const std::vector<std::pair<std::string, IString>>& entries)
{
    std::string text;
    appendApplication(text, name, entries);
    return text;
}

// The reserve is sized before writing. A name costs four bytes more ("[", "]", newline, blank
// separator), and each entry two more ("=" and newline). One eighth extra covers escapes, which
// take four bytes per byte. "app" with k=v gives 7 + 4 = 11, and 12 is reserved.
std::string profileText(const ProfileContents& contents)
{
    std::size_t size = 0;
    for (const auto& application : contents) {
        size += application.name.size() + 4;
        for (const auto& [key, value] : application.entries)
            size += key.size() + value.size() + 2;
    }
    std::string text;
    text.reserve(size + size / 8);
    for (const auto& application : contents) {
        // Separates applications with a blank line; nothing comes before the first.
        if (!text.empty())
            text += '\n';
        appendApplication(text, application.name, application.entries);
    }
    return text;
}

// Indexing throws IAccessError on damage before anything is unescaped. The applications then come
// out in file order.
ProfileContents parseProfileText(std::string_view text, const std::string& fileName)
{
    const ProfileIndex index = indexProfileText(text, fileName);
    ProfileContents contents;
    for (const auto& application : index.applications)
        contents.push_back(
            {application.name,
             profileEntries(text.substr(application.bodyBegin, application.end - application.bodyBegin))});
    return contents;
}

// Gives a name in its written form, used in damage messages, so control bytes show as \xHH.
std::string escapedProfileName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    appendEscaped(out, name, Field::name);
    return out;
}
