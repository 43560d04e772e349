#include "Profile.h"

#include "AsciiText.h"
#include "FileOps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using ascii::ToLower;
// Blanks around names and values: white space that does not end a line.
constexpr bool IsBlank(char c) { return ascii::IsSpaceNotLineBreak(c); }

// First byte of a double-byte GBK character; the byte after it is its trail byte.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Case-insensitive for ASCII letters; a trail byte of a double-byte character must match exactly.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (ToLower(a[i]) != ToLower(b[i]))
            return false;
    }
    return true;
}

// Position of the first ']' that is not the trail byte of a double-byte character.
size_t FindCloseBracket(std::string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size())
            ++i;
        else if (s[i] == ']')
            return i;
    }
    return std::string_view::npos;
}

// The last byte is the lead byte of a double-byte character without its trail byte. In
// a section name it would take the ']' after it for its trail byte, and the header would
// never be found again.
bool EndsInLoneLeadByte(std::string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(s[i]))) {
            if (i + 1 == s.size())
                return true;
            ++i;
        }
    }
    return false;
}

enum class TLineKind { Other, Section, Key };

struct TLine {
    size_t Begin = 0;      // first byte of the line
    size_t ContentEnd = 0; // first byte of its line end (or of the next line)
    size_t End = 0;        // first byte after its line end
    TLineKind Kind = TLineKind::Other;
    std::string_view Name;  // section or key name, trimmed
    std::string_view Value; // key lines: the value, trimmed, quotes still on
};

std::vector<TLine> SplitLines(std::string_view text)
{
    std::vector<TLine> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        TLine line;
        line.Begin = pos;
        size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        line.ContentEnd = end;
        if (end < text.size()) {
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
                end += 2;
            else
                end += 1;
        }
        line.End = end;
        pos = end;

        const std::string_view content = Trim(text.substr(line.Begin, line.ContentEnd - line.Begin));
        if (content.empty() || content.front() == ';') {
            line.Kind = TLineKind::Other;
        } else if (content.front() == '[' && FindCloseBracket(content) != std::string_view::npos) {
            line.Kind = TLineKind::Section;
            line.Name = Trim(content.substr(1, FindCloseBracket(content) - 1));
        } else {
            line.Kind = TLineKind::Key;
            const size_t eq = content.find('=');
            line.Name = Trim(content.substr(0, eq));
            if (eq != std::string_view::npos)
                line.Value = Trim(content.substr(eq + 1));
        }
        lines.push_back(line);
    }
    return lines;
}

// The lines [first, last) of the first section called `section`; nullopt when it is missing.
struct TSectionRange {
    size_t Header = 0;
    size_t First = 0;
    size_t Last = 0;
};

std::optional<TSectionRange> FindSection(const std::vector<TLine>& lines, std::string_view section)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].Kind != TLineKind::Section || !SameName(lines[i].Name, section))
            continue;
        size_t last = i + 1;
        while (last < lines.size() && lines[last].Kind != TLineKind::Section)
            ++last;
        return TSectionRange{i, i + 1, last};
    }
    return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<TLine>& lines, const TSectionRange& range, std::string_view key)
{
    for (size_t i = range.First; i < range.Last; ++i)
        if (lines[i].Kind == TLineKind::Key && SameName(lines[i].Name, key))
            return i;
    return std::nullopt;
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string_view LineEndOf(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            return "\n";
        if (text[i] == '\r')
            return (i + 1 < text.size() && text[i + 1] == '\n') ? "\r\n" : "\r";
    }
    return "\r\n";
}

std::string EditedText(const std::string& text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::vector<TLine> lines = SplitLines(text);
    const std::string eol(LineEndOf(text));
    const std::optional<TSectionRange> range = FindSection(lines, section);

    if (!range) {
        std::string result = text;
        if (!lines.empty() && lines.back().ContentEnd == lines.back().End)
            result += eol;
        result.append("[").append(section).append("]").append(eol);
        result.append(key).append("=").append(value).append(eol);
        return result;
    }

    if (const std::optional<size_t> at = FindKey(lines, *range, key)) {
        const TLine& line = lines[*at];
        if (line.Value == value)
            return text; // already says so: keep the line's own spacing
        std::string result = text.substr(0, line.Begin);
        result.append(line.Name).append("=").append(value);
        result.append(text, line.ContentEnd, std::string::npos);
        return result;
    }

    size_t after = range->Header;
    for (size_t i = range->First; i < range->Last; ++i)
        if (lines[i].Kind == TLineKind::Key)
            after = i;
    const TLine& line = lines[after];
    std::string result = text.substr(0, line.End);
    if (line.ContentEnd == line.End)
        result += eol; // the last line of the file had no end
    result.append(key).append("=").append(value);
    // A lone CR right before the LF of the next line would make one line end of the two,
    // and that line would be gone.
    const bool beforeLf = line.End < text.size() && text[line.End] == '\n';
    result.append(eol == "\r" && beforeLf ? "\r\n" : eol);
    result.append(text, line.End, std::string::npos);
    return result;
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool ValidNames(std::string_view section, std::string_view key, std::string_view value)
{
    if (section.empty() || key.empty())
        return false;
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
        return false;
    if (FindCloseBracket(section) != std::string_view::npos || EndsInLoneLeadByte(section))
        return false;
    if (key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;
    return true;
}

// The file to write: a symbolic link is followed, so the link itself stays a link.
std::string WriteTarget(const std::string& fileName)
{
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(fileName.c_str(), nullptr)) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return fileName;
}

bool Fail(int err)
{
    SetLastError(ErrorFromErrno(err));
    return false;
}

} // namespace

std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view defaultValue, DWORD size,
                                     const std::string& fileName)
{
    if (size == 0)
        return std::string();
    std::string_view result = defaultValue;
    while (!result.empty() && IsBlank(result.back()))
        result.remove_suffix(1);

    const std::optional<std::string> text = ReadWholeFile(fileName);
    if (text) {
        const std::vector<TLine> lines = SplitLines(*text);
        const std::optional<TSectionRange> range = FindSection(lines, Trim(section));
        if (range) {
            if (const std::optional<size_t> at = FindKey(lines, *range, Trim(key)))
                result = Unquote(lines[*at].Value);
        }
    }
    result = result.substr(0, result.find('\0'));
    return std::string(result.substr(0, size - 1));
}

bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& fileName)
{
    section = Trim(section);
    key = Trim(key);
    if (!ValidNames(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }

    const std::string target = WriteTarget(fileName);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return Fail(errno);
    if (exists && S_ISDIR(old.st_mode))
        return Fail(EISDIR);
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return Fail(errno);

    std::string text;
    if (exists) {
        std::optional<std::string> current = ReadWholeFile(target);
        if (!current)
            return Fail(errno); // never replace a file whose content we could not see
        text = std::move(*current);
    }

    const std::string edited = EditedText(text, section, key, value);
    if (exists && edited == text) {
        SetLastError(ERROR_SUCCESS);
        return true;
    }

    // 0666 less the umask for a new file, as any newly created file gets.
    if (!ReplaceFileAtomically(target, edited, exists ? &old : nullptr))
        return false;
    SetLastError(ERROR_SUCCESS);
    return true;
}

} // namespace platform
