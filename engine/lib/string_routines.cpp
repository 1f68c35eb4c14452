/*
 * Binds the script's string routines to their C++ implementations through one constant table. An
 * adapter reads its arguments by position from a TStringCall, calls the implementation and stores
 * the answer in Result; the procedures instead edit the variable behind a var argument. The call
 * carries the locale, the execution and the element type that some adapters need, so the table
 * itself holds no state. A caller walks the table with StringRoutines or looks up a name with
 * FindStringRoutine, then fills a TStringCall and invokes the entry's Compute.
 */
#include "zym/lib/string_routines.h"

#include "zym/exec/dynarray.h"
#include "zym/lib/string_case.h"
#include "zym/lib/string_compare.h"
#include "zym/lib/string_conv.h"
#include "zym/lib/string_delim.h"
#include "zym/lib/string_format.h"
#include "zym/lib/string_gettext.h"
#include "zym/lib/string_repeat.h"
#include "zym/lib/string_search.h"
#include "zym/lib/string_slice.h"
#include "zym/lib/string_split.h"
#include "zym/lib/string_trim.h"
#include "zym/util/celldata.h"

namespace zym::lib {

namespace {

// ---- reading arguments

int64_t ArgInt(const TStringCall& c, size_t i) { return c.Args[i].ToInt64(); }
double ArgFloat(const TStringCall& c, size_t i) { return c.Args[i].ToDouble(); }
bool ArgBool(const TStringCall& c, size_t i) { return c.Args[i].ToBoolean(); }
// Returns a string by value. Used inside a call expression, the temporary lives until the whole
// expression ends, so an implementation that takes a string view can read it for the length of the
// call, but must not keep the view.
UnicodeString ArgStr(const TStringCall& c, size_t i) { return c.Args[i].ToString(); }
// Number adapters and Format get their locale through here rather than from c.Settings, which may
// be null.
const FormatSettings& Settings(const TStringCall& c) { return c.Settings ? *c.Settings : DefaultFormatSettings(); }

// The cell a var argument stands for.
Variant& VarCell(TStringCall& c, size_t i) {
  // The two reference kinds are resolved one level deep; the result is a reference into the
  // caller's storage, so writing through it changes the script variable.
  Variant& v = c.Args[i];
  if (v.vt == vkRefStack) return *v.u.ref;
  // A block reference stores the block and a cell index in aux, so the cell is looked up from the
  // block at each call.
  if (v.vt == vkRefBlock) return v.u.blk->Cells()[v.aux];
  // Not a reference: the argument cell itself is the variable, and the edit stays in c.Args for
  // the caller to pick up.
  return v;
}

// The string of a var argument, taken out of its cell so that an edit of
// a uniquely held string needs no copy; PutVarString puts it back.
UnicodeString TakeVarString(Variant& cell) {
  // The order matters: the text is read into s first, because the next line overwrites the cell.
  UnicodeString s = cell.ToString();
  // Drops the cell's own hold on the text, which would otherwise count as a second holder and
  // force a copy on the first edit. From here until PutVarString the variable reads as empty, so
  // other arguments that may name the same variable have to be read earlier.
  cell.SetString(UnicodeString());
  return s;
}
void PutVarString(Variant& cell, UnicodeString s) { cell.SetString(std::move(s)); }

// The string cells of an array of string argument; none for nil.
std::span<const Variant> StringCells(const TStringCall& c, size_t i) {
  // The span returned below points into the array's own cells and copies nothing. It is valid only
  // while the argument keeps the array alive and unchanged.
  TRefCountedObject* obj = c.Args[i].ToInterface();
  if (!obj) return {};
  // The downcast below is unchecked, so the class is tested first.
  ZYM_ASSERT(obj->Class().InheritsFrom(TScriptDynamicArray::StaticClass()), "zymMagicExprs");
  auto* arr = static_cast<TScriptDynamicArray*>(obj);
  // An empty array has no element 0 whose cells could be asked for.
  if (arr->ArrayLength() == 0) return {};
  // The length counts elements while the span counts cells, hence the product: 3 elements of 1
  // cell each give a span of 3.
  return {arr->ElementCells(0), size_t(arr->ArrayLength()) * size_t(arr->ElementSize())};
}

// ---- results

void SetStr(TStringCall& c, UnicodeString s) { c.Result.SetString(std::move(s)); }
void SetInt(TStringCall& c, int64_t v) { c.Result.SetInt(v); }
void SetBool(TStringCall& c, bool v) { c.Result.SetBool(v); }
void SetFloat(TStringCall& c, double v) { c.Result.SetDouble(v); }

// ---- adapters, one per routine, in table order

void DoChr(TStringCall& c) { SetStr(c, Chr(ArgInt(c, 0))); }
void DoIntToStr(TStringCall& c) { SetStr(c, IntToStr(ArgInt(c, 0))); }
void DoStrToInt(TStringCall& c) { SetInt(c, StrToInt(ArgStr(c, 0))); }
void DoStrToIntDef(TStringCall& c) { SetInt(c, StrToIntDef(ArgStr(c, 0), ArgInt(c, 1))); }
// Hands over the raw cell instead of ArgStr, so the conversion sees the Variant with its own type
// and not a text made from it. DoVarToFloatDef does the same.
void DoVarToIntDef(TStringCall& c) { SetInt(c, VarToIntDef(c.Args[0], ArgInt(c, 1))); }
void DoIntToHex(TStringCall& c) { SetStr(c, IntToHex(ArgInt(c, 0), ArgInt(c, 1))); }
void DoHexToInt(TStringCall& c) { SetInt(c, HexToInt(ArgStr(c, 0))); }
void DoIntToBin(TStringCall& c) { SetStr(c, IntToBin(ArgInt(c, 0), ArgInt(c, 1))); }
void DoBoolToStr(TStringCall& c) { SetStr(c, BoolToStr(ArgBool(c, 0))); }
void DoStrToBool(TStringCall& c) { SetBool(c, StrToBool(ArgStr(c, 0))); }
// The precision is read without a presence test: the table gives it a default, and the caller
// applies defaults before Compute runs.
void DoFloatToStr(TStringCall& c) { SetStr(c, FloatToStr(ArgFloat(c, 0), ArgInt(c, 1), Settings(c))); }
void DoStrToFloat(TStringCall& c) { SetFloat(c, StrToFloat(ArgStr(c, 0), Settings(c))); }
void DoStrToFloatDef(TStringCall& c) { SetFloat(c, StrToFloatDef(ArgStr(c, 0), ArgFloat(c, 1), Settings(c))); }
void DoVarToFloatDef(TStringCall& c) { SetFloat(c, VarToFloatDef(c.Args[0], ArgFloat(c, 1), Settings(c))); }
// The values come from OpenArray, not from c.Args[1]: TStringFunction leaves that cell unset for
// an open array parameter.
void DoFormat(TStringCall& c) { SetStr(c, Format(ArgStr(c, 0), c.OpenArray, Settings(c))); }
void DoCharAt(TStringCall& c) { SetStr(c, CharAt(ArgStr(c, 0), ArgInt(c, 1))); }
// The pattern for the var procedures: find the cell, take the text out, edit it, put it back.
// Result is left alone, as the table entry has no result type.
void DoDelete(TStringCall& c) {
  Variant& cell = VarCell(c, 0);
  UnicodeString s = TakeVarString(cell);
  Delete(s, ArgInt(c, 1), ArgInt(c, 2));
  PutVarString(cell, std::move(s));
}
void DoInsert(TStringCall& c) {
  // With S = 'ab', Insert(S, S, 2) has to see 'ab' as the source and gives 'aabb'. Read after
  // TakeVarString, a source sharing the variable's cell would be empty.
  const UnicodeString src = ArgStr(c, 0);  // read before the variable changes: it may be the same
  // The variable is the second parameter here, unlike in Delete and SetLength, so the cell index
  // is 1.
  Variant& cell = VarCell(c, 1);
  UnicodeString s = TakeVarString(cell);
  Insert(src, s, ArgInt(c, 2));
  PutVarString(cell, std::move(s));
}
void DoLowerCase(TStringCall& c) { SetStr(c, LowerCase(ArgStr(c, 0))); }
void DoAnsiLowerCase(TStringCall& c) { SetStr(c, AnsiLowerCase(ArgStr(c, 0))); }
void DoUpperCase(TStringCall& c) { SetStr(c, UpperCase(ArgStr(c, 0))); }
void DoAnsiUpperCase(TStringCall& c) { SetStr(c, AnsiUpperCase(ArgStr(c, 0))); }
// The searched-for text comes first, as in the script's parameter list. The delimiter routines
// also take their delimiters before the text, while StrAfter, StrBefore and StrSplit take the text
// first.
void DoPos(TStringCall& c) { SetInt(c, Pos(ArgStr(c, 0), ArgStr(c, 1))); }
void DoPosEx(TStringCall& c) { SetInt(c, PosEx(ArgStr(c, 0), ArgStr(c, 1), ArgInt(c, 2))); }
void DoRevPos(TStringCall& c) { SetInt(c, RevPos(ArgStr(c, 0), ArgStr(c, 1))); }
void DoSetLength(TStringCall& c) {
  Variant& cell = VarCell(c, 0);
  UnicodeString s = TakeVarString(cell);
  SetLength(s, ArgInt(c, 1));
  PutVarString(cell, std::move(s));
}
void DoTrimLeft(TStringCall& c) { SetStr(c, TrimLeft(ArgStr(c, 0))); }
void DoTrimRight(TStringCall& c) { SetStr(c, TrimRight(ArgStr(c, 0))); }
void DoTrim(TStringCall& c) { SetStr(c, Trim(ArgStr(c, 0))); }
void DoSameText(TStringCall& c) { SetBool(c, SameText(ArgStr(c, 0), ArgStr(c, 1))); }
void DoCompareText(TStringCall& c) { SetInt(c, CompareText(ArgStr(c, 0), ArgStr(c, 1))); }
void DoAnsiCompareText(TStringCall& c) { SetInt(c, AnsiCompareText(ArgStr(c, 0), ArgStr(c, 1))); }
void DoCompareStr(TStringCall& c) { SetInt(c, CompareStr(ArgStr(c, 0), ArgStr(c, 1))); }
void DoAnsiCompareStr(TStringCall& c) { SetInt(c, AnsiCompareStr(ArgStr(c, 0), ArgStr(c, 1))); }
void DoIsDelimiter(TStringCall& c) { SetBool(c, IsDelimiter(ArgStr(c, 0), ArgStr(c, 1), ArgInt(c, 2))); }
void DoLastDelimiter(TStringCall& c) { SetInt(c, LastDelimiter(ArgStr(c, 0), ArgStr(c, 1))); }
void DoFindDelimiter(TStringCall& c) { SetInt(c, FindDelimiter(ArgStr(c, 0), ArgStr(c, 1), ArgInt(c, 2))); }
void DoQuotedStr(TStringCall& c) { SetStr(c, QuotedStr(ArgStr(c, 0), ArgStr(c, 1))); }
void DoCopy(TStringCall& c) { SetStr(c, Copy(ArgStr(c, 0), ArgInt(c, 1), ArgInt(c, 2))); }
void DoLeftStr(TStringCall& c) { SetStr(c, LeftStr(ArgStr(c, 0), ArgInt(c, 1))); }
void DoRightStr(TStringCall& c) { SetStr(c, RightStr(ArgStr(c, 0), ArgInt(c, 1))); }
void DoMidStr(TStringCall& c) { SetStr(c, MidStr(ArgStr(c, 0), ArgInt(c, 1), ArgInt(c, 2))); }
void DoSubStr(TStringCall& c) { SetStr(c, SubStr(ArgStr(c, 0), ArgInt(c, 1))); }
void DoSubString(TStringCall& c) { SetStr(c, SubString(ArgStr(c, 0), ArgInt(c, 1), ArgInt(c, 2))); }
void DoStringOfChar(TStringCall& c) { SetStr(c, StringOfChar(ArgStr(c, 0), ArgInt(c, 1))); }
void DoStringOfString(TStringCall& c) { SetStr(c, StringOfString(ArgStr(c, 0), ArgInt(c, 1))); }
void DoDupeString(TStringCall& c) { SetStr(c, DupeString(ArgStr(c, 0), ArgInt(c, 1))); }
void DoStrBeginsWith(TStringCall& c) { SetBool(c, StrBeginsWith(ArgStr(c, 0), ArgStr(c, 1))); }
void DoStrEndsWith(TStringCall& c) { SetBool(c, StrEndsWith(ArgStr(c, 0), ArgStr(c, 1))); }
void DoStrAfter(TStringCall& c) { SetStr(c, StrAfter(ArgStr(c, 0), ArgStr(c, 1))); }
void DoStrBefore(TStringCall& c) { SetStr(c, StrBefore(ArgStr(c, 0), ArgStr(c, 1))); }
void DoStrSplit(TStringCall& c) {
  // Only this adapter needs the element type. TStringFunction finds it when the routine is
  // generated, from the array type declared as the result in the table.
  ZYM_ASSERT(c.StringType != nullptr, "zymMagicExprs");
  std::vector<UnicodeString> pieces = StrSplit(ArgStr(c, 0), ArgStr(c, 1));
  // The Ref owns the new array while it is being filled, so it is released if a later step raises.
  Ref<TScriptDynamicArray> arr = TScriptDynamicArray::Create(c.StringType);
  // Without pieces the array stays at length 0 and is still returned as an object, not as nil.
  if (!pieces.empty()) {
    // Grows the array once for all pieces and then fills the new cells in place, so cells[i]
    // receives piece i and the order of the split is kept.
    Variant* cells = arr->AppendEmpty(int32_t(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) cells[i].SetString(std::move(pieces[i]));
  }
  // Result is set while arr still holds the array; arr lets go only when the function returns.
  c.Result.SetObject(arr.get());
}
// Joins straight from the cells of the array argument, which c.Args keeps in place during the
// call. A nil or empty array arrives as an empty span.
void DoStrJoin(TStringCall& c) { SetStr(c, StrJoin(StringCells(c, 0), ArgStr(c, 1))); }
void DoReverseString(TStringCall& c) { SetStr(c, ReverseString(ArgStr(c, 0))); }
// The answer depends on the execution as well as on the argument, which is why the entry for `_`
// is not marked pure.
void DoGetText(TStringCall& c) { SetStr(c, GetText(c.Exec, ArgStr(c, 0))); }

// Put P in an entry only if equal arguments give equal results with no side effect, since such
// calls may be folded at compile time. Entries that edit a variable carry 0.
constexpr uint8_t P = kStringRoutinePure;
constexpr std::u16string_view kStr = u"String", kInt = u"Integer", kBool = u"Boolean", kFloat = u"Float";

// Each row pairs a script signature with its adapter, and the adapter reads arguments by index, so
// reordering parameters in a row means changing the adapter too. The six Params slots hold three
// name and type pairs, the same limit as kMaxStringArgs in the registration code; a fourth
// parameter needs both raised. The class name does not identify a row: Copy and MidStr share one,
// as do StringOfString and DupeString, so bind by routine name.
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
  // Counts slots, not parameters: Chr gives 2 and Copy gives 6. The bound test comes before the
  // slot is read because a full row such as Copy's has no empty slot to stop at. An empty name or
  // type in the middle of a row would cut off the rest.
  size_t n = 0;
  while (n < Params.size() && !Params[n].empty()) ++n;
  return {Params.data(), n};
}

// The span views a constant table with static storage, so it and pointers to its entries stay
// valid for the whole run.
std::span<const TStringRoutine> StringRoutines() noexcept { return kRoutines; }

const TStringRoutine* FindStringRoutine(std::u16string_view name) noexcept {
  // A linear scan comparing code units, so 'strtoint' does not find StrToInt; the first match wins
  // if a name were ever entered twice.
  for (const TStringRoutine& r : kRoutines)
    if (r.Name == name) return &r;
  return nullptr;
}

}  // namespace zym::lib
