// A small child for the console runner's tests and benchmark. Modes:
//   write [--err] HEX...   writes each hex-coded chunk to stdout (stderr), waiting until the
//                          pipe is empty before the next, so each chunk arrives in reads of
//                          its own; waits for the pipe to empty once more before exiting
//   flood-err N            N lines of 40 bytes on stderr, then "done" CR LF on stdout
//   lines N                N lines of 40 bytes (38 + CR LF) on stdout, in large writes
//   grandchild DIR         "early" CR LF, then exits while a process it started waits for
//                          DIR/go, writes "late" CR LF, waits until it was read and creates
//                          DIR/done (it gives up when DIR goes away)
//   echo                   "ready" CR LF, then each stdin line back with CR LF, "eof" CR LF at its end
//   fds                    the open descriptors, one line
//   exit N                 exits with N at once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteAll(int fd, const std::string& s)
{
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0)
            std::exit(3);
        done += static_cast<std::size_t>(n);
    }
}

// Until the reader has taken everything out of the pipe.
void WaitDrained(int fd)
{
    for (;;) {
        int pending = 0;
        if (::ioctl(fd, FIONREAD, &pending) != 0 || pending == 0)
            return;
        ::usleep(500);
    }
}

std::string FromHex(const char* hex)
{
    std::string out;
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        const char pair[3] = {hex[i], hex[i + 1], 0};
        out += static_cast<char>(std::strtoul(pair, nullptr, 16));
    }
    return out;
}

std::string Line40(long i)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "line %010ld abcdefghijklmnopqrstuv\r\n", i);
    return buf; // 38 + CR LF = 40 bytes
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    if (mode == "write") {
        int i = 2;
        int fd = 1;
        if (i < argc && std::strcmp(argv[i], "--err") == 0) {
            fd = 2;
            ++i;
        }
        for (; i < argc; ++i) {
            WriteAll(fd, FromHex(argv[i]));
            WaitDrained(fd);
        }
        return 0;
    }
    if (mode == "flood-err" || mode == "lines") {
        const long n = argc > 2 ? std::atol(argv[2]) : 0;
        const int fd = mode == "lines" ? 1 : 2;
        std::string block;
        for (long i = 0; i < n; ++i) {
            block += Line40(i);
            if (block.size() >= 65536) {
                WriteAll(fd, block);
                block.clear();
            }
        }
        WriteAll(fd, block);
        if (mode == "flood-err")
            WriteAll(1, "done\r\n");
        return 0;
    }
    if (mode == "grandchild" && argc > 2) {
        const std::string dir = argv[2];
        WriteAll(1, "early\r\n");
        if (::fork() == 0) {
            // A test that failed early removes its directory without creating go: give up then.
            while (!Exists(dir + "/go")) {
                if (!Exists(dir))
                    ::_exit(1);
                ::usleep(2000);
            }
            WriteAll(1, "late\r\n");
            WaitDrained(1);
            const int fd = ::open((dir + "/done").c_str(), O_CREAT | O_WRONLY, 0600);
            ::close(fd);
            ::_exit(0);
        }
        return 0;
    }
    if (mode == "echo") {
        WriteAll(1, "ready\r\n");
        char* line = nullptr;
        std::size_t cap = 0;
        ssize_t n;
        while ((n = ::getline(&line, &cap, stdin)) > 0) {
            std::string s(line, static_cast<std::size_t>(n));
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            WriteAll(1, s + "\r\n");
        }
        std::free(line);
        WriteAll(1, "eof\r\n");
        return 0;
    }
    if (mode == "fds") {
        DIR* d = ::opendir("/proc/self/fd");
        std::string out;
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.' || std::atoi(e->d_name) == ::dirfd(d))
                continue;
            out += out.empty() ? "" : " ";
            out += e->d_name;
        }
        ::closedir(d);
        WriteAll(1, out + "\r\n");
        return 0;
    }
    if (mode == "exit")
        return argc > 2 ? std::atoi(argv[2]) : 0;
    return 2;
}
