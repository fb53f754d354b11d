// Numbers as the script language writes and reads them: 32-bit integers and single reals,
// in the C locale whatever the program's locale is.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Decimal text of the value ("%ld").
std::string IntegerText(int32_t v);
// Six decimals ("%f").
std::string RealText(float x);
// Digits of the 32-bit pattern in radix 8 or 16 (upper case), no prefix.
std::string UnsignedText(uint32_t v, int radix);
// The decimal integer at the start of the text ("%ld": blanks, a sign, digits); 0 when
// none, saturated at the int32 range.
int32_t ScanInteger(std::string_view text);
// The real at the start of the text ("%f"); 0 when none.
float ScanReal(std::string_view text);
// Nearest int32 of a whole value: NaN gives 0, values beyond the range its ends.
int32_t SaturateToInt32(double x);
