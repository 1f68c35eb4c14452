/*
 * Holds two constant tables, one of type-code names with their values and one of script routines
 * with their signatures and C++ functions, and hands them out as spans. The arrays have static
 * storage, so the spans stay valid while the program runs. The function pointer in a routine entry
 * also selects the TVariantImpl alternative by its type.
 */
#include "zym/lib/variant_table.h"

#include "zym/lib/variant_functions.h"

namespace zym::lib {

namespace {

constexpr TVarTypeElement kVarTypeElements[] = {
    {u"varEmpty", varEmpty},       {u"varNull", varNull},         {u"varSmallint", varSmallint},
    {u"varInteger", varInteger},   {u"varSingle", varSingle},     {u"varDouble", varDouble},
    {u"varCurrency", varCurrency}, {u"varDate", varDate},         {u"varOleStr", varOleStr},
    {u"varDispatch", varDispatch}, {u"varError", varError},       {u"varBoolean", varBoolean},
    {u"varVariant", varVariant},   {u"varUnknown", varUnknown},   {u"varShortInt", varShortInt},
    {u"varByte", varByte},         {u"varWord", varWord},         {u"varLongWord", varLongWord},
    {u"varInt64", varInt64},       {u"varStrArg", varStrArg},     {u"varString", varString},
    {u"varAny", varAny},           {u"varTypeMask", varTypeMask}, {u"varArray", varArray},
    {u"varByRef", varByRef},
};

// Params are read in pairs of name and type. A function whose signature is not among the
// TVariantImpl alternatives does not compile here, so a new call shape must be added there first.
const TVariantRoutine kVariantRoutines[] = {
    {u"VarClear", {u"@v", u"Variant"}, u"", 0, false, u"TVarClearFunc", &VarClear},
    {u"VarIsNull", {u"v", u"Variant"}, u"Boolean", 0, true, u"TVarIsNullFunc", &VarIsNull},
    {u"VarIsEmpty", {u"v", u"Variant"}, u"Boolean", 0, true, u"TVarIsEmptyFunc", &VarIsEmpty},
    {u"VarType", {u"v", u"Variant"}, u"TVarType", 0, true, u"TVarTypeFunc", &VarType},
    {u"VarAsType", {u"v", u"Variant", u"VarType", u"TVarType"}, u"Variant", 0, false, u"TVarAsTypeFunc",
     &VarAsType},
    {u"VarToStr", {u"v", u"Variant"}, u"String", 0, true, u"TVarToStrFunc", &VarToStr},
};

}  // namespace

std::span<const TVarTypeElement> VarTypeElements() { return kVarTypeElements; }

std::span<const TVariantRoutine> VariantRoutines() { return kVariantRoutines; }

}  // namespace zym::lib
