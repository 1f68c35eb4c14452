// The built-in libraries in the internal unit: the process's registry holds
// every table entry in order with its parameters, result and flags; the
// unit's table makes a routine symbol of each; and calls run through a
// frame give the library's results, write var parameters, read the running
// program's regional settings and random state, and raise the library's
// error texts.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <optional>
#include <vector>

#include "zym/exec/dynarray.h"
#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/internal_functions.h"
#include "zym/front/internal_unit.h"
#include "zym/front/program_info.h"
#include "zym/front/system_unit.h"
#include "zym/lib/datetime_calendar.h"
#include "zym/lib/datetime_table.h"
#include "zym/lib/datetime_text.h"
#include "zym/lib/math_float.h"
#include "zym/lib/math_random.h"
#include "zym/lib/math_table.h"
#include "zym/lib/string_conv.h"
#include "zym/lib/string_routines.h"
#include "zym/lib/variant_functions.h"
#include "zym/lib/variant_table.h"
#include "support/test_world.h"
#include "zym/symbols/symbol_table.h"

namespace zym {
namespace {

// ---------------------------------------------------------------- the tables, flattened

struct TRow {
  std::u16string_view Name;
  // Flat pairs: the parameter text with its markers, then its type name, so a routine with three
  // parameters has six entries. Even slots are texts ("@S" for var, "&" in front for read-only,
  // "p=99" for a default), odd slots are types.
  std::vector<std::u16string_view> Params;
  // Empty for a procedure; the symbol test uses that to expect no result symbol.
  std::u16string_view Result;
  uint8_t Flags;
  std::u16string_view ClassName;
  bool Magic;  // calls compile into a magic call node
};

// Flattens one library's table. The entry types differ between libraries, so the members that vary
// are probed at compile time with `requires`, and the branch that does not fit an entry type is
// dropped before it has to compile.
template <class TEntry>
void AddRows(std::vector<TRow>& rows, std::span<const TEntry> table) {
  for (const TEntry& e : table) {
    // Magic starts as true and stays so for entry types that have no Magic member; only a table
    // that declares one can switch it off.
    TRow r{e.Name, {}, e.ResultType, e.Flags, {}, true};
    // Unused slots are empty strings and are dropped here. The text/type pairing of what remains
    // depends on a used pair having both halves filled.
    for (std::u16string_view p : e.Params)
      if (!p.empty()) r.Params.push_back(p);
    if constexpr (requires(const TEntry& x) { x.ImplClass; })
      r.ClassName = e.ImplClass;
    else
      r.ClassName = e.ClassName;
    if constexpr (requires(const TEntry& x) { x.Magic; }) r.Magic = e.Magic;
    rows.push_back(std::move(r));
  }
}

// Every library's entries in the order the libraries register.
std::vector<TRow> AllRows() {
  std::vector<TRow> rows;
  // Row i is later compared with registry entry i, so these calls have to keep the registration
  // order; swapping two of them would make the registry test fail from the first moved row on.
  AddRows(rows, lib::MathRoutines());
  AddRows(rows, lib::StringRoutines());
  AddRows(rows, lib::DateTimeRoutines());
  AddRows(rows, lib::VariantRoutines());
  return rows;
}

// A parsed parameter written back in the registry's notation.
UnicodeString ParamText(const TParamRec& p) {
  // ReadOnly is tested first, so a read-only parameter is written with "&" whether or not ByRef is
  // set too.
  UnicodeString text = p.ReadOnly ? u"&" : p.ByRef ? u"@" : u"";
  text += p.Name;
  // The parsed default is turned back into text: FloatToStr's second parameter gives "p=99", and
  // an empty string default gives the name followed by a bare "=".
  if (p.HasDefault) text += u"=" + p.DefaultCells[0].ToString();
  return text;
}

// Returns the message of the zym Exception that `f` throws, or a marker text when it returns
// normally. Other exception types pass through. It serves both to observe a call and to obtain an
// expected text from the library itself.
UnicodeString FailureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return UnicodeString(u"<no error>");
}

// A value with its kind, for readable comparisons.
UnicodeString Described(const Variant& v) {
  // The kind is part of the text, so Integer 2 and Float 2 do not compare equal. Floats also carry
  // their 64 bits in hex (1.0 ends in 3FF0000000000000), which tells apart values that print
  // alike.
  switch (v.vt) {
    case varInt64: return u"Integer " + v.ToString();
    case varDouble:
      return u"Float " + lib::FloatToStr(v.ToDouble()) + u" bits " +
             lib::IntToHex(std::bit_cast<int64_t>(v.ToDouble()), 16);
    case varString: return u"String '" + v.ToString() + u"'";
    case varBoolean: return v.ToBoolean() ? UnicodeString(u"Boolean True") : UnicodeString(u"Boolean False");
    case varEmpty: return UnicodeString(u"Unassigned");
    case varNull: return UnicodeString(u"Null");
    // Kinds without a case of their own show only their number, so two different objects would
    // look the same; tests on arrays therefore inspect the object directly.
    default: return u"kind " + UnicodeString::FromInt(v.vt);
  }
}

// A localizer whose effect is easy to see: it wraps the text in angle brackets and leaves its case
// alone, so "hi" becomes "<hi>".
class TUpperLocalizer final : public IzymLocalizer {
 public:
  UnicodeString LocalizeSymbol(const TResourceStringSymbol&) override { return {}; }
  UnicodeString LocalizeString(const UnicodeString& text) override { return u"<" + text + u">"; }
};

// ---------------------------------------------------------------- fixture

class LibraryRegistrationTest : public ::testing::Test {
 protected:
  LibraryRegistrationTest() {
    // Registration has to come before the unit table is built, because the table gets its routine
    // symbols from the registered entries.
    EnsureInternalRegistrations();
    Unit = InternalUnit().BuildUnitTable(System.get(), nullptr, nullptr);
    // A plain pointer into the table that Unit holds; it is good only as long as Unit is.
    Table = static_cast<TLinkedSymbolTable*>(Unit.get())->StaticTable();
    Prog->MainBlock = MakeRef<testing::TTestBlock>(NullPos);
  }
  ~LibraryRegistrationTest() override {
    // Tests that work on the registry or the symbols never call Begin, so Exec may be null here; a
    // run that was started is ended before the members go away.
    if (Exec && Exec->ProgramState() == psRunning) Exec->FinishProgram();
  }

