#pragma once
// Profile files ("[Section]" lines followed by "Key=Value" lines), read and written with
// the rules the configuration relies on:
//
// - Section and key names match without regard to ASCII letter case. Bytes of a
//   double-byte (GBK) character are compared as they stand, so two different Chinese
//   names never match because a trail byte happens to be a letter.
// - Blanks (space, tab, vertical tab, form feed) around names and values are dropped.
// - A value enclosed in one pair of the same quote character, either ' or ", loses that
//   pair: 'a b' and "a b" both read as a b; "a b' keeps its quotes. Nothing is trimmed
//   inside the quotes, which is how a value keeps leading or trailing blanks.
// - The first section of a name is the only one seen, for reading and for writing; within
//   it the first line of a key is the only one seen. Later duplicates stay in the file.
// - A line whose first non-blank character is ';' is a comment. A line "[Name]" starts a
//   section (anything after the first ']' is ignored); any other non-blank line is a key
//   line, "Key" alone being a key with an empty value. Lines before the first section
//   belong to no section.
// - Lines end in LF, CR LF or CR; a file may mix them.
// - A key that is present with an empty value reads as empty, not as the default.
// - A value is delivered through a buffer of `size` bytes: at most size - 1 bytes of it
//   are seen. The value is cut at a NUL byte, as a C string would be.
//
// A write changes the least it can: the key's line becomes "Key=Value" (the key spelled
// as the file spells it, the line keeping its own line end); a missing key is added after
// the last key line of its section (or right after the section's header); a missing
// section is added at the end. Every other byte of the file stays as it was. New lines end
// like the first line of the file that has an end, or in CR LF in a file without one; a
// line inserted before a line that starts with LF ends in CR LF rather than CR alone, so
// that the two cannot merge into one line end.
// The file is replaced as a whole: the new text goes to a temporary file in the same
// directory, is flushed to disk and renamed over the old one, so a crash leaves either the
// old or the new file, never a half-written one. A file that is a symbolic link is written
// through the link; the old file's permission bits (and, where allowed, owner) are kept.
// A write of the value a key's line already holds (as written, quotes and inner spacing
// included) leaves the file alone.

#include "Errors.h"

#include <string>
#include <string_view>

namespace platform {

// The buffer size the tool reads its values through.
constexpr DWORD PROFILE_BUFFER_SIZE = 2048;

// The value of `key` in `section` of `fileName`, or `defaultValue` (without its trailing
// blanks) when the file, the section or the key is missing or the file cannot be read.
// Either way at most size - 1 bytes; size 0 gives an empty text.
std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view defaultValue, DWORD size,
                                     const std::string& fileName);

// Sets `key` in `section` of `fileName` to `value`, creating the file and the section
// where missing. False, with the thread's last error set, when the file could not be
// written; the old file is then unchanged. Names that could not be read back as written
// (empty, or holding a line end, a NUL, '=' in a key, ']' in a section, a section ending
// in the lead byte of a double-byte character without its trail byte, a key starting
// with '[' or ';') and values holding a line end or a NUL are refused with
// ERROR_INVALID_PARAMETER, so a value can never inject lines into the file. An existing
// file that this process may not write is refused with ERROR_ACCESS_DENIED.
bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& fileName);

} // namespace platform
