// Numbers as text and text as numbers, independent of the locale: the fixed-width fields of the
// files the program writes, the strict and lenient readers of its text files, and small text helpers.
#pragma once

#include <string>
#include <string_view>

namespace sorvel {

// E23: a real in exactly 23 characters, " 1.50000000000000E+0000" for 1.5, correctly rounded
// to 15 significant digits. E23Into writes them to out[0..22]; AppendE23 adds them to a text.
std::string E23(double x);
void E23Into(char* out, double x);
void AppendE23(std::string& out, double x);
// F(w:d): fixed notation with d decimals, right-aligned in at least w characters.
std::string Fw(double x, int w, int d);
// I(w): integer right-aligned in at least w characters; I: the digits only.
std::string Iw(long long v, int w);
std::string I(long long v);

// Locale-independent conversions: the decimal point is always ".".
// Strict forms succeed only when the whole text (blanks trimmed) is a number.
bool StrToFloatStrict(std::string_view text, double& out);
bool StrToIntStrict(std::string_view text, long long& out);
// Lenient form: reads the longest numeric prefix after leading blanks; false when there is none.
bool StrToFloatPrefix(std::string_view text, double& out);
// Shortest general form that reads back to the same double ("%.15g" widened when needed).
std::string FloatToStr(double x);

// Texts of numbers in dialogs and read-outs, as the toolkit's FloatToStrF: the value is rounded to
// `precision` significant digits, then written with `digits` decimals (Fixed), in the shorter
// plain or scientific form (General), or in scientific form with `digits` exponent digits at least
// (Exponent). Fixed falls back to scientific when the integer part needs more than `precision`
// digits.
enum class FloatFormat { General, Fixed, Exponent };
std::string FloatToStrF(double x, FloatFormat format, int precision, int digits);

std::string Trim(std::string_view s);
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);

}  // namespace sorvel
