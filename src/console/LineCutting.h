#pragma once
// How console output becomes lines: only CR ends a line; every other byte below 32 (LF and
// tab among them) is dropped, bytes 32 to 255 are kept as they are. A line may arrive in
// any number of pieces.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace console {

// The first byte below 32 at or after pos, or size: eight bytes at a time, since almost
// every byte of console output is text.
inline std::size_t NextControlByte(const char* p, std::size_t pos, std::size_t size)
{
    static_assert(std::endian::native == std::endian::little, "the lowest byte of a word comes first");
    constexpr std::uint64_t Spaces = 0x2020202020202020ULL;
    constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
    while (pos + 8 <= size) {
        std::uint64_t w;
        std::memcpy(&w, p + pos, 8);
        // High bit set in each byte below 32 (and perhaps in bytes above the first such one,
        // through the borrow, which is why only the lowest counts).
        if (const std::uint64_t below = (w - Spaces) & ~w & HighBits)
            return pos + static_cast<std::size_t>(std::countr_zero(below) / 8);
        pos += 8;
    }
    while (pos < size && static_cast<unsigned char>(p[pos]) >= 32)
        ++pos;
    return pos;
}

// Cuts stream[pos, end) into lines. `line` holds the line put together so far, from
// earlier pieces, and keeps what follows the last CR. For each whole line, `pos` is moved
// past its CR and `line` emptied first, then deliver(st) runs with the line: so a deliver
// that raises leaves neither the line behind as the start of a later one nor its bytes to
// be cut again.
template <class TDeliver>
void CutLines(std::string_view stream, std::size_t& pos, std::string& line, TDeliver&& deliver)
{
    const char* const data = stream.data();
    const std::size_t size = stream.size();
    std::string st; // deliver's copy: the line buffer may change while it runs
    while (pos < size) {
        const std::size_t text = NextControlByte(data, pos, size);
        if (text == size) {
            line.append(data + pos, text - pos);
            pos = size;
            break;
        }
        if (data[text] != '\r') {
            line.append(data + pos, text - pos);
            pos = text + 1;
            continue;
        }
        if (line.empty()) {
            st.assign(data + pos, text - pos);
        } else {
            line.append(data + pos, text - pos);
            st.assign(line);
            line.clear();
        }
        pos = text + 1;
        deliver(static_cast<const std::string&>(st));
    }
}

} // namespace console
