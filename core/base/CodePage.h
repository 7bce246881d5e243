// Conversion between the station's 8-bit code pages and UTF-8.
#pragma once

#include "qdexport.h"

#include <string>
#include <string_view>
#include <vector>

enum class TCodePage { Ansi1251, Oem866 };

// Decodes 8-bit text; every byte maps to a character (Windows-1251 0x98 gives
// U+0098). Never fails.
QD_API std::string DecodeCodePage(std::string_view bytes, TCodePage cp);
// Encodes UTF-8; a character the code page lacks (and invalid UTF-8) becomes "?".
QD_API std::string EncodeCodePage(std::string_view utf8, TCodePage cp);

// The first character of UTF-8 text that the code page cannot hold (as UTF-8),
// or the empty text when every character fits; station files would get "?".
QD_API std::string FirstUnencodable(std::string_view utf8, TCodePage cp = TCodePage::Ansi1251);

// Decodes a text file's bytes: a UTF-8 or UTF-16 byte-order mark makes it
// Unicode (the mark is dropped), otherwise it is 8-bit text in `cp`.
QD_API std::string DecodeText(std::string_view bytes, TCodePage cp = TCodePage::Ansi1251);
// Whether the bytes begin with a UTF-8 or UTF-16 byte-order mark.
QD_API bool HasByteOrderMark(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
QD_API bool IsValidUtf8(std::string_view bytes);
// Text that may be UTF-8 or Windows-1251, such as file names copied from
// Windows: valid UTF-8 stays as it is, anything else is decoded as Windows-1251.
QD_API std::string Utf8OrAnsi(std::string_view bytes);

inline std::string AnsiToUtf8(std::string_view b) { return DecodeCodePage(b, TCodePage::Ansi1251); }
inline std::string Utf8ToAnsi(std::string_view s) { return EncodeCodePage(s, TCodePage::Ansi1251); }
inline std::string OemToUtf8(std::string_view b) { return DecodeCodePage(b, TCodePage::Oem866); }
inline std::string Utf8ToOem(std::string_view s) { return EncodeCodePage(s, TCodePage::Oem866); }

// Splits text into lines at CR LF, LF or a lone CR; a final line end adds no
// empty line.
QD_API void SplitLines(std::string_view text, std::vector<std::string>& lines);
