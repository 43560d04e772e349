#include "LeftoverCleanup.h"

#include "platform/ProcessHandle.h"

#include <cstring>

using namespace platform::kernel32;

namespace {

// GBK: a byte 0x81 to 0xFE starts a double-byte character and takes the next byte with it.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string FileNamePart(const std::string& image)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(image[i]);
        if (IsLeadByte(c) && i + 1 < image.size()) {
            ++i; // its second byte is never a separator
            continue;
        }
        if (c == '/' || c == '\\' || c == ':')
            start = i + 1;
    }
    return image.substr(start);
}

std::string AsciiUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

bool ImageNameMatches(const std::string& image, const std::string& name)
{
    const std::string wanted = AsciiUpper(name);
    return AsciiUpper(FileNamePart(image)) == wanted || AsciiUpper(image) == wanted;
}

std::int32_t KillProcessByName(const std::string& name, TToolHelpBinding& binding)
{
    TUniqueHandle snapshot(binding.CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof(PROCESSENTRY32);
    std::int32_t result = 0;

    bool more = binding.Process32First(snapshot.get(), &entry);
    while (more) {
        const std::string image(entry.szExeFile, ::strnlen(entry.szExeFile, sizeof entry.szExeFile));
        if (ImageNameMatches(image, name)) {
            TUniqueHandle process(OpenProcess(PROCESS_TERMINATE, false, entry.th32ProcessID));
            result = process && TerminateProcess(process.get(), 0) ? 1 : 0;
        }
        more = binding.Process32Next(snapshot.get(), &entry);
    }
    return result;
}
