// The rounding routines of the math library and Sign of a Float.
//
// The Integer results are 64-bit. A NaN, an infinity or a value whose
// result lies outside the Integer range raises EInvalidOp "Invalid floating
// point operation", as converting such a value does in the float unit.
#pragma once

#include <cstdint>

namespace zym::lib {

double Int(double v);   // toward zero, as a Float
double Frac(double v);  // v - Int(v), with the sign of v
int64_t Floor(double v);
int64_t Ceil(double v);
int64_t Trunc(double v);
// Nearest integer; ties go to the even neighbour (Round(2.5) = 2).
int64_t Round(double v);
// -1, 0 or 1; NaN gives 0.
int64_t Sign(double v);

}  // namespace zym::lib
