#include "ProfileText.h"

#include "IException.h"

#include <algorithm>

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

std::string escaped(std::string_view bytes, Field field)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (isWrittenAsIs(byte, i, bytes.size(), field)) {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0f];
        }
    }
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
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] != '\\') {
                out += field[i];
                continue;
            }
            const bool complete = i + 3 < field.size();
            const int high = complete ? hexValue(field[i + 2]) : -1;
            const int low = complete ? hexValue(field[i + 3]) : -1;
            if (!complete || field[i + 1] != 'x' || high < 0 || low < 0)
                damaged("a backslash must start an escape \\xHH of two hexadecimal digits");
            out += static_cast<char>(high << 4 | low);
            i += 3;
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
        const bool seen = std::any_of(contents.begin(), contents.end(),
                                      [&](const ProfileApplication& a) { return a.name == name; });
        if (seen)
            damaged("the application \"" + escapedProfileName(name) + "\" appears a second time");
        contents.push_back({std::move(name), {}});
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
        auto& entries = contents.back().entries;
        const bool seen = std::any_of(entries.begin(), entries.end(),
                                      [&](const auto& entry) { return entry.first == key; });
        if (seen)
            damaged("the key \"" + escapedProfileName(key) + "\" appears a second time in its application");
        entries.emplace_back(std::move(key), unescaped(trimmed(line.substr(equals + 1))));
    }

    const std::string& fileName;
    ProfileContents contents;
    unsigned long lineNumber = 0;
};

} // namespace

std::string profileText(const ProfileContents& contents)
{
    std::string text;
    for (const auto& application : contents) {
        if (!text.empty())
            text += '\n';
        text += '[' + escaped(application.name, Field::name) + "]\n";
        for (const auto& [key, value] : application.entries)
            text += escaped(key, Field::name) + '=' + escaped(value, Field::value) + '\n';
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
