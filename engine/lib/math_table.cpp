/*
 * Lists the math routines a script can call as constant data, pairing each script-side signature
 * with the C++ function that computes it. The pointer stored in an entry selects the TMathImpl
 * alternative by its type, so that alternative later tells a caller which arguments to pass.
 * Overloaded C++ names first go through typed pointer constants, because the table cannot name
 * them directly. MathRoutines hands out a view of the whole table; nothing here registers or calls
 * a routine.
 */
#include "zym/lib/math_table.h"

#include "zym/lib/math_float.h"
#include "zym/lib/math_integer.h"
#include "zym/lib/math_random.h"
#include "zym/lib/math_rounding.h"

namespace zym::lib {

namespace {

// For routines whose result depends on their arguments alone, so a call with constant arguments
// can be folded. Pi has no arguments and therefore always qualifies.
constexpr uint8_t P = kRoutinePure;
// Both bits, 1 | 2 = 3. Every entry that shares its script name with another needs the second bit;
// MaxInt has a name of its own and carries P only, although it uses the same function as the
// Integer Max.
constexpr uint8_t PO = kRoutinePure | kRoutineOverloaded;

// The overloaded C++ names, picked by signature.
constexpr double (*kMaxFloat)(double, double) = &Max;
// A bare &Max in an entry would be ambiguous, since both overloads match an alternative of the
// variant. The declared pointer type settles the choice at compile time.
constexpr int64_t (*kMaxInt)(int64_t, int64_t) = &Max;
constexpr double (*kMinFloat)(double, double) = &Min;
constexpr int64_t (*kMinInt)(int64_t, int64_t) = &Min;
constexpr int64_t (*kSignFloat)(double) = &Sign;
constexpr int64_t (*kSignInt)(int64_t) = &Sign;

// Params holds name and type pairs, so one parameter fills two of the six slots and Clamp's three
// fill them all; a fourth would not fit. The type texts must agree with the pointer's signature:
// Round takes Float and gives Integer, matching int64_t (*)(double). The random routines leave the
// pure bit clear, because folding a call would fix one draw for every run and skip the change to
// the RandomState. Entry order is registration order, so inserting or moving a line changes it.
constexpr TMathRoutine kMathRoutines[] = {
    {u"Odd", {u"i", u"Integer"}, u"Boolean", P, true, u"TOddFunc", &Odd},
    {u"Sin", {u"a", u"Float"}, u"Float", P, true, u"TSinFunc", &Sin},
    {u"Sinh", {u"a", u"Float"}, u"Float", P, true, u"TSinhFunc", &Sinh},
    {u"Cos", {u"a", u"Float"}, u"Float", P, true, u"TCosFunc", &Cos},
    {u"Cosh", {u"a", u"Float"}, u"Float", P, true, u"TCoshFunc", &Cosh},
    {u"Tan", {u"a", u"Float"}, u"Float", P, true, u"TTanFunc", &Tan},
    {u"Tanh", {u"a", u"Float"}, u"Float", P, true, u"TTanhFunc", &Tanh},
    {u"ArcSin", {u"v", u"Float"}, u"Float", P, true, u"TArcSinFunc", &ArcSin},
    {u"ArcSinh", {u"v", u"Float"}, u"Float", P, true, u"TArcSinhFunc", &ArcSinh},
    {u"ArcCos", {u"v", u"Float"}, u"Float", P, true, u"TArcCosFunc", &ArcCos},
    {u"ArcCosh", {u"v", u"Float"}, u"Float", P, true, u"TArcCoshFunc", &ArcCosh},
    {u"ArcTan", {u"v", u"Float"}, u"Float", P, true, u"TArcTanFunc", &ArcTan},
    {u"ArcTan2", {u"y", u"Float", u"x", u"Float"}, u"Float", P, true, u"TArcTan2Func", &ArcTan2},
    {u"ArcTanh", {u"v", u"Float"}, u"Float", P, true, u"TArcTanhFunc", &ArcTanh},
    {u"Cotan", {u"a", u"Float"}, u"Float", P, true, u"TCotanFunc", &Cotan},
    {u"Hypot", {u"x", u"Float", u"y", u"Float"}, u"Float", P, true, u"THypotFunc", &Hypot},
    {u"Factorial", {u"v", u"Integer"}, u"Float", P, true, u"TFactorialFunc", &Factorial},
    {u"Exp", {u"v", u"Float"}, u"Float", P, true, u"TExpFunc", &Exp},
    {u"Ln", {u"v", u"Float"}, u"Float", P, true, u"TLnFunc", &Ln},
    {u"Log2", {u"v", u"Float"}, u"Float", P, true, u"TLog2Func", &Log2},
    {u"Log10", {u"v", u"Float"}, u"Float", P, true, u"TLog10Func", &Log10},
    {u"LogN", {u"n", u"Float", u"x", u"Float"}, u"Float", P, true, u"TLogNFunc", &LogN},
    {u"Power", {u"base", u"Float", u"exponent", u"Float"}, u"Float", P, true, u"TPowerFunc", &Power},
    {u"IntPower", {u"base", u"Float", u"exponent", u"Integer"}, u"Float", P, true, u"TIntPowerFunc",
     &IntPower},
    {u"Sqrt", {u"v", u"Float"}, u"Float", P, true, u"TSqrtFunc", &Sqrt},
    {u"Int", {u"v", u"Float"}, u"Float", P, true, u"TIntFunc", &Int},
    {u"Frac", {u"v", u"Float"}, u"Float", P, true, u"TFracFunc", &Frac},
    {u"Floor", {u"v", u"Float"}, u"Integer", P, true, u"TFloorFunc", &Floor},
    {u"Ceil", {u"v", u"Float"}, u"Integer", P, true, u"TCeilFunc", &Ceil},
    {u"Trunc", {u"v", u"Float"}, u"Integer", P, true, u"TTruncFunc", &Trunc},
    {u"Round", {u"v", u"Float"}, u"Integer", P, true, u"TRoundFunc", &Round},
    {u"DegToRad", {u"a", u"Float"}, u"Float", P, true, u"TDegToRadFunc", &DegToRad},
    {u"RadToDeg", {u"a", u"Float"}, u"Float", P, true, u"TRadToDegFunc", &RadToDeg},
    {u"Sign", {u"v", u"Float"}, u"Integer", PO, true, u"TSignFunc", kSignFloat},
    {u"Sign", {u"v", u"Integer"}, u"Integer", PO, true, u"TSignIntFunc", kSignInt},
    {u"Max", {u"v1", u"Float", u"v2", u"Float"}, u"Float", PO, true, u"TMaxFunc", kMaxFloat},
    {u"Max", {u"v1", u"Integer", u"v2", u"Integer"}, u"Integer", PO, true, u"TMaxIntFunc", kMaxInt},
    {u"Min", {u"v1", u"Float", u"v2", u"Float"}, u"Float", PO, true, u"TMinFunc", kMinFloat},
    {u"Min", {u"v1", u"Integer", u"v2", u"Integer"}, u"Integer", PO, true, u"TMinIntFunc", kMinInt},
    {u"Clamp", {u"v", u"Float", u"min", u"Float", u"max", u"Float"}, u"Float", P, true, u"TClampFunc",
     &Clamp},
    // MaxInt and MinInt share the classes of the Integer Max and Min.
    {u"MaxInt", {u"v1", u"Integer", u"v2", u"Integer"}, u"Integer", P, true, u"TMaxIntFunc", kMaxInt},
    {u"MinInt", {u"v1", u"Integer", u"v2", u"Integer"}, u"Integer", P, true, u"TMinIntFunc", kMinInt},
    {u"ClampInt", {u"v", u"Integer", u"min", u"Integer", u"max", u"Integer"}, u"Integer", P, true,
     u"TClampIntFunc", &ClampInt},
    {u"Pi", {}, u"Float", P, true, u"TPiFunc", &Pi},
    {u"Gcd", {u"a", u"Integer", u"b", u"Integer"}, u"Integer", P, true, u"TGcdFunc", &Gcd},
    {u"Lcm", {u"a", u"Integer", u"b", u"Integer"}, u"Integer", P, true, u"TLcmFunc", &Lcm},
    {u"IsPrime", {u"n", u"Integer"}, u"Boolean", P, true, u"TIsPrimeFunc", &IsPrime},
    {u"LeastFactor", {u"n", u"Integer"}, u"Integer", P, true, u"TLeastFactorFunc", &LeastFactor},
    {u"Random", {}, u"Float", 0, true, u"TRandomFunc", &Random},
    {u"RandomInt", {u"range", u"Integer"}, u"Integer", 0, true, u"TRandomIntFunc", &RandomInt},
    {u"Randomize", {}, u"", 0, true, u"TRandomizeFunc", &Randomize},
    {u"RandG", {u"mean", u"Float", u"stdDev", u"Float"}, u"Float", 0, true, u"TRandGFunc", &RandG},
    {u"RandSeed", {}, u"Integer", kRandSeedFlags, true, u"TRandSeedFunc", &RandSeed},
    {u"SetRandSeed", {u"seed", u"Integer"}, u"", 0, true, u"TSetRandSeedFunc", &SetRandSeed},
};

}  // namespace

// The span refers to static constant data, so it stays valid for the whole run and callers need no
// copy.
std::span<const TMathRoutine> MathRoutines() { return kMathRoutines; }

}  // namespace zym::lib
