#include "lib/string_routines.h"

#include "exec/dynarray.h"
#include "lib/string_case.h"
#include "lib/string_compare.h"
#include "lib/string_conv.h"
#include "lib/string_delim.h"
#include "lib/string_format.h"
#include "lib/string_gettext.h"
#include "lib/string_repeat.h"
#include "lib/string_search.h"
#include "lib/string_slice.h"
#include "lib/string_split.h"
#include "lib/string_trim.h"
#include "util/celldata.h"

namespace zym::lib {

namespace {

// ---- reading arguments

int64_t I(const TStringCall& c, size_t i) { return c.Args[i].ToInt64(); }
double F(const TStringCall& c, size_t i) { return c.Args[i].ToDouble(); }
bool B(const TStringCall& c, size_t i) { return c.Args[i].ToBoolean(); }
UnicodeString S(const TStringCall& c, size_t i) { return c.Args[i].ToString(); }
const FormatSettings& Fs(const TStringCall& c) { return c.Settings ? *c.Settings : DefaultFormatSettings(); }

// The cell a var argument stands for.
Variant& VarCell(TStringCall& c, size_t i) {
  Variant& v = c.Args[i];
  if (v.vt == vkRefStack) return *v.u.ref;
  if (v.vt == vkRefBlock) return v.u.blk->Cells()[v.aux];
  return v;
}

// The string of a var argument, taken out of its cell so that an edit of
// a uniquely held string needs no copy; PutVarString puts it back.
UnicodeString TakeVarString(Variant& cell) {
  UnicodeString s = cell.ToString();
  cell.SetString(UnicodeString());
  return s;
}
void PutVarString(Variant& cell, UnicodeString s) { cell.SetString(std::move(s)); }

// The string cells of an array of string argument; none for nil.
std::span<const Variant> StringCells(const TStringCall& c, size_t i) {
  TRefCountedObject* obj = c.Args[i].ToInterface();
  if (!obj) return {};
  ZYM_ASSERT(obj->Class().InheritsFrom(TScriptDynamicArray::StaticClass()), "zymMagicExprs");
  auto* arr = static_cast<TScriptDynamicArray*>(obj);
  if (arr->ArrayLength() == 0) return {};
  return {arr->ElementCells(0), size_t(arr->ArrayLength()) * size_t(arr->ElementSize())};
}

// ---- results

void Str(TStringCall& c, UnicodeString s) { c.Result.SetString(std::move(s)); }
void Int(TStringCall& c, int64_t v) { c.Result.SetInt(v); }
void Bool(TStringCall& c, bool v) { c.Result.SetBool(v); }
void Flt(TStringCall& c, double v) { c.Result.SetDouble(v); }

// ---- adapters, one per routine, in table order

void DoChr(TStringCall& c) { Str(c, Chr(I(c, 0))); }
void DoIntToStr(TStringCall& c) { Str(c, IntToStr(I(c, 0))); }
void DoStrToInt(TStringCall& c) { Int(c, StrToInt(S(c, 0))); }
void DoStrToIntDef(TStringCall& c) { Int(c, StrToIntDef(S(c, 0), I(c, 1))); }
void DoVarToIntDef(TStringCall& c) { Int(c, VarToIntDef(c.Args[0], I(c, 1))); }
void DoIntToHex(TStringCall& c) { Str(c, IntToHex(I(c, 0), I(c, 1))); }
void DoHexToInt(TStringCall& c) { Int(c, HexToInt(S(c, 0))); }
void DoIntToBin(TStringCall& c) { Str(c, IntToBin(I(c, 0), I(c, 1))); }
void DoBoolToStr(TStringCall& c) { Str(c, BoolToStr(B(c, 0))); }
void DoStrToBool(TStringCall& c) { Bool(c, StrToBool(S(c, 0))); }
void DoFloatToStr(TStringCall& c) { Str(c, FloatToStr(F(c, 0), I(c, 1), Fs(c))); }
void DoStrToFloat(TStringCall& c) { Flt(c, StrToFloat(S(c, 0), Fs(c))); }
void DoStrToFloatDef(TStringCall& c) { Flt(c, StrToFloatDef(S(c, 0), F(c, 1), Fs(c))); }
void DoVarToFloatDef(TStringCall& c) { Flt(c, VarToFloatDef(c.Args[0], F(c, 1), Fs(c))); }
void DoFormat(TStringCall& c) { Str(c, Format(S(c, 0), c.OpenArray, Fs(c))); }
void DoCharAt(TStringCall& c) { Str(c, CharAt(S(c, 0), I(c, 1))); }
void DoDelete(TStringCall& c) {
  Variant& cell = VarCell(c, 0);
  UnicodeString s = TakeVarString(cell);
  Delete(s, I(c, 1), I(c, 2));
  PutVarString(cell, std::move(s));
}
void DoInsert(TStringCall& c) {
  const UnicodeString src = S(c, 0);  // read before the variable changes: it may be the same
  Variant& cell = VarCell(c, 1);
  UnicodeString s = TakeVarString(cell);
  Insert(src, s, I(c, 2));
  PutVarString(cell, std::move(s));
}
void DoLowerCase(TStringCall& c) { Str(c, LowerCase(S(c, 0))); }
void DoAnsiLowerCase(TStringCall& c) { Str(c, AnsiLowerCase(S(c, 0))); }
void DoUpperCase(TStringCall& c) { Str(c, UpperCase(S(c, 0))); }
void DoAnsiUpperCase(TStringCall& c) { Str(c, AnsiUpperCase(S(c, 0))); }
void DoPos(TStringCall& c) { Int(c, Pos(S(c, 0), S(c, 1))); }
void DoPosEx(TStringCall& c) { Int(c, PosEx(S(c, 0), S(c, 1), I(c, 2))); }
void DoRevPos(TStringCall& c) { Int(c, RevPos(S(c, 0), S(c, 1))); }
void DoSetLength(TStringCall& c) {
  Variant& cell = VarCell(c, 0);
  UnicodeString s = TakeVarString(cell);
  SetLength(s, I(c, 1));
  PutVarString(cell, std::move(s));
}
void DoTrimLeft(TStringCall& c) { Str(c, TrimLeft(S(c, 0))); }
void DoTrimRight(TStringCall& c) { Str(c, TrimRight(S(c, 0))); }
void DoTrim(TStringCall& c) { Str(c, Trim(S(c, 0))); }
void DoSameText(TStringCall& c) { Bool(c, SameText(S(c, 0), S(c, 1))); }
void DoCompareText(TStringCall& c) { Int(c, CompareText(S(c, 0), S(c, 1))); }
void DoAnsiCompareText(TStringCall& c) { Int(c, AnsiCompareText(S(c, 0), S(c, 1))); }
void DoCompareStr(TStringCall& c) { Int(c, CompareStr(S(c, 0), S(c, 1))); }
void DoAnsiCompareStr(TStringCall& c) { Int(c, AnsiCompareStr(S(c, 0), S(c, 1))); }
void DoIsDelimiter(TStringCall& c) { Bool(c, IsDelimiter(S(c, 0), S(c, 1), I(c, 2))); }
void DoLastDelimiter(TStringCall& c) { Int(c, LastDelimiter(S(c, 0), S(c, 1))); }
void DoFindDelimiter(TStringCall& c) { Int(c, FindDelimiter(S(c, 0), S(c, 1), I(c, 2))); }
void DoQuotedStr(TStringCall& c) { Str(c, QuotedStr(S(c, 0), S(c, 1))); }
void DoCopy(TStringCall& c) { Str(c, Copy(S(c, 0), I(c, 1), I(c, 2))); }
void DoLeftStr(TStringCall& c) { Str(c, LeftStr(S(c, 0), I(c, 1))); }
void DoRightStr(TStringCall& c) { Str(c, RightStr(S(c, 0), I(c, 1))); }
void DoMidStr(TStringCall& c) { Str(c, MidStr(S(c, 0), I(c, 1), I(c, 2))); }
void DoSubStr(TStringCall& c) { Str(c, SubStr(S(c, 0), I(c, 1))); }
void DoSubString(TStringCall& c) { Str(c, SubString(S(c, 0), I(c, 1), I(c, 2))); }
void DoStringOfChar(TStringCall& c) { Str(c, StringOfChar(S(c, 0), I(c, 1))); }
void DoStringOfString(TStringCall& c) { Str(c, StringOfString(S(c, 0), I(c, 1))); }
void DoDupeString(TStringCall& c) { Str(c, DupeString(S(c, 0), I(c, 1))); }
void DoStrBeginsWith(TStringCall& c) { Bool(c, StrBeginsWith(S(c, 0), S(c, 1))); }
void DoStrEndsWith(TStringCall& c) { Bool(c, StrEndsWith(S(c, 0), S(c, 1))); }
void DoStrAfter(TStringCall& c) { Str(c, StrAfter(S(c, 0), S(c, 1))); }
void DoStrBefore(TStringCall& c) { Str(c, StrBefore(S(c, 0), S(c, 1))); }
void DoStrSplit(TStringCall& c) {
  ZYM_ASSERT(c.StringType != nullptr, "zymMagicExprs");
  std::vector<UnicodeString> pieces = StrSplit(S(c, 0), S(c, 1));
  Ref<TScriptDynamicArray> arr = TScriptDynamicArray::Create(c.StringType);
  if (!pieces.empty()) {
    Variant* cells = arr->AppendEmpty(int32_t(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) cells[i].SetString(std::move(pieces[i]));
  }
  c.Result.SetObject(arr.get());
}
void DoStrJoin(TStringCall& c) { Str(c, StrJoin(StringCells(c, 0), S(c, 1))); }
void DoReverseString(TStringCall& c) { Str(c, ReverseString(S(c, 0))); }
void DoGetText(TStringCall& c) { Str(c, GetText(c.Exec, S(c, 0))); }

constexpr uint8_t P = kStringRoutinePure;
constexpr std::u16string_view kStr = u"String", kInt = u"Integer", kBool = u"Boolean", kFloat = u"Float";

const TStringRoutine kRoutines[] = {
    {u"Chr", {u"i", kInt}, kStr, P, u"TChrFunc", DoChr},
    {u"IntToStr", {u"i", kInt}, kStr, P, u"TIntToStrFunc", DoIntToStr},
    {u"StrToInt", {u"str", kStr}, kInt, P, u"TStrToIntFunc", DoStrToInt},
    {u"StrToIntDef", {u"str", kStr, u"def", kInt}, kInt, P, u"TStrToIntDefFunc", DoStrToIntDef},
    {u"VarToIntDef", {u"val", u"Variant", u"def", kInt}, kInt, P, u"TStrToIntDefFunc", DoVarToIntDef},
    {u"IntToHex", {u"v", kInt, u"digits", kInt}, kStr, P, u"TIntToHexFunc", DoIntToHex},
    {u"HexToInt", {u"hexa", kStr}, kInt, P, u"THexToIntFunc", DoHexToInt},
    {u"IntToBin", {u"v", kInt, u"digits", kInt}, kStr, P, u"TIntToBinFunc", DoIntToBin},
    {u"BoolToStr", {u"b", kBool}, kStr, P, u"TBoolToStrFunc", DoBoolToStr},
    {u"StrToBool", {u"str", kStr}, kBool, P, u"TStrToBoolFunc", DoStrToBool},
    {u"FloatToStr", {u"f", kFloat, u"p=99", kInt}, kStr, P, u"TFloatToStrFunc", DoFloatToStr},
    {u"StrToFloat", {u"str", kStr}, kFloat, P, u"TStrToFloatFunc", DoStrToFloat},
    {u"StrToFloatDef", {u"str", kStr, u"def", kFloat}, kFloat, P, u"TStrToFloatDefFunc", DoStrToFloatDef},
    {u"VarToFloatDef", {u"val", u"Variant", u"def", kFloat}, kFloat, P, u"TStrToFloatDefFunc", DoVarToFloatDef},
    {u"Format", {u"fmt", kStr, u"args", u"array of const"}, kStr, P, u"TFormatFunc", DoFormat},
    {u"CharAt", {u"s", kStr, u"x", kInt}, kStr, P, u"TCharAtFunc", DoCharAt},
    {u"Delete", {u"@S", kStr, u"index", kInt, u"Len", kInt}, {}, 0, u"TDeleteFunc", DoDelete},
    {u"Insert", {u"src", kStr, u"@S", kStr, u"index", kInt}, {}, 0, u"TInsertFunc", DoInsert},
    {u"LowerCase", {u"str", kStr}, kStr, 0, u"TLowerCaseFunc", DoLowerCase},
    {u"AnsiLowerCase", {u"str", kStr}, kStr, 0, u"TAnsiLowerCaseFunc", DoAnsiLowerCase},
    {u"UpperCase", {u"str", kStr}, kStr, 0, u"TUpperCaseFunc", DoUpperCase},
    {u"AnsiUpperCase", {u"str", kStr}, kStr, 0, u"TAnsiUpperCaseFunc", DoAnsiUpperCase},
    {u"Pos", {u"subStr", kStr, u"str", kStr}, kInt, P, u"TPosFunc", DoPos},
    {u"PosEx", {u"subStr", kStr, u"str", kStr, u"offset", kInt}, kInt, P, u"TPosExFunc", DoPosEx},
    {u"RevPos", {u"subStr", kStr, u"str", kStr}, kInt, P, u"TRevPosFunc", DoRevPos},
    {u"SetLength", {u"@S", kStr, u"NewLength", kInt}, {}, 0, u"TSetLengthFunc", DoSetLength},
    {u"TrimLeft", {u"str", kStr}, kStr, P, u"TTrimLeftFunc", DoTrimLeft},
    {u"TrimRight", {u"str", kStr}, kStr, P, u"TTrimRightFunc", DoTrimRight},
    {u"Trim", {u"str", kStr}, kStr, P, u"TTrimFunc", DoTrim},
    {u"SameText", {u"str1", kStr, u"str2", kStr}, kBool, P, u"TSameTextFunc", DoSameText},
    {u"CompareText", {u"str1", kStr, u"str2", kStr}, kInt, P, u"TCompareTextFunc", DoCompareText},
    {u"AnsiCompareText", {u"str1", kStr, u"str2", kStr}, kInt, P, u"TAnsiCompareTextFunc", DoAnsiCompareText},
    {u"CompareStr", {u"str1", kStr, u"str2", kStr}, kInt, P, u"TCompareStrFunc", DoCompareStr},
    {u"AnsiCompareStr", {u"str1", kStr, u"str2", kStr}, kInt, P, u"TAnsiCompareStrFunc", DoAnsiCompareStr},
    {u"IsDelimiter", {u"delims", kStr, u"str", kStr, u"index", kInt}, kBool, P, u"TIsDelimiterFunc", DoIsDelimiter},
    {u"LastDelimiter", {u"delims", kStr, u"str", kStr}, kInt, P, u"TLastDelimiterFunc", DoLastDelimiter},
    {u"FindDelimiter", {u"delims", kStr, u"str", kStr, u"startIndex=1", kInt}, kInt, P, u"TFindDelimiterFunc",
     DoFindDelimiter},
    {u"QuotedStr", {u"str", kStr, u"quoteChar=", kStr}, kStr, P, u"TQuotedStrFunc", DoQuotedStr},
    {u"Copy", {u"str", kStr, u"index", kInt, u"Len", kInt}, kStr, P, u"TCopyFunc", DoCopy},
    {u"LeftStr", {u"str", kStr, u"count", kInt}, kStr, P, u"TLeftStrFunc", DoLeftStr},
    {u"RightStr", {u"str", kStr, u"count", kInt}, kStr, P, u"TRightStrFunc", DoRightStr},
    {u"MidStr", {u"str", kStr, u"start", kInt, u"count", kInt}, kStr, P, u"TCopyFunc", DoMidStr},
    {u"SubStr", {u"str", kStr, u"start", kInt}, kStr, P, u"TSubStrFunc", DoSubStr},
    {u"SubString", {u"str", kStr, u"start", kInt, u"end", kInt}, kStr, P, u"TSubStringFunc", DoSubString},
    {u"StringOfChar", {u"ch", kStr, u"count", kInt}, kStr, 0, u"TStringOfCharFunc", DoStringOfChar},
    {u"StringOfString", {u"str", kStr, u"count", kInt}, kStr, 0, u"TStringOfStringFunc", DoStringOfString},
    {u"DupeString", {u"str", kStr, u"count", kInt}, kStr, 0, u"TStringOfStringFunc", DoDupeString},
    {u"StrBeginsWith", {u"str", kStr, u"beginStr", kStr}, kBool, P, u"TStrBeginsWithFunc", DoStrBeginsWith},
    {u"StrEndsWith", {u"str", kStr, u"endStr", kStr}, kBool, P, u"TStrEndsWithFunc", DoStrEndsWith},
    {u"StrAfter", {u"str", kStr, u"delimiter", kStr}, kStr, P, u"TStrAfterFunc", DoStrAfter},
    {u"StrBefore", {u"str", kStr, u"delimiter", kStr}, kStr, P, u"TStrBeforeFunc", DoStrBefore},
    {u"StrSplit", {u"str", kStr, u"delimiter", kStr}, u"array of string", 0, u"TStrSplitFunc", DoStrSplit},
    {u"StrJoin", {u"strs", u"array of string", u"delimiter", kStr}, kStr, 0, u"TStrJoinFunc", DoStrJoin},
    {u"ReverseString", {u"str", kStr}, kStr, P, u"TReverseStringFunc", DoReverseString},
    {u"_", {u"str", kStr}, kStr, 0, u"TGetTextFunc", DoGetText},
};

}  // namespace

std::span<const std::u16string_view> TStringRoutine::ParamList() const noexcept {
  size_t n = 0;
  while (n < Params.size() && !Params[n].empty()) ++n;
  return {Params.data(), n};
}

std::span<const TStringRoutine> StringRoutines() noexcept { return kRoutines; }

const TStringRoutine* FindStringRoutine(std::u16string_view name) noexcept {
  for (const TStringRoutine& r : kRoutines)
    if (r.Name == name) return &r;
  return nullptr;
}

}  // namespace zym::lib
