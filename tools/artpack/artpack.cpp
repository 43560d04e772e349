// The art packer: turns the window's bitmap files into the pixels the program draws from,
// ready in its read-only data, so start-up neither unpacks nor converts a picture and the
// pictures cost no memory of their own until they are drawn.
//
//   artpack PIXELS TABLE picture.bmp ...
//
// PIXELS receives every picture's 32-bit pixels (0xFFRRGGBB in this machine's byte order,
// top row first), each picture starting on a 64-byte boundary. TABLE receives a C++ source
// that takes PIXELS into the program and lists each picture (the file's name without
// ".bmp") with its size and where its pixels start.

#include "BmpReader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

std::string BaseName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
        name.resize(name.size() - 4);
    return name;
}

// Names and paths go into C++ and assembler strings: only plain characters are let through.
bool Plain(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: artpack PIXELS TABLE picture.bmp ...\n");
        return 2;
    }
    const std::string pixelsPath = argv[1], tablePath = argv[2];
    if (!Plain(pixelsPath)) {
        std::fprintf(stderr, "artpack: %s: the path may hold only plain characters\n", pixelsPath.c_str());
        return 1;
    }
    std::string pixels;
    std::ostringstream entries;
    for (int i = 3; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string name = BaseName(path);
        std::string file;
        if (!ReadFile(path, file)) {
            std::fprintf(stderr, "artpack: %s: cannot be read\n", path.c_str());
            return 1;
        }
        const auto picture = artpack::ReadBitmap(file);
        if (!picture || !Plain(name)) {
            std::fprintf(stderr, "artpack: %s: not an uncompressed 24-bit bitmap with a plain name\n", path.c_str());
            return 1;
        }
        pixels.resize((pixels.size() + 63) & ~std::size_t(63), '\0');
        entries << "    {\"" << name << "\", " << picture->Width << ", " << picture->Height << ", " << pixels.size()
                << "},\n";
        const std::size_t bytes = picture->Rows.size() * sizeof(std::uint32_t);
        const std::size_t at = pixels.size();
        pixels.resize(at + bytes);
        std::memcpy(pixels.data() + at, picture->Rows.data(), bytes);
    }
    std::ostringstream table;
    table << "// Made by tools/artpack at build time; not to be edited.\n"
             "#include \"ArtPacked.h\"\n\n"
             "// The pixels, straight from the file the packer wrote beside this source.\n"
             "__asm__(\".section .rodata\\n\"\n"
             "        \".balign 64\\n\"\n"
             "        \".globl xh_art_pixels\\n\"\n"
             "        \".hidden xh_art_pixels\\n\"\n"
             "        \".type xh_art_pixels, %object\\n\"\n"
             "        \"xh_art_pixels:\\n\"\n"
             "        \".incbin \\\""
          << pixelsPath
          << "\\\"\\n\"\n"
             "        \".size xh_art_pixels, "
          << pixels.size()
          << "\\n\"\n"
             "        \".previous\\n\");\n\n"
             "const TPackedPicture PackedArt[] = {\n"
          << entries.str()
          << "};\n"
             "const std::size_t PackedArtCount = sizeof PackedArt / sizeof PackedArt[0];\n";
    if (!WriteFile(pixelsPath, pixels) || !WriteFile(tablePath, table.str())) {
        std::fprintf(stderr, "artpack: the output cannot be written\n");
        return 1;
    }
    return 0;
}
