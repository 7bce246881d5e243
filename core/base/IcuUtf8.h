// UTF-8 strings to and from ICU's UTF-16 strings; internal to the base layer.
#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

inline std::string ToUtf8(const icu::UnicodeString& u) {
    std::string s;
    u.toUTF8String(s);
    return s;
}

inline icu::UnicodeString FromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
}
