// Writes N lines of 40 bytes (38 + CR LF) to standard output in 64 KiB writes; with no
// argument it exits at once. The lines are made once, so the child is never what limits
// the readers.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

bool WriteAll(const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t w = ::write(1, data + done, size - done);
        if (w <= 0)
            return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 0;
    constexpr long PerBlock = 65536 / 40;
    std::string block;
    char line[64];
    for (long i = 0; i < PerBlock; ++i) {
        std::snprintf(line, sizeof line, "line %010ld abcdefghijklmnopqrstuv\r\n", i);
        block += line;
    }
    for (long left = n; left > 0; left -= PerBlock) {
        const long lines = left < PerBlock ? left : PerBlock;
        if (!WriteAll(block.data(), static_cast<std::size_t>(lines) * 40))
            return 1;
    }
    return 0;
}
