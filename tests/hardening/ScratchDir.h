#pragma once
// A private directory under /tmp for one test, removed with everything in it afterwards,
// and small whole-file helpers.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

class TScratchDir {
public:
    TScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "xh-deploy-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        FPath = pattern + "/";
    }
    ~TScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    // With its trailing '/'.
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + name; }

    static void Write(const std::string& fileName, const std::string& bytes)
    {
        std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + fileName);
    }
    static std::optional<std::string> Read(const std::string& fileName)
    {
        std::ifstream in(fileName, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string FPath;
};

// The packed form of a script: each byte plus 35 modulo 256.
inline std::string Pack(const std::string& script)
{
    std::string packed = script;
    for (char& c : packed)
        c = static_cast<char>(static_cast<unsigned char>(c) + 35);
    return packed;
}
