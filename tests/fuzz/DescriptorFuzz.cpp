// The update descriptor. Input: the body of Version.inf. Its lines are the text up to the
// first NUL cut at CR LF, LF and CR; a key's value is what its first line says; and a
// ClientVersion or Steps the check would accept reads back whole from system.ini.

#include "FuzzSupport.h"

#include "common/TempDir.h"
#include "config/TConfig.h"
#include "update/UpdateDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using config::TConfig;
using update::DescriptorValue;
using update::SplitBodyLines;

namespace {

bool SameText(std::string_view a, std::string_view b)
{
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TTempDir dir;
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string what = "body " + fuzz::Show(body);
    const std::vector<std::string> lines = SplitBodyLines(body);

    // The same lines as any reader of text finds in the part before the first NUL.
    const std::string text = body.substr(0, body.find('\0'));
    FUZZ_CHECK(lines == fuzz::TextLines(text), what);

    for (const char* key : {"ClientVersion", "Steps"}) {
        const std::optional<std::string> value = DescriptorValue(lines, key);
        // The first line that names the key, letter case aside, gives the value.
        std::optional<std::string> first;
        for (const std::string& line : lines) {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos && SameText(std::string_view(line).substr(0, equals), key)) {
                first = line.substr(equals + 1);
                break;
            }
        }
        FUZZ_CHECK(value == first, what);
    }

    // What the update check would record comes back whole at the next start.
    const std::string version = DescriptorValue(lines, "ClientVersion").value_or("");
    const std::string steps = DescriptorValue(lines, "Steps").value_or("");
    if (!TConfig::ReadsBackWhole(version) || !TConfig::ReadsBackWhole(steps))
        return 0;
    TTempDir::Write(dir.File("system.ini"), "[Config]\r\nClientVersion=0\r\n");
    TConfig config(dir.Path(), nullptr);
    config.SaveUpdate(steps, version);
    TConfig next(dir.Path(), nullptr);
    next.LoadConfig([](const platform::Exception&) {});
    FUZZ_CHECK(next.RunState().StoredVersion == version, what + "\nreads back " + fuzz::Show(next.RunState().StoredVersion));
    FUZZ_CHECK(next.RunState().StepsText == steps, what + "\nreads back " + fuzz::Show(next.RunState().StepsText));
    return 0;
}
