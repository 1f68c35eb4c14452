// Routine symbols: texts, generation from descriptions, frame offsets,
// routine types, overloads, signatures and completeness; operators in
// tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/lexer/messages.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/operator_symbol.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/unit_symbols.h"
#include "unit/symbols/fixtures.h"

using namespace zym;
using namespace zym::test;

namespace {

// A scope holding the base types, which also counts its lookups.
class TCountingTable : public TSymbolTable {
  ZYM_CLASS(TCountingTable, TSymbolTable)
 public:
  using TSymbolTable::TSymbolTable;
  // The count goes up before the search, so a lookup that finds nothing is counted too. The parent
  // scope is a separate table with its own Lookup, so falling through to it adds nothing here.
  TSymbol* Lookup(std::u16string_view name, TzymVisibility least, const ClassInfo* ofClass) override {
    ++lookups;
    return TSymbolTable::Lookup(name, least, ofClass);
  }
  int lookups = 0;
};

// The base part is built first, so owner exists by the time table takes it as its parent. The
// table starts empty: a name like Integer is not found in it and is resolved through that parent.
struct Scope : Types {
  Ref<TCountingTable> table = MakeRef<TCountingTable>(owner.get());
};

// The two flags are independent. byRef alone leads to a var parameter; readOnly leads to a const
// parameter whether or not byRef is set, as the generation test checks with its parameters c and
// d.
TParamRec Param(const char16_t* name, const char16_t* type, bool byRef = false, bool readOnly = false) {
  TParamRec p;
  p.Name = name;
  p.TypeName = type;
  p.ByRef = byRef;
  p.ReadOnly = readOnly;
  return p;
}

// The record comes in by value, so the caller's copy keeps having no default. The default takes
// exactly one cell, which suits the one-cell types used in these tests.
TParamRec WithDefault(TParamRec p, Variant v) {
  p.HasDefault = true;
  p.DefaultCells = TData(1);
  p.DefaultCells[0] = std::move(v);
  return p;
}

// A routine with parameters of the given types (by value) and kind.
Ref<TFuncSymbol> Routine(TRoutineKind kind, std::vector<TTypeSymbol*> params, TTypeSymbol* result = nullptr,
                         int16_t level = 1) {
  // Parameters are named a, b, c and so on in the order given, and the routine itself has no name.
  // Each parameter is made as a temporary, so the routine must hold its own reference after
  // AddParam. The result is set last and therefore gets its cell after the parameters.
  auto f = MakeRef<TFuncSymbol>(u"", kind, level);
  char16_t name = u'a';
  for (TTypeSymbol* t : params) f->AddParam(MakeRef<TParamSymbol>(UnicodeString(1, name++), t).get());
  if (result) f->SetResultType(result);
  return f;
}

// The flag, not the level of -1, is what makes the symbol denote a type. Without it the same
// symbol is an ordinary routine, and assigning to it is refused, as the case "routine := routine
// type" shows.
Ref<TFuncSymbol> RoutineType(TRoutineKind kind, std::vector<TTypeSymbol*> params, TTypeSymbol* result = nullptr) {
  auto f = Routine(kind, std::move(params), result, -1);
  f->SetIsRoutineType(true);
  return f;
}

// An executable that counts how often the symbol was prepared.
class TCountingExecutable : public IExecutable {
  ZYM_CLASS(TCountingExecutable, IExecutable)
 public:
  TRefCountedObject* ImplObject() override { return this; }
  // Only the address of the last symbol is kept, with no reference taken, so a test must hold the
  // routine itself for as long as it reads last.
  void PrepareSymbol(TFuncSymbol* f) override {
    ++prepared;
    last = f;
  }
  void PrepareCall(void*) override {}
  void Invoke(TzymExecution&, TFuncSymbol*) override {}
  int prepared = 0;
  TFuncSymbol* last = nullptr;
};

// ---------------------------------------------------------------- texts

TEST(FuncSymbols, DeclarationAndDisplayTexts) {
  Scope s;
  // An empty result name yields a procedure. The declaration text carries names, the var mark and
  // the default value; the display text of the same routine is reduced to the kind, the name and
  // the parameter types.
  auto p = TFuncSymbol::Generate(*s.table, u"",
                                 {Param(u"a", u"Integer"), Param(u"b", u"String", true),
                                  WithDefault(Param(u"c", u"Float"), Variant::Float(1.5))},
                                 u"P");
  EXPECT_EQ(p->DeclarationText(), u"procedure P(a: Integer; var b: String; c: Float = 1.5)");
  EXPECT_EQ(p->DisplayText(), u"procedure P(Integer, String, Float)");

  auto foo = TFuncSymbol::Generate(*s.table, u"Float", {Param(u"i", u"Integer"), Param(u"s", u"String", true, true)},
                                   u"Foo");
  auto q = MakeRef<TFuncSymbol>(u"Q", rkProcedure, 1);
  // With no parameters the two texts differ in form: the display text drops the parentheses, while
  // the declaration text writes an empty pair, as in G(): Integer.
  auto g = MakeRef<TFuncSymbol>(u"G", rkFunction, 1);
  g->SetResultType(s.integer);
  // The routine has no name, so its texts go from the word function straight to the parameter
  // list. The parameter name a, given by the helper, shows up only in the declaration text.
  auto anon = RoutineType(rkFunction, {s.Dynamic(s.integer)}, s.Static(s.floatT, 0, 1));
  auto lazy = MakeRef<TFuncSymbol>(u"L", rkMethod, 1);
  lazy->AddParam(MakeRef<TLazyParamSymbol>(u"x", s.boolean).get());
  TData strDefault(1);
  strDefault[0] = Variant::Str(u"abc");
  lazy->AddParam(MakeRef<TParamSymbolWithDefaultValue>(u"s", s.string, strDefault).get());
  // The cell holds an existing object, the Integer type symbol, and the expected declaration still
  // reads "= nil": an object has no literal form to print. The string default above is printed in
  // single quotes.
  TData objDefault(1);
  objDefault[0] = Variant::Obj(s.integer);
  lazy->AddParam(MakeRef<TParamSymbolWithDefaultValue>(u"o", s.variant, objDefault).get());
  auto ctor = MakeRef<TFuncSymbol>(u"Create", rkConstructor, 1);

  // The table stores plain pointers, so the routines have to stay owned by the local references
  // above until the loop is done.
  struct Case {
    TFuncSymbol* f;
    const char16_t* display;
    const char16_t* declaration;
  } cases[] = {
      {foo.get(), u"function Foo(Integer, String): Float", u"function Foo(i: Integer; const s: String): Float"},
      {q.get(), u"procedure Q", u"procedure Q()"},
      {g.get(), u"function G: Integer", u"function G(): Integer"},
      {anon.get(), u"function (array of Integer): array [0..1] of Float",
       u"function (a: array of Integer): array [0..1] of Float"},
      {lazy.get(), u"method L(Boolean, String, Variant)", u"method L(lazy x: Boolean; s: String = 'abc'; o: Variant = nil)"},
      {ctor.get(), u"constructor Create", u"constructor Create()"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.f->DisplayText(), c.display);
    EXPECT_EQ(c.f->DeclarationText(), c.declaration);
  }
  // Lambda and destructor do not occur among the cases above, so their words are checked directly.
  EXPECT_EQ(RoutineKindWord(rkLambda), u"lambda");
  EXPECT_EQ(RoutineKindWord(rkDestructor), u"destructor");
}

// ---------------------------------------------------------------- generation

TEST(FuncSymbols, GenerationBuildsParameterKinds) {
  Scope s;
  // The three lookups expected below are: string for the result, Integer once for a, b and c,
  // whose type names differ only in case, and Float once for d and e. A name that changed back and
  // forth between parameters would be looked up again at each change.
  auto f = TFuncSymbol::Generate(*s.table, u"string",
                                 {Param(u"a", u"Integer"), Param(u"b", u"INTEGER", true), Param(u"c", u"integer", true, true),
                                  Param(u"d", u"Float", false, true), WithDefault(Param(u"e", u"Float"), Variant::Int(2))},
                                 u"F");
  EXPECT_EQ(f->Kind(), rkFunction);
  EXPECT_EQ(f->SymType(), s.string);
  EXPECT_EQ(f->NestLevel(), 1);
  ASSERT_EQ(f->ParamTotal(), 5);
  // Read-only decides before by-reference: c has both flags and d has only read-only, and both
  // become const parameters. A default value picks the class of e.
  EXPECT_TRUE(IsExactly<TParamSymbol>(*f->Param(0)));
  EXPECT_TRUE(IsExactly<TVarParamSymbol>(*f->Param(1)));
  EXPECT_TRUE(IsExactly<TConstParamSymbol>(*f->Param(2)));
  EXPECT_TRUE(IsExactly<TConstParamSymbol>(*f->Param(3)));
  ASSERT_TRUE(IsExactly<TParamSymbolWithDefaultValue>(*f->Param(4)));
  EXPECT_EQ(static_cast<TParamSymbolWithDefaultValue*>(f->Param(4))->DefaultValue()[0].AsInt(), 2);
  // One lookup for the result, one per run of equal type names.
  EXPECT_EQ(s.table->lookups, 3);
  // The result was set first, so it sits just below the base pointer.
  EXPECT_EQ(f->Result()->FrameOffset(), -1);
  // Five one-cell parameters follow the result, so they run from -2 to -6. If the result were set
  // after them, they would start at -1 instead, as in the layout test further down.
  EXPECT_EQ(f->Param(0)->FrameOffset(), -2);
  EXPECT_EQ(f->Param(4)->FrameOffset(), -6);

  auto proc = TFuncSymbol::Generate(*s.table, u"", {}, u"P");
  EXPECT_EQ(proc->Kind(), rkProcedure);
  EXPECT_EQ(proc->Result(), nullptr);
  EXPECT_EQ(proc->SymType(), nullptr);
}

TEST(FuncSymbols, GenerationErrors) {
  Scope s;
  // This symbol can be found by name but is a variable, not a type. Generation has to report it
  // just like a name that does not exist, both as a result and as a parameter type.
  auto notAType = MakeRef<TDataSymbol>(u"v", s.integer);
  s.table->AddSymbol(notAType.get());
  struct Case {
    const char16_t* result;
    TParamArray params;
    const char16_t* text;
  } cases[] = {
      {u"Foo", {}, u"Type \"Foo\" unknown"},
      {u"v", {}, u"Type \"v\" unknown"},
      {u"", {Param(u"a", u"Integer"), Param(u"x", u"Bar")}, u"Type \"Bar\" not found for parameter \"x\" of function \"F\""},
      {u"", {Param(u"x", u"v")}, u"Type \"v\" not found for parameter \"x\" of function \"F\""},
      {u"", {WithDefault(Param(u"x", u"Integer", true), Variant::Int(0))}, u"var parameter can't have a default value"},
      {u"", {WithDefault(Param(u"x", u"Integer", true, true), Variant::Int(0))},
       u"const parameter can't have a default value"},
  };
  // The message for a default on a by-reference parameter depends on read-only: without it the
  // text speaks of a var parameter, with it of a const parameter.
  for (const Case& c : cases) {
    try {
      TFuncSymbol::Generate(*s.table, c.result, c.params, u"F");
      // Reached only when Generate returns normally. The failure is recorded and the loop goes on
      // with the next case; an exception of another class is not caught here and ends the test as
      // failed.
      ADD_FAILURE() << "no exception";
    } catch (const EGenerationError& e) {
      EXPECT_EQ(e.Message(), c.text);
    }
  }
}

// ---------------------------------------------------------------- frame layout

TEST(FuncSymbols, ParameterAndResultOffsets) {
  Scope s;
  // Two Integer fields make this record two cells wide, which is what separates passing it by
  // value from passing it by reference below.
  TRecordSymbol* rec = s.Record(u"R", {{u"a", s.integer}, {u"b", s.integer}});
  auto f = MakeRef<TFuncSymbol>(u"F", rkFunction, 2);
  for (const char16_t* n : {u"a", u"b", u"c"}) f->AddParam(MakeRef<TParamSymbol>(n, s.integer).get());
  // Setting the result after three one-cell parameters gives it the fourth cell, -4. The order of
  // the calls decides the layout, so code that adds parameters later would shift what comes after.
  f->SetResultType(s.integer);
  std::vector<int32_t> offsets;
  for (int32_t i = 0; i < f->ParamTotal(); ++i) offsets.push_back(f->Param(i)->FrameOffset());
  EXPECT_EQ(offsets, (std::vector<int32_t>{-1, -2, -3}));
  EXPECT_EQ(f->Result()->FrameOffset(), -4);
  EXPECT_EQ(f->Result()->NestLevel(), 2);
  EXPECT_EQ(f->Result()->Name(), u"Result");
  // Result lives in a table of its own, apart from the declared parameters, and is found there
  // without regard to case.
  EXPECT_EQ(f->ImplicitParams()->LookupHere(u"result"), f->Result());
  // Parameters see the implicit ones.
  EXPECT_EQ(f->Params()->Lookup(u"Result"), f->Result());

  // By-reference parameters take one cell whatever the type; by-value
  // records take their size.
  auto g = MakeRef<TFuncSymbol>(u"G", rkProcedure, 1);
  g->AddParam(MakeRef<TVarParamSymbol>(u"r", rec).get());
  g->AddParam(MakeRef<TParamSymbol>(u"v", rec).get());
  g->AddParam(MakeRef<TConstParamSymbol>(u"c", rec).get());
  // Cells taken so far, negated, give each offset: r takes one (1, so -1), v takes two (3, so -3),
  // c takes one (4, so -4). If the const record were stored by value, c would end at -5.
  EXPECT_EQ(g->Param(0)->FrameOffset(), -1);
  EXPECT_EQ(g->Param(1)->FrameOffset(), -3);
  EXPECT_EQ(g->Param(2)->FrameOffset(), -4);

  EXPECT_TRUE(f->HasParam(u"B"));
  // HasParam looks at declared parameters only, although a lookup through the same parameter table
  // does reach Result by way of the implicit one.
  EXPECT_FALSE(f->HasParam(u"Result"));
  EXPECT_EQ(f->ParamTypeAt(2), s.integer);
  // ParamTypeAt answers null for an index outside 0..2, so callers may probe past the end.
  // GetSymbol on the table is strict and asserts for the same index 3.
  EXPECT_EQ(f->ParamTypeAt(3), nullptr);
  EXPECT_EQ(f->ParamTypeAt(-1), nullptr);
  // A result type can be set once: a second call asserts even though F is a function. For a
  // procedure, null is accepted and changes nothing, while a real type asserts.
  ExpectAssertion([&] { f->SetResultType(s.floatT); });
  ExpectAssertion([&] { f->Params()->GetSymbol(3); });
  auto p = MakeRef<TFuncSymbol>(u"P", rkProcedure, 1);
  p->SetResultType(nullptr);
  ExpectAssertion([&] { p->SetResultType(s.integer); });
}

TEST(FuncSymbols, ConditionsFlagsAndDefaults) {
  Scope s;
  auto f = MakeRef<TSourceFuncSymbol>(u"F", rkFunction, 1);
  // The table of conditions does not exist until the first one is added, so a caller has to expect
  // null for a routine without conditions.
  EXPECT_EQ(f->Conditions(), nullptr);
  auto node = MakeRef<TTypeSymbol>(u"node", nullptr);  // any counted object stands for a node
  TSourceFile file(u"*MainModule*", u"");
  TScriptPos pos(&file, 4, 2);
  f->AddCondition(MakeRef<TPreConditionSymbol>(pos, node.get(), node.get()).get());
  // The second argument, the message, may be null, as in this postcondition. Pre- and
  // postconditions go into the same table in order of addition, so the precondition is entry 0.
  f->AddCondition(MakeRef<TPostConditionSymbol>(pos, node.get(), nullptr).get());
  ASSERT_NE(f->Conditions(), nullptr);
  EXPECT_EQ(f->Conditions()->SymbolTotal(), 2);
  auto* pre = static_cast<TConditionSymbol*>(f->Conditions()->Symbols(0));
  EXPECT_TRUE(pre->ScriptPos().SameAs(pos));
  EXPECT_EQ(pre->Condition(), node.get());
  EXPECT_EQ(node->RefCount(), 4);  // the test's, two conditions and one message

  EXPECT_FALSE(f->HasForwardDecl());
  // Having a forward declaration means exactly that a position is stored: setting one turns the
  // answer to true, and clearing it brings back false and a null position.
  f->SetForwardDeclPos(pos);
  EXPECT_TRUE(f->HasForwardDecl());
  EXPECT_EQ(f->ForwardDeclPos()->Line, 4);
  f->ClearForwardDeclPos();
  EXPECT_EQ(f->ForwardDeclPos(), nullptr);
  f->SetSourcePosition(pos);
  EXPECT_EQ(f->SourcePosition().Line, 4);
  auto plain = MakeRef<TFuncSymbol>(u"F", rkFunction, 1);
  // A plain routine symbol accepts the call but keeps no position, so it still reports an unset
  // one. Only the source routine above stores what it is given.
  plain->SetSourcePosition(pos);
  EXPECT_FALSE(plain->SourcePosition().IsSet());

  EXPECT_FALSE(plain->DenotesType());
  plain->SetIsRoutineType(true);
  EXPECT_TRUE(plain->DenotesType());
  // A magic routine is never flagged as a routine type here, so it does not denote a type, just
  // like the plain routine before its flag was set.
  EXPECT_FALSE(MakeRef<TMagicFuncSymbol>(u"M", rkFunction, 1)->DenotesType());
  EXPECT_EQ(plain->Size(), 1);
  TData cell(1);
  // The cell starts with 5 so that the checks prove it was overwritten. The default of a routine
  // type is an interface value holding no object, not an untouched or empty cell.
  cell[0] = Variant::Int(5);
  plain->FillDefault({cell.Cells(), cell.Block()});
  EXPECT_TRUE(cell[0].IsInterface());
  EXPECT_EQ(cell[0].AsObject(), nullptr);
}

// ---------------------------------------------------------------- routine types

TEST(FuncSymbols, RoutineKindCompatibilityTable) {
  // Rows: receiving kind; columns: assigned kind, both in the order
  // function, procedure, constructor, destructor, method, lambda.
  const bool table[6][6] = {
      {1, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}, {0, 0, 1, 0, 0, 0},
      {0, 0, 0, 1, 0, 0}, {1, 1, 0, 0, 1, 1}, {1, 1, 0, 0, 1, 1},
  };
  // The casts below rely on the enumeration running from 0 to 5 in the order named above. The
  // table is symmetric: constructors and destructors match only themselves, functions and
  // procedures do not mix, and methods and lambdas go with everything except constructors and
  // destructors.
  Scope s;
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(RoutineKindsCompatible(TRoutineKind(r), TRoutineKind(c)), table[r][c]) << r << "," << c;
      // The same through CompatibleWith of a routine type with one Integer
      // parameter and a routine of the same parameters.
      auto receiving = RoutineType(TRoutineKind(r), {s.integer});
      // Neither side is given a result type, even for functions, and the parameters are equal, so
      // the kind alone decides the outcome.
      auto assigned = Routine(TRoutineKind(c), {s.integer});
      EXPECT_EQ(receiving->CompatibleWith(assigned.get()), table[r][c]) << r << "," << c;
    }
  }
}

