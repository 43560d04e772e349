// packer <in> <out>: packs a script for publication. Each byte of the output is the byte of
// the input at the same position plus 35, modulo 256; nothing else is added.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <in> <out>\n", argv[0]);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "packer: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "packer: %s: %s\n", argv[2], std::strerror(errno));
        std::fclose(in);
        return 1;
    }
    std::vector<unsigned char> buffer(64 * 1024);
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        for (std::size_t i = 0; i < n; ++i)
            buffer[i] = static_cast<unsigned char>(buffer[i] + 35);
        if (n > 0 && std::fwrite(buffer.data(), 1, n, out) != n) {
            std::fprintf(stderr, "packer: %s: %s\n", argv[2], std::strerror(errno));
            ok = false;
            break;
        }
        if (n < buffer.size()) {
            if (std::ferror(in)) {
                std::fprintf(stderr, "packer: %s: %s\n", argv[1], std::strerror(errno));
                ok = false;
            }
            break;
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0 && ok) {
        std::fprintf(stderr, "packer: %s: %s\n", argv[2], std::strerror(errno));
        ok = false;
    }
    if (!ok)
        std::remove(argv[2]); // never leave a half-packed file that looks like a good one
    return ok ? 0 : 1;
}
