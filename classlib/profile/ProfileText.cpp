#include "ProfileText.h"

#include "IException.h"

#include <string>
#include <unordered_set>

namespace {

enum class Field { name, value };

bool isWrittenAsIs(unsigned char byte, std::size_t index, std::size_t size, Field field)
{
    if (byte < 0x20 || byte > 0x7e || byte == '\\')
        return false;
    if (byte == ' ' && (index == 0 || index + 1 == size))
        return false;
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
            const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0x0f]};
            out.append(escape, sizeof escape);
        }
    }
}

std::string escaped(std::string_view bytes, Field field)
{
    std::string out;
    out.reserve(bytes.size());
    appendEscaped(out, bytes, field);
    return out;
}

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

std::string_view trimmed(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

class Parser {
public:
    explicit Parser(const std::string& fileName) : fileName(fileName) {}

    ProfileContents parse(std::string_view text)
    {
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            line = trimmed(line);
            if (line.empty())
                continue;
            if (line.front() == '[')
                applicationLine(line);
            else
                keyLine(line);
        }
        return std::move(contents);
    }

private:
    [[noreturn]] void damaged(const std::string& reason) const
    {
        throw IAccessError("The profile file \"" + fileName + "\" is damaged at line " +
                               std::to_string(lineNumber) + ": " + reason + ". It was left as it is.",
                           IException::Severity::recoverable);
    }

    std::string unescaped(std::string_view field) const
    {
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
            i = backslash;
            const bool complete = i + 3 < field.size();
            const int high = complete ? hexValue(field[i + 2]) : -1;
            const int low = complete ? hexValue(field[i + 3]) : -1;
            if (!complete || field[i + 1] != 'x' || high < 0 || low < 0)
                damaged("a backslash must start an escape \\xHH of two hexadecimal digits");
            out += static_cast<char>(high << 4 | low);
            i += 4;
        }
        return out;
    }

    void applicationLine(std::string_view line)
    {
        if (line.size() < 2 || line.back() != ']')
            damaged("an application line must end with ']'");
        std::string name = unescaped(trimmed(line.substr(1, line.size() - 2)));
        if (name.empty())
            damaged("the application has no name");
        if (!applicationsSeen.insert(name).second)
            damaged("the application \"" + escapedProfileName(name) + "\" appears a second time");
        contents.push_back({std::move(name), {}});
        keysSeen = {};
    }

    void keyLine(std::string_view line)
    {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            damaged("the line is neither \"[application]\" nor \"key=value\"");
        if (contents.empty())
            damaged("a key comes before any application");
        std::string key = unescaped(trimmed(line.substr(0, equals)));
        if (key.empty())
            damaged("the key has no name");
        if (!keysSeen.insert(key).second)
            damaged("the key \"" + escapedProfileName(key) + "\" appears a second time in its application");
        contents.back().entries.emplace_back(std::move(key), unescaped(trimmed(line.substr(equals + 1))));
    }

    const std::string& fileName;
    ProfileContents contents;
    // The names seen so far, so a name that comes twice is found without a search.
    std::unordered_set<std::string> applicationsSeen;
    std::unordered_set<std::string> keysSeen; // of the current application
    unsigned long lineNumber = 0;
};

} // namespace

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
        if (!text.empty())
            text += '\n';
        text += '[';
        appendEscaped(text, application.name, Field::name);
        text += "]\n";
        for (const auto& [key, value] : application.entries) {
            appendEscaped(text, key, Field::name);
            text += '=';
            appendEscaped(text, value, Field::value);
            text += '\n';
        }
    }
    return text;
}

ProfileContents parseProfileText(std::string_view text, const std::string& fileName)
{
    return Parser(fileName).parse(text);
}

std::string escapedProfileName(std::string_view name)
{
    return escaped(name, Field::name);
}
