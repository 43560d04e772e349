#include "UpdateDescriptor.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <cstring>

namespace update {

std::vector<std::string> SplitBodyLines(const std::string& body)
{
    const std::size_t end = std::min(body.size(), std::strlen(body.c_str()));
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < end) {
        const char c = body[pos];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(body, start, pos - start);
            pos += (c == '\r' && pos + 1 < end && body[pos + 1] == '\n') ? 2 : 1;
            start = pos;
        } else {
            ++pos;
        }
    }
    if (start < end)
        lines.emplace_back(body, start, end - start);
    return lines;
}

std::optional<std::string> DescriptorValue(const std::vector<std::string>& lines, const std::string& key)
{
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && platform::ascii::SameText(std::string_view(line).substr(0, equals), key))
            return line.substr(equals + 1);
    }
    return std::nullopt;
}

} // namespace update