TEST(FuncSymbols, RoutineTypeCompatibility) {
  Scope s;
  auto procType = RoutineType(rkProcedure, {s.integer});
  auto funcType = RoutineType(rkFunction, {s.integer}, s.integer);
  auto anyFunc = s.Add(MakeRef<TAnyFuncSymbol>(u"", rkFunction, -1));
  auto varParam = MakeRef<TFuncSymbol>(u"", rkProcedure, 1);
  varParam->AddParam(MakeRef<TVarParamSymbol>(u"a", s.integer).get());
  // Keeps the routines made inside the case tables alive.
  std::vector<Ref<TFuncSymbol>> kept;
  // The copy in kept holds the reference while the plain pointer goes into a case. When the vector
  // grows it moves its references, not the routines, so pointers handed out earlier stay valid.
  auto keep = [&](Ref<TFuncSymbol> f) {
    kept.push_back(f);
    return f.get();
  };

  // Assignment compares parameter types strictly: a parameter typed by an alias of Integer is
  // refused against Integer. An alias of the whole routine type is accepted, as are nil and the
  // any-routine symbol.
  struct Case {
    const char* what;
    TTypeSymbol* target;
    TTypeSymbol* value;
    bool compatible;
  } cases[] = {
      {"procedure type := method of the same parameters", procType.get(), keep(Routine(rkMethod, {s.integer})), true},
      {"function type := procedure", funcType.get(), keep(Routine(rkProcedure, {s.integer})), false},
      {"function type := function", funcType.get(), keep(Routine(rkFunction, {s.integer}, s.integer)), true},
      {"function type := function of another result", funcType.get(),
       keep(Routine(rkFunction, {s.integer}, s.floatT)), false},
      {"function type := alias-typed parameter", funcType.get(),
       keep(Routine(rkFunction, {s.Alias(u"TI", s.integer)}, s.integer)), false},
      {"procedure type := other parameter count", procType.get(), keep(Routine(rkProcedure, {})), false},
      {"procedure type := var parameter", procType.get(), varParam.get(), false},
      {"procedure type := nil", procType.get(), s.nil, true},
      {"procedure type := any routine", procType.get(), anyFunc, true},
      {"procedure type := alias of a compatible type", procType.get(),
       s.Alias(u"TP", keep(RoutineType(rkProcedure, {s.integer}))), true},
      {"procedure type := Integer", procType.get(), s.integer, false},
      {"procedure type := missing", procType.get(), nullptr, false},
      {"routine := routine type", keep(Routine(rkProcedure, {s.integer})), procType.get(), false},
      {"routine type := routine type", procType.get(), keep(RoutineType(rkProcedure, {s.integer})), true},
      {"any routine := procedure", anyFunc, keep(Routine(rkProcedure, {s.string})), true},
      {"any routine := Integer", anyFunc, s.integer, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.target->CompatibleWith(c.value), c.compatible) << c.what;

  // Sameness is looser than assignment about parameters: here the alias-typed parameter counts as
  // equal. Results need only be compatible, so an enumeration passes for Integer, but a result on
  // one side and none on the other does not.
  struct Same {
    const char* what;
    TTypeSymbol* a;
    TTypeSymbol* b;
    bool same;
  } sames[] = {
      {"equal procedure types", procType.get(), keep(RoutineType(rkProcedure, {s.integer})), true},
      {"alias-typed parameter", procType.get(), keep(RoutineType(rkProcedure, {s.Alias(u"TJ", s.integer)})), true},
      {"other kind", procType.get(), keep(RoutineType(rkMethod, {s.integer})), false},
      {"other parameter type", procType.get(), keep(RoutineType(rkProcedure, {s.string})), false},
      {"result against none", funcType.get(), keep(RoutineType(rkFunction, {s.integer})), false},
      {"compatible result", funcType.get(),
       keep(RoutineType(rkFunction, {s.integer}, s.Enum(u"E", {{u"e", 0}}))), true},
      {"not a routine", procType.get(), s.integer, false},
  };
  for (const Same& c : sames) EXPECT_EQ(IsSameType(c.a, c.b), c.same) << c.what;
}

// ---------------------------------------------------------------- overloads and signatures

TEST(FuncSymbols, OverloadDistinguishability) {
  Scope s;
  // Turns pairs of type and "has a default" into a routine. The default cell is left unfilled,
  // since only the presence of a default matters here and not its value. The parameter table
  // belongs to the returned routine, so the caller must keep that routine while using it.
  auto list = [&](std::vector<std::pair<TTypeSymbol*, bool>> params) {
    auto f = MakeRef<TFuncSymbol>(u"f", rkProcedure, 1);
    char16_t name = u'a';
    for (auto [type, hasDefault] : params) {
      UnicodeString n(1, name++);
      if (hasDefault)
        f->AddParam(MakeRef<TParamSymbolWithDefaultValue>(n, type, TData(1)).get());
      else
        f->AddParam(MakeRef<TParamSymbol>(n, type).get());
    }
    return f;
  };
  TTypeSymbol* i = s.integer;
  TTypeSymbol* str = s.string;
  // Two lists are distinguishable when no call fits both. A call with one Integer fits (Integer)
  // and also (Integer; Integer = 0), so those clash. When both first parameters have defaults, a
  // call without arguments fits either, and differing types no longer help.
  struct Case {
    const char* what;
    std::vector<std::pair<TTypeSymbol*, bool>> a, b;
    bool distinguishable;
  } cases[] = {
      {"(a: Integer) / (a: Integer; b: Integer = 0)", {{i, false}}, {{i, false}, {i, true}}, false},
      {"(a: Integer) / (a: String)", {{i, false}}, {{str, false}}, true},
      {"() / ()", {}, {}, false},
      {"(Integer) / (Integer)", {{i, false}}, {{i, false}}, false},
      {"(Integer) / (Integer; Integer)", {{i, false}}, {{i, false}, {i, false}}, true},
      {"(Integer; Integer) / (Integer)", {{i, false}, {i, false}}, {{i, false}}, true},
      {"() / (Integer = 0)", {}, {{i, true}}, false},
      {"() / (Integer)", {}, {{i, false}}, true},
      {"both defaulted first: (Integer = 0) / (String = '')", {{i, true}}, {{str, true}}, false},
      {"type differs before defaults: (String; Integer = 0) / (Integer; Integer = 0)", {{str, false}, {i, true}},
       {{i, false}, {i, true}}, true},
      {"alias is the same type", {{s.Alias(u"TI", i), false}}, {{i, false}}, false},
  };
  for (const Case& c : cases) {
    auto a = list(c.a);
    auto b = list(c.b);
    EXPECT_EQ(ParamListsDistinguishable(*a->Params(), *b->Params()), c.distinguishable) << c.what;
  }
}

TEST(FuncSymbols, MatchesSignatureAndSameParam) {
  Scope s;
  // A default takes precedence over byVar: if dflt is given, the parameter is a by-value one with
  // that default. The cell is a copy, so the variant behind dflt need not outlive the call.
  auto make = [&](TRoutineKind kind, const char16_t* paramName, bool byVar, TTypeSymbol* result,
                  const Variant* dflt = nullptr) {
    auto f = MakeRef<TFuncSymbol>(u"m", kind, 1);
    if (dflt) {
      TData cells(1);
      cells[0] = *dflt;
      f->AddParam(MakeRef<TParamSymbolWithDefaultValue>(paramName, s.integer, cells).get());
    } else if (byVar) {
      f->AddParam(MakeRef<TVarParamSymbol>(paramName, s.integer).get());
    } else {
      f->AddParam(MakeRef<TParamSymbol>(paramName, s.integer).get());
    }
    if (result) f->SetResultType(result);
    return f;
  };
  Variant one = Variant::Int(1), two = Variant::Int(2);
  auto base = make(rkFunction, u"x", false, s.integer);
  auto withDefault = make(rkFunction, u"x", false, s.integer, &one);
  // The comparison is not symmetric. A plain parameter accepts a defaulted one on the other side,
  // but a defaulted one demands an equal default in return. Parameter names must agree too, though
  // not in case, so x matches X and not y.
  struct Case {
    const char* what;
    TFuncSymbol* a;
    Ref<TFuncSymbol> b;
    bool matches;
  } cases[] = {
      {"same", base.get(), make(rkFunction, u"X", false, s.integer), true},
      {"other kind", base.get(), make(rkMethod, u"x", false, s.integer), false},
      {"other result", base.get(), make(rkFunction, u"x", false, s.floatT), false},
      {"other parameter name", base.get(), make(rkFunction, u"y", false, s.integer), false},
      {"var against value", base.get(), make(rkFunction, u"x", true, s.integer), false},
      {"plain against defaulted", base.get(), withDefault, true},
      {"defaulted against plain", withDefault.get(), base, false},
      {"equal defaults", withDefault.get(), make(rkFunction, u"x", false, s.integer, &one), true},
      {"other defaults", withDefault.get(), make(rkFunction, u"x", false, s.integer, &two), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a->MatchesSignature(c.b.get()), c.matches) << c.what;
  // A missing routine simply does not match; callers need no null check of their own.
  EXPECT_FALSE(base->MatchesSignature(nullptr));
}

// ---------------------------------------------------------------- completeness

TEST(FuncSymbols, ForwardDeclaredWithoutImplementation) {
  Scope s;
  Ref<TSourceFile> file = MakeRef<TSourceFile>(u"*MainModule*", u"");
  TzymCompileMessageList msgs;

  auto f = MakeRef<TFuncSymbol>(u"F", rkFunction, 1);
  f->AddParam(MakeRef<TParamSymbol>(u"a", s.integer).get());
  f->SetResultType(s.floatT);
  // The stored forward position, together with the absence of an executable, is what makes
  // VerifyComplete report the routine. The message takes its line and column from here.
  f->SetForwardDeclPos(TScriptPos(file.get(), 3, 10));
  f->VerifyComplete(msgs);
  auto g = MakeRef<TFuncSymbol>(u"G", rkFunction, 1);
  g->SetResultType(s.integer);
  g->SetForwardDeclPos(TScriptPos(file.get(), 5, 1));
  g->VerifyComplete(msgs);

  ASSERT_EQ(msgs.Count(), 2);
  EXPECT_TRUE(msgs.ErrorsFound());
  auto* m0 = static_cast<TScriptMessage*>(msgs.Msgs(0));
  EXPECT_EQ(m0->Describe(),
            u"Syntax Error: The function \"F\" was forward declared but not implemented! [line: 3, column: 10]");
  ASSERT_NE(m0->AutoFix(), nullptr);
  EXPECT_EQ(m0->AutoFix()->Caption(), u"Add implementation");
  EXPECT_EQ(static_cast<TzymAFAAddImplementation*>(m0->AutoFix())->Text(),
            u"\r\nfunction F(a: Integer): Float;\r\nbegin\r\n\t|\r\nend\r\n");
  auto* m1 = static_cast<TScriptMessage*>(msgs.Msgs(1));
  // Without parameters the generated heading has no parentheses and puts a space before the colon,
  // unlike the declaration text, which would read G(): Integer.
  EXPECT_EQ(static_cast<TzymAFAAddImplementation*>(m1->AutoFix())->Text(),
            u"\r\nfunction G : Integer;\r\nbegin\r\n\t|\r\nend\r\n");

  // Nothing to report: external routines, routine types, magic routines;
  // an executable is prepared instead.
  auto external = MakeRef<TFuncSymbol>(u"E", rkProcedure, 1);
  external->SetExternal(true);
  auto type = RoutineType(rkProcedure, {});
  auto magic = MakeRef<TMagicFuncSymbol>(u"M", rkProcedure, 1);
  auto implemented = MakeRef<TFuncSymbol>(u"I", rkProcedure, 1);
  auto exec = MakeRef<TCountingExecutable>();
  implemented->SetExecutable(exec.get());
  // The braces need a single element type, so the magic routine's pointer is cast up to the common
  // base. None of the four has a forward position, and only the last has an executable.
  for (TFuncSymbol* quiet : {external.get(), type.get(), static_cast<TFuncSymbol*>(magic.get()), implemented.get()})
    quiet->VerifyComplete(msgs);
  EXPECT_EQ(msgs.Count(), 2);
  EXPECT_EQ(exec->prepared, 1);
  EXPECT_EQ(exec->last, implemented.get());
  // Verifying a table verifies its routines.
  auto table = MakeRef<TSymbolTable>();
  table->AddSymbol(implemented.get());
  EXPECT_TRUE(table->HasFunctions());
  EXPECT_FALSE(s.owner->HasFunctions());
  table->VerifySymbols(msgs);
  // A routine does not remember having been prepared: the direct call made the count 1, and
  // verifying the table it was added to makes it 2.
  EXPECT_EQ(exec->prepared, 2);
}

TEST(FuncSymbols, VerifyingTablesAndUnits) {
  Scope s;
  // Even the null position marks the routine as forward declared, so each routine made here yields
  // one message when it is verified.
  auto forward = [](const char16_t* name) {
    auto f = MakeRef<TFuncSymbol>(name, rkProcedure, 1);
    f->SetForwardDeclPos(NullPos);
    return f;
  };
  auto nameOf = [](const TzymCompileMessageList& msgs, int32_t i) {
    return static_cast<TScriptMessage*>(msgs.Msgs(i))->Text();
  };

  // A unit verifies its table and its implementation part.
  TzymCompileMessageList msgs;
  auto unitTable = MakeRef<TUnitSymbolTable>();
  unitTable->AddSymbol(forward(u"InInterface").get());
  auto unit = MakeRef<TUnitMainSymbol>(u"U", unitTable.get());
  unit->VerifyComplete(msgs);
  // An ordinary unit table is verified anew each time. The first pass gives one message; the
  // second repeats it and adds the one of the implementation part, 1 + 2 = 3, so the new message
  // stands at index 2.
  EXPECT_EQ(msgs.Count(), 1);
  // The constructor registers the table with the unit, which takes its own reference. Releasing
  // the creator's reference at once leaves the unit as owner, and impl stays usable for as long as
  // the unit lives.
  TSymbolTable* impl = new TUnitImplementationTable(unit.get());
  impl->Release();
  impl->AddSymbol(forward(u"InImplementation").get());
  unit->VerifyComplete(msgs);
  ASSERT_EQ(msgs.Count(), 3);
  EXPECT_EQ(nameOf(msgs, 2), u"The function \"InImplementation\" was forward declared but not implemented!");

  // A static table is verified once, whoever asks; a linked view verifies
  // the static table and its own symbols.
  TzymCompileMessageList shared;
  auto st = MakeRef<TStaticSymbolTable>();
  st->AddSymbol(forward(u"Shared").get());
  auto view1 = MakeRef<TLinkedSymbolTable>(st.get());
  auto view2 = MakeRef<TLinkedSymbolTable>(st.get());
  view2->AddSymbol(forward(u"Own").get());
  // The first view reports Shared. The second finds the static table already verified and adds
  // only Own. The direct call then adds nothing, which leaves two messages in that order.
  view1->VerifySymbols(shared);
  view2->VerifySymbols(shared);
  st->VerifySymbols(shared);
  ASSERT_EQ(shared.Count(), 2);
  EXPECT_EQ(nameOf(shared, 0), u"The function \"Shared\" was forward declared but not implemented!");
  EXPECT_EQ(nameOf(shared, 1), u"The function \"Own\" was forward declared but not implemented!");
}

TEST(FuncSymbols, ExternalVariablesOwnTheirAccessRoutines) {
  Scope s;
  auto var = MakeRef<TExternalVarSymbol>(u"Ext", s.integer);
  auto read = TFuncSymbol::Generate(*s.table, u"Integer", {}, u"Read");
  // The parameter record is filled by hand with a name and a type only; its flags stay at their
  // defaults, which gives a plain by-value parameter.
  TParamArray value(1);
  value[0].Name = u"Value";
  value[0].TypeName = u"Integer";
  auto write = TFuncSymbol::Generate(*s.table, u"", value, u"Write");
  var->SetReadFunc(read.get());
  var->SetWriteFunc(write.get());
  EXPECT_EQ(var->ReadFunc(), read.get());
  EXPECT_EQ(read->RefCount(), 2);
  // Letting go of the last reference destroys the variable, which must give back both routines.
  // Each count falls from 2 to 1, the test's own reference.
  var = nullptr;
  EXPECT_EQ(read->RefCount(), 1);
  EXPECT_EQ(write->RefCount(), 1);
}

// ---------------------------------------------------------------- operators in tables

TEST(FuncSymbols, OperatorEnumerationInTables) {
  Scope s;
  TAliasSymbol* aliasInt = s.Alias(u"TI", s.integer);
  TEnumerationSymbol* e = s.Enum(u"E", {{u"a", 0}});
  auto outer = MakeRef<TSymbolTable>();
  auto inner = MakeRef<TSymbolTable>(outer.get());
  auto plusII = MakeRef<TOperatorSymbol>(ttPLUS, s.integer, s.integer);
  auto plusFF = MakeRef<TOperatorSymbol>(ttPLUS, s.floatT, s.floatT);
  auto minusII = MakeRef<TOperatorSymbol>(ttMINUS, s.integer, s.integer);
  auto outerPlus = MakeRef<TOperatorSymbol>(ttPLUS, s.integer, s.integer);
  EXPECT_EQ(plusII->Name(), u"operator +");
  EXPECT_FALSE(inner->HasOperators());
  for (auto* op : {plusII.get(), plusFF.get(), minusII.get()}) inner->AddSymbol(op);
  outer->AddSymbol(outerPlus.get());
  EXPECT_TRUE(inner->HasOperators());
  EXPECT_FALSE(MakeRef<TSymbolTable>()->HasOperators());

  // Gathers the matching operators in the order they are visited. The callback returns false to
  // keep the enumeration going; here chooses between this table alone and this table with its
  // parents.
  auto collect = [](TSymbolTable& t, bool here, TTokenType tok, TTypeSymbol* l, TTypeSymbol* r) {
    std::vector<TOperatorSymbol*> found;
    auto cb = [&](TOperatorSymbol* op) {
      found.push_back(op);
      return false;
    };
    if (here)
      t.ForEachOperatorHere(tok, l, r, cb);
    else
      t.ForEachOperator(tok, l, r, cb);
    return found;
  };
  using Ops = std::vector<TOperatorSymbol*>;
  EXPECT_EQ(collect(*inner, true, ttPLUS, s.integer, s.integer), Ops{plusII.get()});
  EXPECT_EQ(collect(*inner, true, ttPLUS, aliasInt, s.integer), Ops{plusII.get()});
  EXPECT_EQ(collect(*inner, true, ttPLUS, e, s.integer), Ops{plusII.get()});  // enumerations pass as Integer
  // Operands have to match on both sides: Integer is not widened to Float, so neither the Integer
  // pair nor the Float pair is offered.
  EXPECT_EQ(collect(*inner, true, ttPLUS, s.integer, s.floatT), Ops{});
  // The table's own operator comes before the parent's, so a caller that stops at the first match
  // gets the innermost one.
  EXPECT_EQ(collect(*inner, false, ttPLUS, s.integer, s.integer), (Ops{plusII.get(), outerPlus.get()}));
  EXPECT_EQ(collect(*inner, false, ttMINUS, s.floatT, s.floatT), Ops{});
  // A callback that returns true ends the enumeration, and that true is handed back as the result.
  EXPECT_TRUE(inner->ForEachOperator(ttPLUS, s.integer, s.integer, [](TOperatorSymbol*) { return true; }));

  // Twins: same token and operand types once aliases are removed.
  auto twin = MakeRef<TOperatorSymbol>(ttPLUS, aliasInt, s.integer);
  auto notTwin = MakeRef<TOperatorSymbol>(ttPLUS, s.integer, s.string);
  EXPECT_TRUE(inner->HasTwinOperatorHere(twin.get()));
  EXPECT_FALSE(inner->HasTwinOperatorHere(notTwin.get()));
  EXPECT_FALSE(inner->HasTwinOperatorHere(minusII.get()));  // itself does not count
  EXPECT_FALSE(outer->HasTwinOperatorHere(outerPlus.get()));

  // A linked view enumerates its static table's operators.
  auto shared = MakeRef<TStaticSymbolTable>();
  auto sharedOp = MakeRef<TOperatorSymbol>(ttTIMES, s.integer, s.integer);
  shared->AddSymbol(sharedOp.get());
  auto view = MakeRef<TLinkedSymbolTable>(shared.get());
  EXPECT_EQ(collect(*view, true, ttTIMES, s.integer, s.integer), Ops{sharedOp.get()});
  // The view has no operators of its own; the twin is found in the static table behind it, with
  // both alias operands reduced to Integer.
  EXPECT_TRUE(view->HasTwinOperatorHere(MakeRef<TOperatorSymbol>(ttTIMES, aliasInt, aliasInt).get()));
}

}  // namespace
