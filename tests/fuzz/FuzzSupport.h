#pragma once
// Shared bits of the fuzz targets: a check that stops the run with a message (libFuzzer
// keeps the input that made it fail), lines as a profile file has them, and how many
// lines two texts share in order.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n%s\n", what, detail.c_str());
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                                                              \
    do {                                                                                                           \
        if (!(condition))                                                                                          \
            ::fuzz::Fail(#condition, (detail));                                                                    \
    } while (false)

// Printable form of bytes for a failure message.
inline std::string Show(std::string_view bytes)
{
    std::string out = "\"";
    for (const unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// The lines of a text without their ends: CR LF, LF and CR each end one.
inline std::vector<std::string> TextLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

// The length of the longest run of lines both lists hold in the same order. An edit
// changes a few lines in one place: the common start and end are counted first.
inline std::size_t CommonLines(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
    std::vector<std::size_t> row(m + 1, 0), next(m + 1, 0);
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;)
            next[j] = a[head + i] == b[head + j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        std::swap(row, next);
    }
    return head + tail + row[0];
}

// The first line of `data` (up to LF) is cut off into `line`.
inline std::string_view TakeLine(std::string_view& data)
{
    const std::size_t lf = data.find('\n');
    const std::string_view line = data.substr(0, lf);
    data.remove_prefix(lf == std::string_view::npos ? data.size() : lf + 1);
    return line;
}

} // namespace fuzz
