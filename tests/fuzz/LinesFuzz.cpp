// Console output cut into lines. Input: a byte that sets where the output is split into
// pieces, then the output. However it arrives, the lines are those a byte-by-byte reading
// of the rules gives: only CR ends a line, other bytes below 32 are dropped.

#include "FuzzSupport.h"

#include "console/LineCutting.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = data[0] % 17 + 1;
    const std::string_view output(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> expected;
    std::string expectedRest;
    for (const unsigned char b : output) {
        if (b == '\r') {
            expected.push_back(expectedRest);
            expectedRest.clear();
        } else if (b >= 32) {
            expectedRest += static_cast<char>(b);
        }
    }

    // The stream grows piece by piece, as the reader appends, and each cut resumes at pos.
    std::string stream;
    std::string line;
    std::size_t pos = 0;
    std::vector<std::string> got;
    for (std::size_t at = 0; at < output.size(); at += piece) {
        stream.append(output.substr(at, piece));
        console::CutLines(stream, pos, line, [&](const std::string& st) {
            FUZZ_CHECK(line.empty(), "the line is handed over before the buffer is emptied");
            got.push_back(st);
        });
        FUZZ_CHECK(pos == stream.size(), fuzz::Show(output));
    }
    FUZZ_CHECK(got == expected, fuzz::Show(output));
    FUZZ_CHECK(line == expectedRest, fuzz::Show(output));
    return 0;
}
