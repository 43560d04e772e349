#pragma once
// The packed form of a script, as the publisher ships System.dll and OutPut.dll: each byte
// plus 35 modulo 256. For std::string and QByteArray alike.

#include <string>

template <class Bytes>
Bytes Packed(Bytes script)
{
    for (char& c : script)
        c = static_cast<char>(static_cast<unsigned char>(c) + 35);
    return script;
}

inline std::string Packed(const char* script) { return Packed(std::string(script)); }
