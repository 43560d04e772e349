#pragma once
// A command line cut into its words the way the console runner's original system does it:
// the program is the first word, up to the closing quote when it starts with one and up to
// the first blank otherwise, with no escapes; the arguments follow the C runtime's rules
// (blanks separate words, quotes group them and are removed, backslashes are literal except
// before a quote, "" inside quotes is one quote). Nothing else is touched, so "3%" stays "3%".

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program word followed by the argument words; empty for a blank command line.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine);

} // namespace platform
