/*
 * Turns a Variant into display text or a type name; the visitor has one overload per alternative,
 * so a new alternative without one fails to compile.
 */
#include "Variant.h"

#include "DateForms.h"
#include "misc.h"

std::string VarToStr(const Variant& v) {
    struct {
        std::string operator()(const TVarEmpty&) const { return {}; }
        std::string operator()(const TVarNull&) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return FloatToStr(d); }
        std::string operator()(const TVarDate& d) const { return ShownDateOrDateTime(d.Days); }
    } visitor;
    return std::visit(visitor, v);
}

const char* VarTypeName(const Variant& v) {
    // Indexed by v.index(), so the order must match the alternatives of Variant.
    static const char* const names[] = {"empty", "null", "string", "integer", "double", "date"};
    return names[v.index()];
}