  // Starts the run. It is kept out of the constructor so that a test can first change the program,
  // such as its format settings or the parents of its base table. A failed ASSERT here leaves only
  // this helper, not the calling test.
  void Begin() {
    // The temporary Ref from NewExecution lives until the end of this statement, so Exec has its
    // own hold on the object before the first one is given up.
    Exec = Ref<TzymProgramExecution>(static_cast<TzymProgramExecution*>(Prog->NewExecution().get()));
    Exec->BeginProgram();
    ASSERT_EQ(Exec->ProgramState(), psRunning);
  }

  // The routine `name` of the unit; with `types`, the overload with those
  // parameter type names.
  TFuncSymbol* Routine(std::u16string_view name, const std::vector<std::u16string_view>& types = {}) {
    // The name is compared exactly, case included. Without `types` the first routine of that name
    // wins, so for overloaded names such as Max or Sign the caller should pass the types.
    for (TSymbol* s : *Table) {
      if (!s->IsOfClass(TFuncSymbol::StaticClass()) || s->Name().view() != name) continue;
      auto* f = static_cast<TFuncSymbol*>(s);
      if (!types.empty()) {
        // The count is checked first, which keeps the index into `types` below within range.
        if (size_t(f->ParamTotal()) != types.size()) continue;
        bool same = true;
        for (int32_t i = 0; i < f->ParamTotal(); ++i)
          same = same && f->Param(i)->SymType()->Name().view() == types[size_t(i)];
        if (!same) continue;
      }
      return f;
    }
    // Records the failure and hands back null, so callers that go on to use the symbol assert on
    // it first or rely on the name being present.
    ADD_FAILURE() << "no routine " << UnicodeString(name).ToUtf8();
    return nullptr;
  }

  // The arguments as a call gives them: an empty slot takes the parameter's
  // registered default (the frame converts it to the parameter's kind, as
  // the compiler does).
  static std::vector<Variant> Arguments(TFuncSymbol* f, const std::vector<std::optional<Variant>>& args) {
    std::vector<Variant> out;
    for (size_t i = 0; i < args.size(); ++i) {
      if (args[i]) {
        out.push_back(*args[i]);
        continue;
      }
      // An empty second slot for FloatToStr, for example, yields the registered 99. The parameter
      // has to be of the class with a default value, as only that class has the cells read below.
      TParamSymbol* p = f->Param(int32_t(i));
      EXPECT_TRUE(IsExactly<TParamSymbolWithDefaultValue>(*p)) << i;
      out.push_back(static_cast<TParamSymbolWithDefaultValue*>(p)->DefaultValue()[0]);
    }
    return out;
  }

  // Runs `f` through a frame of its own: the result cell, or unassigned.
  Variant Run(TFuncSymbol* f, const std::vector<Variant>& args) {
    TData out = RunRoutineFrame(*Exec, f, nullptr, std::span<const Variant>(args));
    return out.Length() > 0 ? out[0] : Variant();
  }

  // What a call leaves behind when its var parameters matter: the result cell plus the final
  // contents of the variables.
  struct TOutcome {
    Variant Result;
    std::vector<Variant> Vars;  // the var arguments' variables afterwards, in order
  };
  // As Run, with each var parameter referring to a variable of its own
  // (a block cell, as an array element or a captured local is).
  TOutcome RunWithVariables(TFuncSymbol* f, const std::vector<Variant>& args) {
    // Builds the frame by hand instead of through RunRoutineFrame, since the test needs to own the
    // variables behind the var parameters. The order is: reserve cells, fill parameters and
    // result, enter the frame, invoke, read the result, leave, drop.
    TStackMixIn& stack = Exec->Stack;
    const int32_t cells = f->ParamAllocator().NextOffset;
    const int32_t top = stack.TopIndex;
    stack.Reserve(cells);
    // The frame base lies just past the reserved cells: with the top at 10 and 3 cells reserved it
    // is cell 13. Parameter and result offsets are counted from this base.
    Variant* base = stack.Cells + top + cells;
    std::vector<CellBlock*> vars;
    for (int32_t i = 0; i < f->ParamTotal(); ++i) {
      TParamSymbol* p = f->Param(i);
      Variant* cell = base + p->FrameOffset();
      if (p->IsOfClass(TByRefParamSymbol::StaticClass())) {
        // One block with one cell stands for the caller's variable. The count from Allocate is
        // kept through `vars`, so the variable outlives the stack cells that refer to it and can
        // be read after the frame is gone.
        CellBlock* block = CellBlock::Allocate(1, 1);
        block->Cells()[0] = args[size_t(i)];
        *cell = Variant::BlockRef(block, 0);
        vars.push_back(block);
      } else {
        *cell = ValueInKind(args[size_t(i)], p->SymType());
      }
    }
    // The result cell gets its type's default before the call, so it does not start with whatever
    // the stack held. A procedure has no result symbol and skips this.
    if (TResultSymbol* r = f->Result()) r->SymType()->FillDefault(TDataPtr{base + r->FrameOffset(), nullptr});
    // Entered only once the parameter cells are filled. The returned value is what LeaveFrame
    // needs to restore the caller's frame.
    const int32_t old = stack.EnterFrame(0);
    TOutcome out;
    try {
      f->Executable()->Invoke(*Exec, f);
      // Copied out while the frame still stands, because Drop gives the cells back.
      if (TResultSymbol* r = f->Result()) out.Result = base[r->FrameOffset()];
    } catch (...) {
      // The failing path undoes the same steps as the normal one, frame first and cells second,
      // and releases the blocks, so the error reaches the test with the stack back at its old top.
      stack.LeaveFrame(0, old);
      stack.Drop(cells);
      for (CellBlock* b : vars) b->Release();
      throw;
    }
    stack.LeaveFrame(0, old);
    stack.Drop(cells);
    for (CellBlock* b : vars) {
      // Read each variable before giving up its block; the release may free the cells. The order
      // follows the parameters, with the value parameters left out.
      out.Vars.push_back(b->Cells()[0]);
      b->Release();
    }
    return out;
  }

