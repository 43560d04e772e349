#pragma once
// The update descriptor Version.inf: name=value lines, read as bytes.

#include <optional>
#include <string>
#include <vector>

namespace update {

// The body's lines: a line ends at CR LF, a lone LF or a lone CR; the first NUL ends the
// text. A line break at the very end adds no empty line, so an empty body has no lines and
// a body of one line break has one empty line.
std::vector<std::string> SplitBodyLines(const std::string& body);

// The value of the first line that holds "=" and whose part before its first "=" equals
// key, letter case aside; everything after that "=", untrimmed. Nothing when no line has it.
std::optional<std::string> DescriptorValue(const std::vector<std::string>& lines, const std::string& key);

} // namespace update
