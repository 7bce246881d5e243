// Numbers read from data ("." or "," as the decimal separator) and written for
// people (the current decimal separator).
#pragma once

#include "qdexport.h"

#include <cstdint>
#include <string>
#include <string_view>

QD_API long double StrToFloatDef(std::string_view s, long double def);
// Whole decimal number (optional sign, digits, surrounding blanks); false if not one.
QD_API bool TryStrToInt(std::string_view s, int32_t& out);
QD_API int32_t StrToIntDef(std::string_view s, int32_t def);
QD_API std::string SmartFloatToStr(double x);
// x with a fixed number of decimals and the current decimal separator ("%.2f").
QD_API std::string FormatFixed(double x, int decimals);