  // The order of these members matters: Prog is built from the System and Results declared above
  // it, and because members are destroyed in reverse order, Exec and Prog go before the things
  // they point to.
  Ref<TSystemSymbols> System = BuildSystemTable();
  testing::TTestResultType Results;
  Ref<TzymMainProgram> Prog = MakeRef<TzymMainProgram>(System.get(), &Results, TStackParameters{});
  Ref<TUnitSymbolTable> Unit;
  TStaticSymbolTable* Table = nullptr;
  Ref<TzymProgramExecution> Exec;
};

// ---------------------------------------------------------------- the registry

TEST_F(LibraryRegistrationTest, TheRegistryHoldsEveryTableEntryInOrder) {
  const std::vector<TRow> rows = AllRows();
  const std::vector<TRegisteredInternalFunction> entries = InternalUnit().Entries();
  // At least as many, not exactly as many: the registry may hold further entries after those of
  // the four libraries. Only the leading part is compared.
  ASSERT_GE(entries.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const TRow& want = rows[i];
    const TRegisteredInternalFunction& got = entries[i];
    SCOPED_TRACE(UnicodeString(want.Name).ToUtf8());
    EXPECT_EQ(got.RoutineName, want.Name);
    EXPECT_EQ(got.ResultTypeName, want.Result);
    EXPECT_EQ(got.Flags, want.Flags);
    // The row holds two strings for each parameter, so a parsed list of 2 must match 4 strings.
    // Asserted, since the loop below indexes by 2 * p and 2 * p + 1.
    ASSERT_EQ(got.ParamList.size() * 2, want.Params.size());
    for (size_t p = 0; p < got.ParamList.size(); ++p) {
      EXPECT_EQ(ParamText(got.ParamList[p]), want.Params[2 * p]);
      EXPECT_EQ(got.ParamList[p].TypeName, want.Params[2 * p + 1]);
    }
    ASSERT_NE(got.ImplClass.Info, nullptr);
    // The table gives the class as text while the registry holds the class record found for it, so
    // comparing the names proves that the text was resolved to the intended class.
    EXPECT_EQ(std::u16string_view(got.ImplClass.Info->name), want.ClassName);
    EXPECT_TRUE(got.ImplClass.Info->InheritsFrom(TInternalFunction::StaticClass()));
  }
}

TEST_F(LibraryRegistrationTest, RoutinesNamingOneClassShareItsRecord) {
  const std::vector<TRegisteredInternalFunction> entries = InternalUnit().Entries();
  // Finds the class record of the first entry with this name, and with this first parameter type
  // if one is given. An empty `firstType` means the type does not matter; it also keeps routines
  // without parameters from having ParamList[0] read.
  auto infoOf = [&](std::u16string_view name, std::u16string_view firstType) {
    for (const TRegisteredInternalFunction& e : entries)
      if (e.RoutineName == name && (firstType.empty() || e.ParamList[0].TypeName == firstType))
        return e.ImplClass.Info;
    return static_cast<const ClassInfo*>(nullptr);
  };
  struct TPair {
    std::u16string_view a, aType, b, bType;
  };
  const TPair same[] = {{u"Max", u"Integer", u"MaxInt", u""},       {u"Min", u"Integer", u"MinInt", u""},
                        {u"StrToIntDef", u"", u"VarToIntDef", u""}, {u"Copy", u"", u"MidStr", u""},
                        {u"WeekNumber", u"", u"DateToWeekNumber", u""}};
  for (const TPair& p : same) EXPECT_EQ(infoOf(p.a, p.aType), infoOf(p.b, p.bType)) << UnicodeString(p.b).ToUtf8();
  // Overloads of one name still have separate classes when their types differ.
  EXPECT_NE(infoOf(u"Max", u"Float"), infoOf(u"Max", u"Integer"));
  EXPECT_NE(infoOf(u"Sign", u"Float"), infoOf(u"Sign", u"Integer"));
  EXPECT_EQ(std::u16string_view(infoOf(u"Sign", u"Integer")->name), u"TSignIntFunc");
}

// The registrations that carry markers, spelled out.
TEST_F(LibraryRegistrationTest, MarkedParametersAreParsed) {
  struct TCase {
    std::u16string_view routine;
    size_t param;
    std::u16string_view name;
    bool byRef;
    // nullopt means that no default is registered, while an empty string means that the default is
    // the empty string, as for QuotedStr's quoteChar.
    std::optional<std::u16string_view> def;
  };
  const TCase cases[] = {
      {u"FloatToStr", 1, u"p", false, u"99"},      {u"FindDelimiter", 2, u"startIndex", false, u"1"},
      {u"QuotedStr", 1, u"quoteChar", false, u""}, {u"Delete", 0, u"S", true, std::nullopt},
      {u"Insert", 1, u"S", true, std::nullopt},    {u"SetLength", 0, u"S", true, std::nullopt},
      {u"DecodeDate", 3, u"d", true, std::nullopt}, {u"DecodeTime", 4, u"ms", true, std::nullopt},
      {u"VarClear", 0, u"v", true, std::nullopt},
  };
  // The search below does not stop at a match, so for a name with several entries the last one
  // would be used; the parameter index in a case counts from zero.
  const std::vector<TRegisteredInternalFunction> entries = InternalUnit().Entries();
  for (const TCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.routine).ToUtf8());
    const TRegisteredInternalFunction* e = nullptr;
    for (const TRegisteredInternalFunction& x : entries)
      if (x.RoutineName == c.routine) e = &x;
    ASSERT_NE(e, nullptr);
    ASSERT_GT(e->ParamList.size(), c.param);
    const TParamRec& p = e->ParamList[c.param];
    EXPECT_EQ(p.Name, c.name);
    EXPECT_EQ(p.ByRef, c.byRef);
    EXPECT_FALSE(p.ReadOnly);
    ASSERT_EQ(p.HasDefault, c.def.has_value());
    if (c.def) {
      EXPECT_EQ(p.DefaultCells[0].ToString(), *c.def);
    }
  }
}

