// Numbers read from data ("." or "," as the decimal separator) and written for
// people (the current decimal separator).
#pragma once

#include "qdexport.h"

#include <cstdint>
#include <string>
#include <string_view>

QD_API long double StrToFloatDef(std::string_view s, long double def);
QD_API bool TryStrToFloat(std::string_view s, long double& out);
// A number as people type it: StrToFloatDef's forms, digits grouped by three
// with blanks, no-break or thin spaces ("3 250,5"), and an optional trailing
// `unit` ("3250,5 м" where the unit is "м"). False for anything else.
QD_API bool TryTypedNumber(std::string_view s, std::string_view unit, long double& out);
// Whole decimal number (optional sign, digits, surrounding blanks); false if not
// one or out of range.
QD_API bool TryStrToInt64(std::string_view s, int64_t& out);
QD_API bool TryStrToInt(std::string_view s, int32_t& out);
QD_API int32_t StrToIntDef(std::string_view s, int32_t def);
QD_API int64_t StrToInt64Def(std::string_view s, int64_t def);
QD_API std::string SmartFloatToStr(double x);
// x with a fixed number of decimals and the current decimal separator ("%.2f").
QD_API std::string FormatFixed(double x, int decimals);
// The same with the decimal point whatever the locale, for files that always have it.
QD_API std::string FormatFixedPoint(double x, int decimals);
// x with at most `decimals` decimals, trailing zeros and separator dropped
// ("0.##" for 2), in the current decimal separator; and with the point.
QD_API std::string FormatFloatMaxDecimals(double x, int decimals);
QD_API std::string FormatMaxDecimalsPoint(double x, int decimals);
// Up to 15 significant digits, the shortest form that shows them ("%.15g"), in
// the current decimal separator: the user interface's general number format.
QD_API std::string FloatToStr(double x);
// A number written with the decimal point, in the current decimal separator.
QD_API std::string LocalDecimalSeparator(std::string s);
