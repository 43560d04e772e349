#pragma once
// The name a row of a test table runs under: its own name, with every character that a
// test name may not hold made an underscore, so a failure names the row, not its number.

#include <cctype>
#include <string>

inline std::string RowName(const char* name)
{
    std::string row;
    for (const char* p = name; *p; ++p)
        row += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return row;
}
