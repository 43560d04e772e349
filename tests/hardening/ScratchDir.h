#pragma once
// The deployment tests' scratch directory, and the packed form of a script.

#include "common/TempDir.h"

#include <string>

using TScratchDir = TTempDir;

// The packed form of a script: each byte plus 35 modulo 256.
inline std::string Pack(const std::string& script)
{
    std::string packed = script;
    for (char& c : packed)
        c = static_cast<char>(static_cast<unsigned char>(c) + 35);
    return packed;
}