// ---------------------------------------------------------------- the unit's symbols

TEST_F(LibraryRegistrationTest, EveryEntryBecomesARoutineSymbolWithItsSignatureAndFlags) {
  for (const TRow& row : AllRows()) {
    SCOPED_TRACE(UnicodeString(row.Name).ToUtf8());
    std::vector<std::u16string_view> types;
    // Odd slots are the type names; passing them all to Routine picks the right overload.
    for (size_t i = 1; i < row.Params.size(); i += 2) types.push_back(row.Params[i]);
    TFuncSymbol* f = Routine(row.Name, types);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Stateless(), (row.Flags & iffStateless) != 0);
    EXPECT_EQ(f->Overloaded(), (row.Flags & iffOverloaded) != 0);
    if (row.Result.empty()) {
      EXPECT_EQ(f->Kind(), rkProcedure);
      EXPECT_EQ(f->Result(), nullptr);
    } else {
      EXPECT_EQ(f->Kind(), rkFunction);
      ASSERT_NE(f->SymType(), nullptr);
      EXPECT_EQ(f->SymType()->Name(), row.Result);
    }
    ASSERT_EQ(size_t(f->ParamTotal()) * 2, row.Params.size());
    for (int32_t i = 0; i < f->ParamTotal(); ++i) {
      const std::u16string_view text = row.Params[size_t(i) * 2];
      TParamSymbol* p = f->Param(i);
      // The expected symbol class follows from the marker: "@S" calls for a var parameter, "p=99"
      // for one with a default value, plain text for an ordinary one. Class records are compared
      // by address, so a derived class would not pass.
      const ClassInfo& want = text.front() == u'@' ? TVarParamSymbol::StaticClass()
                              : text.find(u'=') != std::u16string_view::npos
                                  ? TParamSymbolWithDefaultValue::StaticClass()
                                  : TParamSymbol::StaticClass();
      EXPECT_EQ(&p->Class(), &want) << i;
    }
    EXPECT_NE(f->Executable(), nullptr);
    // A magic routine's symbol leads the call node to its object, whose
    // result kind names the node class.
    TInternalMagicFunction* magic = MagicFunctionOf(f);
    ASSERT_EQ(magic != nullptr, row.Magic);
    EXPECT_EQ(IsExactly<TMagicFuncSymbol>(*f), row.Magic);
    if (magic) {
      // Maps the result's type name to the kind of call node. TVarType counts as Integer because
      // it is an enumeration over Integer, and a type not named here falls to the Variant kind.
      const TMagicResultKind want = row.Result.empty()             ? mrProcedure
                                    : row.Result == u"Float"       ? mrFloat
                                    : row.Result == u"String"      ? mrString
                                    : row.Result == u"Boolean"     ? mrBoolean
                                    : row.Result == u"Integer"     ? mrInteger
                                    : row.Result == u"TVarType"    ? mrInteger
                                                                   : mrVariant;
      EXPECT_EQ(magic->MagicResultKind(), want);
    }
  }
}

TEST_F(LibraryRegistrationTest, TVarTypeIsAClassicEnumerationOverInteger) {
  // Looked up in lower case on purpose: the unit's lookup must find TVarType whatever the case.
  TSymbol* type = Unit->Lookup(u"tvartype");
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(IsExactly<TEnumerationSymbol>(*type));
  auto* e = static_cast<TEnumerationSymbol*>(type);
  EXPECT_EQ(e->Style(), enumClassic);
  EXPECT_EQ(e->SymType(), System->TypInteger);
  // The bounds are the lowest and highest element values, not a count; the elements leave gaps
  // between them, as from 20 to 72.
  EXPECT_EQ(e->LowBound(), 0);
  EXPECT_EQ(e->HighBound(), 16384);

  struct TElem {
    std::u16string_view name;
    int64_t value;
  };
  // Listed in declaration order, since elements are fetched by index below. That is not the order
  // of the values: varString (258) comes before varAny (257).
  const TElem elems[] = {{u"varEmpty", 0},     {u"varNull", 1},      {u"varSmallint", 2}, {u"varInteger", 3},
                         {u"varSingle", 4},    {u"varDouble", 5},    {u"varCurrency", 6}, {u"varDate", 7},
                         {u"varOleStr", 8},    {u"varDispatch", 9},  {u"varError", 10},   {u"varBoolean", 11},
                         {u"varVariant", 12},  {u"varUnknown", 13},  {u"varShortInt", 16}, {u"varByte", 17},
                         {u"varWord", 18},     {u"varLongWord", 19}, {u"varInt64", 20},   {u"varStrArg", 72},
                         {u"varString", 258},  {u"varAny", 257},     {u"varTypeMask", 4095}, {u"varArray", 8192},
                         {u"varByRef", 16384}};
  ASSERT_EQ(e->Elements()->SymbolTotal(), int32_t(std::size(elems)));
  for (size_t i = 0; i < std::size(elems); ++i) {
    auto* el = static_cast<TElementSymbol*>(e->Elements()->GetSymbol(int32_t(i)));
    EXPECT_EQ(el->Name(), elems[i].name);
    EXPECT_EQ(el->Value(), elems[i].value);
    EXPECT_EQ(el->SymType(), e);
    // Classic: the element is also a symbol of the unit on its own.
    EXPECT_EQ(Unit->Lookup(elems[i].name), el);
  }
  // The routines that use it see the same type.
  EXPECT_EQ(Routine(u"VarType")->SymType(), e);
  EXPECT_EQ(Routine(u"VarAsType")->Param(1)->SymType(), e);
}

