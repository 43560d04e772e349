// The profile reader and writer. Input: a section name, a key and a value, one a line, then
// the file's text. The write either is refused and leaves the file as it was, or changes
// one line, inserts one, or adds the section with its key at the end; the value then reads
// back, and writing it again changes nothing.

#include "FuzzSupport.h"

#include "common/TempDir.h"
#include "platform/Errors.h"
#include "platform/Profile.h"

#include <cstddef>
#include <cstdint>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// What the reader gives back for a value as written: blanks around it dropped, then one
// pair of enclosing quotes.
std::string ReadBackOf(std::string_view value)
{
    while (!value.empty() && IsBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back()))
        value.remove_suffix(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool Plain(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TTempDir dir;
    const std::string file = dir.File("system.ini");

    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string section(fuzz::TakeLine(input));
    const std::string key(fuzz::TakeLine(input));
    const std::string value(fuzz::TakeLine(input));
    const std::string before(input);
    TTempDir::Write(file, before);
    const std::string what = "section " + fuzz::Show(section) + " key " + fuzz::Show(key) + " value "
        + fuzz::Show(value) + "\nfile " + fuzz::Show(before);

    // Whether the key is there already: two defaults that no value can match both.
    const bool present =
        platform::GetPrivateProfileStringA(section, key, "\x01" "a", 1 << 20, file) != "\x01" "a"
        || platform::GetPrivateProfileStringA(section, key, "\x02" "b", 1 << 20, file) != "\x02" "b";
    // A small buffer gives at most size - 1 bytes.
    FUZZ_CHECK(platform::GetPrivateProfileStringA(section, key, "default", 4, file).size() <= 3, what);

    const bool written = platform::WritePrivateProfileStringA(section, key, value, file);
    const std::string after = TTempDir::Read(file).value_or("(gone)");
    if (!written) {
        FUZZ_CHECK(platform::GetLastError() == platform::ERROR_INVALID_PARAMETER, what);
        FUZZ_CHECK(after == before, what + "\nthe refused write changed the file to " + fuzz::Show(after));
        // Plain names and a value without line ends are never refused.
        FUZZ_CHECK(!(Plain(section) && Plain(key) && value.find_first_of(std::string_view("\r\0", 2)) == std::string::npos),
                   what);
        return 0;
    }

    const std::string read = platform::GetPrivateProfileStringA(section, key, "\x01", 1 << 20, file);
    FUZZ_CHECK(read == ReadBackOf(value), what + "\nreads back as " + fuzz::Show(read));

    // Every other line is kept.
    const auto oldLines = fuzz::TextLines(before);
    const auto newLines = fuzz::TextLines(after);
    const std::size_t common = fuzz::CommonLines(oldLines, newLines);
    const std::string edit = what + "\nbecame " + fuzz::Show(after);
    if (present) {
        FUZZ_CHECK(newLines.size() == oldLines.size() && common + 1 >= oldLines.size(), edit);
    } else {
        FUZZ_CHECK(common == oldLines.size(), edit);
        FUZZ_CHECK(newLines.size() == oldLines.size() + 1 || newLines.size() == oldLines.size() + 2, edit);
    }

    // The same value again: nothing to change.
    FUZZ_CHECK(platform::WritePrivateProfileStringA(section, key, value, file), edit);
    FUZZ_CHECK(TTempDir::Read(file).value_or("(gone)") == after, edit + "\na second write changed the file again");
    return 0;
}
