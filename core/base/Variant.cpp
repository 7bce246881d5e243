#include "Variant.h"

#include "misc.h"

#include <charconv>
#include <cmath>

namespace {

// Up to 15 significant digits, the shortest form that shows them, like the
// user interface's general number format.
std::string FloatToStr(double x) {
    if (!std::isfinite(x)) return std::isnan(x) ? "NAN" : (x > 0 ? "INF" : "-INF");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    auto dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, FormatSettings().DecimalSeparator);
    return s;
}

}  // namespace

std::string VarToStr(const Variant& v) {
    struct {
        std::string operator()(const TVarEmpty&) const { return {}; }
        std::string operator()(const TVarNull&) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return FloatToStr(d); }
        std::string operator()(const TVarDate& d) const { return FormatDateTime("c", d.Days); }
    } visitor;
    return std::visit(visitor, v);
}

const char* VarTypeName(const Variant& v) {
    static const char* const names[] = {"empty", "null", "string", "integer", "double", "date"};
    return names[v.index()];
}