// ---------------------------------------------------------------- calls

struct TCallCase {
  std::u16string_view routine;
  std::vector<std::u16string_view> types;  // picks an overload
  // An empty slot asks for the parameter's registered default.
  std::vector<std::optional<Variant>> args;
  Variant want;
};

// These helpers fix the kind of a literal, so a case states whether it passes or expects Integer 1
// or Float 1.
Variant I(int64_t v) { return Variant::Int(v); }
Variant F(double v) { return Variant::Float(v); }
Variant S(std::u16string_view v) { return Variant::Str(UnicodeString(v)); }
Variant B(bool v) { return Variant::Bool(v); }
constexpr std::nullopt_t kDefault = std::nullopt;

// Each row is one call through a frame of its own. The comparison uses Described, so a result of
// the right value but the wrong kind fails: Round must give Integer 2, not Float 2.
TEST_F(LibraryRegistrationTest, CallsGiveTheLibrarysResults) {
  Begin();
  // Date values count days, with the time as the fraction. In the rows below 45292 is Monday
  // 2024-01-01, so DayOfWeek gives 2 (Sunday is 1) and DayOfTheWeek gives 1 (Monday is 1). 45322
  // is January 31, and one month later is clipped to February 29, 45351. 44199 is Sunday
  // 2021-01-03, which still belongs to week 53 of 2020.
  const double may6 = 45418;  // 2024-05-06
  // Many rows sit on edges. Round takes halves to the even neighbour (2.5 gives 2, -1.5 gives -2).
  // A negative digit count rounds left of the point (1234.5 with -2 gives 1200). String positions
  // count from 1 and ranges are clipped: SubString from 0 for 3 covers positions 0 to 2 and gives
  // "he". UpperCase leaves the umlaut alone where AnsiUpperCase changes it. The "/" in a date
  // format prints the date separator, here "-".
  const TCallCase cases[] = {
      // math: Boolean, Float and Integer results, overloads by parameter type
      {u"Odd", {}, {I(-3)}, B(true)},
      {u"Sqrt", {}, {F(16)}, F(4)},
      {u"Round", {}, {F(2.5)}, I(2)},
      {u"Round", {}, {F(-1.5)}, I(-2)},
      {u"Trunc", {}, {F(-1.7)}, I(-1)},
      {u"Frac", {}, {F(-1.75)}, F(-0.75)},
      {u"Floor", {}, {F(-0.5)}, I(-1)},
      {u"Factorial", {}, {I(5)}, F(120)},
      {u"IntPower", {}, {F(2), I(-2)}, F(0.25)},
      {u"Max", {u"Float", u"Float"}, {F(1), F(2.5)}, F(2.5)},
      {u"Max", {u"Integer", u"Integer"}, {I(2), I(3)}, I(3)},
      {u"Sign", {u"Float"}, {F(-0.5)}, I(-1)},
      {u"Sign", {u"Integer"}, {I(7)}, I(1)},
      {u"MinInt", {}, {I(4), I(-9)}, I(-9)},
      {u"Clamp", {}, {F(5), F(10), F(0)}, F(0)},
      {u"ClampInt", {}, {I(-5), I(10), I(0)}, I(10)},
      {u"Pi", {}, {}, F(3.141592653589793)},
      {u"Gcd", {}, {I(4), I(-6)}, I(-2)},
      {u"Lcm", {}, {I(4), I(6)}, I(12)},
      {u"IsPrime", {}, {I(25)}, B(false)},
      {u"LeastFactor", {}, {I(35)}, I(5)},
      // strings: conversions, slicing, searching, defaults, case
      {u"Chr", {}, {I(65)}, S(u"A")},
      {u"Chr", {}, {I(128512)}, S(u"\U0001F600")},
      {u"IntToStr", {}, {I(-5)}, S(u"-5")},
      {u"StrToInt", {}, {S(u" $ff")}, I(255)},
      {u"StrToIntDef", {}, {S(u"12x"), I(7)}, I(7)},
      {u"VarToIntDef", {}, {S(u"42"), I(0)}, I(42)},
      {u"IntToHex", {}, {I(255), I(4)}, S(u"00FF")},
      {u"IntToBin", {}, {I(5), I(8)}, S(u"00000101")},
      {u"StrToBool", {}, {S(u"yes")}, B(true)},
      {u"BoolToStr", {}, {B(false)}, S(u"False")},
      {u"FloatToStr", {}, {F(3.14159), I(2)}, S(u"3.14")},
      {u"FloatToStr", {}, {F(1234.5), I(-2)}, S(u"1200")},
      {u"FloatToStr", {}, {F(0.5), kDefault}, S(u"0.5")},
      {u"StrToFloat", {}, {S(u"1.5")}, F(1.5)},
      {u"VarToFloatDef", {}, {S(u"x"), F(2.5)}, F(2.5)},
      {u"CharAt", {}, {S(u"abc"), I(5)}, S(u"")},
      {u"Copy", {}, {S(u"hello"), I(2), I(3)}, S(u"ell")},
      {u"MidStr", {}, {S(u"hello"), I(4), I(10)}, S(u"lo")},
      {u"SubString", {}, {S(u"hello"), I(0), I(3)}, S(u"he")},
      {u"RightStr", {}, {S(u"abc"), I(5)}, S(u"abc")},
      {u"PosEx", {}, {S(u"b"), S(u"abcb"), I(3)}, I(4)},
      {u"RevPos", {}, {S(u"b"), S(u"abcb")}, I(4)},
      {u"FindDelimiter", {}, {S(u",;"), S(u"a;b"), kDefault}, I(2)},
      {u"FindDelimiter", {}, {S(u",;"), S(u"a;b;c"), I(3)}, I(4)},
      {u"QuotedStr", {}, {S(u"it's"), kDefault}, S(u"'it''s'")},
      {u"QuotedStr", {}, {S(u"x"), S(u"\"")}, S(u"\"x\"")},
      {u"SameText", {}, {S(u"ABC"), S(u"abc")}, B(true)},
      {u"CompareText", {}, {S(u"a"), S(u"B")}, I(-1)},
      {u"UpperCase", {}, {S(u"\u00e4b")}, S(u"\u00e4B")},
      {u"AnsiUpperCase", {}, {S(u"\u00e4b")}, S(u"\u00c4B")},
      {u"Trim", {}, {S(u"\t x \n")}, S(u"x")},
      {u"DupeString", {}, {S(u"ab"), I(3)}, S(u"ababab")},
      {u"StringOfChar", {}, {S(u""), I(2)}, S(u"  ")},
      {u"StrBefore", {}, {S(u"a=b"), S(u"=")}, S(u"a")},
      {u"ReverseString", {}, {S(u"abc")}, S(u"cba")},
      {u"_", {}, {S(u"hello")}, S(u"hello")},
      // date-time
      {u"EncodeDate", {}, {I(2024), I(1), I(1)}, F(45292)},
      {u"DayOfWeek", {}, {F(45292)}, I(2)},
      {u"DayOfTheWeek", {}, {F(45292)}, I(1)},
      {u"DayOfWeek", {}, {F(0)}, I(7)},
      {u"IsLeapYear", {}, {I(1900)}, B(false)},
      {u"IncMonth", {}, {F(45322), I(1)}, F(45351)},
      {u"WeekNumber", {}, {F(44199)}, I(53)},
      {u"YearOfWeek", {}, {F(44199)}, I(2020)},
      {u"DayOfYear", {}, {F(45657)}, I(366)},
      {u"FirstDayOfWeek", {}, {F(45298)}, F(45292)},
      {u"DateToStr", {}, {F(may6)}, S(u"2024-05-06")},
      {u"DateTimeToISO8601", {}, {F(may6 + lib::EncodeTime(7, 8, 9, 0))}, S(u"2024-05-06T07:08Z")},
      {u"FormatDateTime", {}, {S(u"dd/mm/yyyy"), F(may6)}, S(u"06-05-2024")},
      {u"StrToDate", {}, {S(u"2024-05-06")}, F(may6)},
      {u"StrToDateDef", {}, {S(u"nope"), F(1)}, F(1)},
      // variants: Boolean, Integer (TVarType), String and Variant results
      {u"VarType", {}, {I(1)}, I(20)},
      {u"VarType", {}, {S(u"a")}, I(258)},
      {u"VarIsNull", {}, {Variant::Null()}, B(true)},
      {u"VarIsEmpty", {}, {Variant()}, B(true)},
      {u"VarToStr", {}, {Variant::Null()}, S(u"")},
      {u"VarAsType", {}, {S(u"12"), I(3)}, I(12)},
      {u"VarAsType", {}, {I(1), I(258)}, S(u"1")},
      {u"VarAsType", {}, {S(u"1"), I(11)}, B(true)},
  };
  for (const TCallCase& c : cases) {
    TFuncSymbol* f = Routine(c.routine, c.types);
    ASSERT_NE(f, nullptr);
    const Variant got = Run(f, Arguments(f, c.args));
    EXPECT_EQ(Described(got), Described(c.want)) << UnicodeString(c.routine).ToUtf8();
  }
  // After the whole series no call may be left open on the execution.
  EXPECT_EQ(Exec->ActiveCallCount(), 0);
}

