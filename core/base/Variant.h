// The typed value that report strings answer and spreadsheet cells take.
#pragma once

#include "qdexport.h"

#include <cstdint>
#include <string>
#include <variant>

struct TVarEmpty {  // an unassigned value
    bool operator==(const TVarEmpty&) const = default;
};
struct TVarNull {  // an explicit "no value"
    bool operator==(const TVarNull&) const = default;
};
struct TVarDate {  // a date-time: days since 1899-12-30
    double Days = 0;
    bool operator==(const TVarDate&) const = default;
};

using Variant = std::variant<TVarEmpty, TVarNull, std::string, int32_t, double, TVarDate>;

inline bool VarIsEmpty(const Variant& v) { return std::holds_alternative<TVarEmpty>(v); }
inline bool VarIsNull(const Variant& v) { return std::holds_alternative<TVarNull>(v); }
// Text of a value as the user sees it: empty and null give "", numbers use the
// current decimal separator, dates the short date and (unless midnight) long time.
QD_API std::string VarToStr(const Variant& v);
// Name of the held type: "empty", "null", "string", "integer", "double", "date".
QD_API const char* VarTypeName(const Variant& v);