// Host code reaches the routines through the main program's info once the
// program sees the unit, as a compiled program does.
TEST_F(LibraryRegistrationTest, HostCodeCallsTheRoutinesThroughTheProgramInfo) {
  // Makes the unit's names visible from the program's base table; done before the run begins, so
  // the lookups through the program info find them.
  Prog->BaseTable->AppendParent(Unit.get());
  Begin();
  TProgramInfo& main = *ProgramInfoOf(*Exec);
  // The lower-case name checks that this path ignores case, unlike the fixture's Routine.
  EXPECT_EQ(main.Func(u"copy")->Call({S(u"hello"), I(2), I(3)})->ValueAsString(), u"ell");
  EXPECT_EQ(main.Func(u"DayOfWeek")->Call({F(45292)})->ValueAsInteger(), 2);
  EXPECT_EQ(main.Func(u"VarToStr")->Call({I(12)})->ValueAsString(), u"12");
  EXPECT_EQ(main.Func(u"Sqrt")->Call({I(9)})->ValueAsFloat(), 3.0);
  // The error raised inside the routine reaches host code through Call with its text unchanged;
  // the doubled quotes belong to that text.
  EXPECT_EQ(FailureOf([&] { main.Func(u"HexToInt")->Call({S(u"g")}); }), u"''g'' is not a valid integer value");
  EXPECT_EQ(main.Vars(u"varString")->ValueAsInteger(), 258);
}

TEST_F(LibraryRegistrationTest, VarParametersWriteTheirVariables) {
  Begin();
  struct TCase {
    std::u16string_view routine;
    std::vector<Variant> args;
    // Only the var parameters are listed. Insert takes its variable as the second argument, so its
    // single entry here is what became of "abc".
    std::vector<Variant> vars;  // afterwards
  };
  // 7:08:09 and 10 milliseconds; added to a whole day below, so DecodeTime must ignore the day
  // part, just as DecodeDate must ignore the .75 in 45418.75.
  const double t = lib::EncodeTime(7, 8, 9, 10);
  const TCase cases[] = {
      {u"Delete", {S(u"hello"), I(2), I(2)}, {S(u"hlo")}},
      {u"Delete", {S(u"hello"), I(9), I(2)}, {S(u"hello")}},
      {u"Insert", {S(u"XY"), S(u"abc"), I(2)}, {S(u"aXYbc")}},
      {u"SetLength", {S(u"ab"), I(4)}, {S(u"ab  ")}},
      {u"SetLength", {S(u"abc"), I(1)}, {S(u"a")}},
      {u"DecodeDate", {F(45418.75), I(0), I(0), I(0)}, {I(2024), I(5), I(6)}},
      // Written as Integers whatever the variable held before.
      {u"DecodeTime", {F(45418 + t), S(u""), S(u""), S(u""), S(u"")}, {I(7), I(8), I(9), I(10)}},
      {u"VarClear", {S(u"x")}, {Variant()}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.routine).ToUtf8());
    TFuncSymbol* f = Routine(c.routine);
    ASSERT_NE(f, nullptr);
    TOutcome out = RunWithVariables(f, c.args);
    ASSERT_EQ(out.Vars.size(), c.vars.size());
    for (size_t i = 0; i < c.vars.size(); ++i) EXPECT_EQ(Described(out.Vars[i]), Described(c.vars[i])) << i;
  }
}

TEST_F(LibraryRegistrationTest, ArraysSplitJoinAndFormatTheirElements) {
  Begin();
  // Two commas in a row enclose an empty piece, which has to be kept: three elements, not two.
  Variant parts = Run(Routine(u"StrSplit"), {S(u"a,,b"), S(u",")});
  ASSERT_EQ(parts.vt, varUnknown);
  // Checked before the class is asked for, since the array travels as an object reference that may
  // be null.
  ASSERT_NE(parts.u.obj, nullptr);
  ASSERT_TRUE(parts.u.obj->Class().InheritsFrom(TScriptDynamicArray::StaticClass()));
  auto* arr = static_cast<TScriptDynamicArray*>(parts.u.obj);
  EXPECT_EQ(arr->ElementType(), System->TypString);
  ASSERT_EQ(arr->ArrayLength(), 3);
  EXPECT_EQ(arr->ElementCells(0)->ToString(), u"a");
  EXPECT_EQ(arr->ElementCells(1)->ToString(), u"");
  EXPECT_EQ(arr->ElementCells(2)->ToString(), u"b");
  EXPECT_EQ(Run(Routine(u"StrJoin"), {parts, S(u";")}).ToString(), u"a;;b");
  // A null reference stands for an empty array, so joining it gives an empty string and no error.
  EXPECT_EQ(Run(Routine(u"StrJoin"), {Variant::Obj(nullptr), S(u";")}).ToString(), u"");

  // Format's elements are the referenced block's cells from the referenced
  // one on.
  CellBlock* block = CellBlock::Allocate(3, 3);
  // This cell lies before the referenced one and must not be used; if Format began at the block's
  // start, the result would begin with 99.
  block->Cells()[0] = I(99);
  block->Cells()[1] = I(5);
  block->Cells()[2] = S(u"x");
  const Variant elements = Variant::BlockRef(block, 1);
  // The Variant made above has its own count on the block, so the test can give up the one from
  // Allocate and the cells stay alive for the call.
  block->Release();
  EXPECT_EQ(Run(Routine(u"Format"), {S(u"%d-%s"), elements}).ToString(), u"5-x");
  // An empty array constant is an empty block.
  CellBlock* none = CellBlock::Allocate(0, 0);
  const Variant noElements = Variant::BlockRef(none, 0);
  none->Release();
  EXPECT_EQ(Run(Routine(u"Format"), {S(u"100%%"), noElements}).ToString(), u"100%");
}

TEST_F(LibraryRegistrationTest, TextConversionsFollowTheRunningProgramsSettings) {
  // Separators that differ from the defaults, set before Begin, so a routine that used the default
  // settings instead of the program's would give a different result.
  Prog->Formats.DecimalSeparator = u',';
  Prog->Formats.DateSeparator = u'.';
  Prog->Formats.ShortDateFormat = UnicodeString(u"dd/mm/yyyy");
  Begin();
  // StrToFloatDef shows the strict side: with "," as the separator "2.5" does not parse and the
  // fallback -1 comes back. VarAsType to kind 5 (varDouble) reads "0,25" as 0.25. The "/" in the
  // short date format comes out as ".".
  const TCallCase cases[] = {
      {u"FloatToStr", {}, {F(1.5), kDefault}, S(u"1,5")},
      {u"StrToFloat", {}, {S(u"2,5")}, F(2.5)},
      {u"StrToFloatDef", {}, {S(u"2.5"), F(-1)}, F(-1)},
      {u"VarToStr", {}, {F(1.5)}, S(u"1,5")},
      {u"Format", {}, {S(u"%.1f"), kDefault}, S(u"0,5")},
      {u"DateToStr", {}, {F(45418)}, S(u"06.05.2024")},
      {u"StrToDate", {}, {S(u"06.05.2024")}, F(45418)},
      {u"VarAsType", {}, {S(u"0,25"), I(5)}, F(0.25)},
  };
  for (const TCallCase& c : cases) {
    TFuncSymbol* f = Routine(c.routine, c.types);
    ASSERT_NE(f, nullptr);
    std::vector<Variant> args;
    // Format takes its elements as a reference to a block, so the case's second slot is only a
    // placeholder and is replaced by a one-cell block holding 0.5; "%.1f" then gives "0,5".
    if (c.routine == u"Format") {
      CellBlock* block = CellBlock::Allocate(1, 1);
      block->Cells()[0] = F(0.5);
      args = {*c.args[0], Variant::BlockRef(block, 0)};
      block->Release();
    } else {
      args = Arguments(f, c.args);
    }
    EXPECT_EQ(Described(Run(f, args)), Described(c.want)) << UnicodeString(c.routine).ToUtf8();
  }
}

TEST_F(LibraryRegistrationTest, TheLocalizationHookAsksTheExecutionsLocalizer) {
  Begin();
  // The temporary Ref ends with this statement, so from here on the execution's own hold keeps the
  // localizer alive.
  Exec->SetLocalizer(MakeRef<TUpperLocalizer>().get());
  EXPECT_EQ(Run(Routine(u"_"), {S(u"hi")}).ToString(), u"<hi>");
}

TEST_F(LibraryRegistrationTest, RandomRoutinesUseTheExecutionsGenerator) {
  Begin();
  // The seed is stored as the state itself, so 42 can be read back both from the execution and
  // through RandSeed.
  Run(Routine(u"SetRandSeed"), {I(42)});
  EXPECT_EQ(Exec->RandomState, 42u);
  EXPECT_EQ(Run(Routine(u"RandSeed"), {}).ToInt64(), 42);

  // The same draws as the library over a state seeded alike.
  uint64_t state = 0;
  // The expected draws are made first, on a local state. Each draw moves the state on, so the
  // routines below must be called in this same order: Random, RandomInt, RandG.
  lib::SetRandSeed(state, 42);
  const double r1 = lib::Random(state);
  const int64_t r2 = lib::RandomInt(state, 1000);
  const double r3 = lib::RandG(state, 10, 2);
  EXPECT_EQ(Described(Run(Routine(u"Random"), {})), Described(F(r1)));
  EXPECT_EQ(Described(Run(Routine(u"RandomInt"), {I(1000)})), Described(I(r2)));
  EXPECT_EQ(Described(Run(Routine(u"RandG"), {F(10), F(2)})), Described(F(r3)));
  // Equal states at the end show that the routines used up exactly as much of the sequence as the
  // library did.
  EXPECT_EQ(Exec->RandomState, state);

  // A second execution has a state of its own.
  Ref<TzymProgramExecution> other(static_cast<TzymProgramExecution*>(Prog->NewExecution().get()));
  other->BeginProgram();
  // A state set by hand, so the draw below can be seen to move this one while the first
  // execution's state stays where it was.
  other->RandomState = 7;
  RunRoutineFrame(*other, Routine(u"Random"), nullptr, {});
  EXPECT_NE(other->RandomState, 7u);
  EXPECT_EQ(Exec->RandomState, state);
  // Ended here because the fixture's destructor looks only after Exec.
  other->FinishProgram();

  // Zero is not kept as a seed: after asking for 0 the value read back has to be something else.
  Run(Routine(u"SetRandSeed"), {I(0)});
  EXPECT_NE(Run(Routine(u"RandSeed"), {}).ToInt64(), 0);
  Run(Routine(u"Randomize"), {});
  EXPECT_NE(Exec->RandomState, 0u);
}

// ---------------------------------------------------------------- failures

struct TFailureCase {
  std::u16string_view routine;
  std::vector<Variant> args;
  UnicodeString message;
};

// Some texts are spelled out; the others come from calling the library directly, so those rows
// check that a call through a frame passes the library's own text on unchanged. VarAsType needs
// settings for that direct call and gets the defaults, as the tests using these rows set none of
// their own.
std::vector<TFailureCase> FailureCases() {
  return {
      {u"HexToInt", {S(u"xyz")}, UnicodeString(u"''xyz'' is not a valid integer value")},
      {u"Chr", {I(-1)}, UnicodeString(u"Invalid codepoint: -1")},
      {u"StrToInt", {S(u"abc")}, FailureOf([] { lib::StrToInt(u"abc"); })},
      {u"StrToFloat", {S(u"1.2.3")}, FailureOf([] { lib::StrToFloat(u"1.2.3"); })},
      {u"Ln", {F(0)}, FailureOf([] { lib::Ln(0); })},
      {u"Sqrt", {F(-1)}, FailureOf([] { lib::Sqrt(-1); })},
      {u"EncodeDate", {I(2024), I(13), I(1)}, FailureOf([] { lib::EncodeDate(2024, 13, 1); })},
      {u"StrToDate", {S(u"nope")}, UnicodeString(u"'nope' is not a valid date")},
      {u"VarAsType", {S(u"x"), I(3)},
       FailureOf([] { lib::VarAsType(S(u"x"), 3, DefaultFormatSettings()); })},
  };
}

TEST_F(LibraryRegistrationTest, LibraryErrorsLeaveTheCallWithTheirTexts) {
  Begin();
  // Taken before the first failing call; each later one must return the stack to this height, or
  // cells would pile up from error to error.
  const int32_t top = Exec->Stack.TopIndex;
  for (const TFailureCase& c : FailureCases()) {
    SCOPED_TRACE(UnicodeString(c.routine).ToUtf8());
    // Guards the rows whose text was computed: had the library not thrown, the expected text would
    // be the marker, and a call that also succeeded would match it.
    ASSERT_NE(c.message, u"<no error>");
    EXPECT_EQ(FailureOf([&] { Run(Routine(c.routine), c.args); }), c.message);
    EXPECT_EQ(Exec->ActiveCallCount(), 0);
    EXPECT_EQ(Exec->Stack.TopIndex, top);
  }
}

TEST_F(LibraryRegistrationTest, LibraryErrorsBecomeRunTimeErrorsOfTheRun) {
  for (const TFailureCase& c : FailureCases()) {
    SCOPED_TRACE(UnicodeString(c.routine).ToUtf8());
    // A fresh program and execution for each case, so the message count of 1 below belongs to this
    // failure alone. The fixture's Exec stays unused.
    Ref<TzymMainProgram> prog = MakeRef<TzymMainProgram>(System.get(), &Results, TStackParameters{});
    auto block = MakeRef<testing::TTestBlock>(NullPos);
    TFuncSymbol* f = Routine(c.routine);
    const std::vector<Variant> args = c.args;
    // The statement captures the arguments by value and the routine as a plain pointer; the
    // fixture's Unit keeps that symbol alive while the program runs.
    block->AddStatement(MakeRef<testing::TTestStmt>(NullPos, [f, args](TzymExecution& exec) {
      RunRoutineFrame(exec, f, nullptr, std::span<const Variant>(args));
    }));
    prog->MainBlock = block;
    Ref<IzymProgramExecution> exec = prog->NewExecution();
    // Unlike the direct calls above, the whole run does not throw: the error raised in the main
    // block ends up as one message of the execution, with the same text.
    exec->RunWhole();
    ASSERT_EQ(exec->Msgs().Count(), 1);
    EXPECT_EQ(exec->Msgs().GetMsg(0)->Text(), c.message);
  }
}

}  // namespace
}  // namespace zym
