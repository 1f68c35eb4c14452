// Type declarations: the symbols the type reader builds, who owns them, and
// the messages of the constructs a script cannot run to show.
#include <gtest/gtest.h>

#include "support/compile_world.h"
#include "zym/symbols/class_symbols.h"

namespace zym::testing {
namespace {

struct TTypesFixture {
  // Compiles `source`, which must give exactly `messages`.
  TzymMainProgram& Compile(const char16_t* source, const char* messages = "") {
    prog = w.Compile(source);
    EXPECT_EQ(TCompileWorld::Messages(*prog), messages) << UnicodeString(source).ToUtf8();
    return *prog;
  }
  template <class T>
  T* Find(const char16_t* name) {
    TSymbol* sym = prog->BaseTable->LookupHere(name);
    EXPECT_TRUE(sym && IsExactly<T>(*sym)) << UnicodeString(name).ToUtf8();
    return sym && IsExactly<T>(*sym) ? static_cast<T*>(sym) : nullptr;
  }
  TTypeSymbol* TypeOfVar(const char16_t* name) {
    TSymbol* sym = prog->BaseTable->LookupHere(name);
    EXPECT_TRUE(sym && sym->IsOfClass(TDataSymbol::StaticClass())) << UnicodeString(name).ToUtf8();
    return sym ? sym->SymType() : nullptr;
  }
  TCompileWorld w;
  Ref<TzymMainProgram> prog;
};

// One static array per range: the first range written is the outer array,
// the inner ones are anonymous, each range's index type is its lower bound's
// type (Boolean or the enumeration for a range given as a type).
TEST(TypeDeclarations, StaticArrayShapes) {
  TTypesFixture f;
  f.Compile(
      u"type E = (eA, eB = 4);\n"
      u"type TGrid = array [0..1, 0..2] of Integer;\n"
      u"type TFlags = array [Boolean, E] of String;\n"
      u"type TRange = array [eB..eB] of Float;\n"
      u"type TDyn = array of array of Integer;");
  auto* grid = f.Find<TStaticArraySymbol>(u"TGrid");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->LowBound(), 0);
  EXPECT_EQ(grid->HighBound(), 1);
  EXPECT_EQ(grid->Size(), 6);
  TTypeSymbol* row = grid->ElementType();
  ASSERT_TRUE(row && IsExactly<TStaticArraySymbol>(*row));
  EXPECT_TRUE(row->Name().IsEmpty());
  EXPECT_EQ(static_cast<TStaticArraySymbol*>(row)->HighBound(), 2);
  EXPECT_EQ(row->SymType(), f.prog->TypInteger);

  auto* flags = f.Find<TStaticArraySymbol>(u"TFlags");
  auto* e = f.Find<TEnumerationSymbol>(u"E");
  ASSERT_TRUE(flags && e);
  EXPECT_EQ(flags->IndexType(), f.prog->TypBoolean);
  EXPECT_EQ(flags->ElementCount(), 2);
  auto* inner = static_cast<TStaticArraySymbol*>(flags->ElementType());
  EXPECT_EQ(inner->IndexType(), e);
  EXPECT_EQ(inner->LowBound(), 0);
  EXPECT_EQ(inner->HighBound(), 4);

  auto* range = f.Find<TStaticArraySymbol>(u"TRange");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->IndexType(), e);
  EXPECT_EQ(range->LowBound(), 4);
  EXPECT_EQ(range->ElementCount(), 1);

  auto* dyn = f.Find<TDynamicArraySymbol>(u"TDyn");
  ASSERT_TRUE(dyn);
  EXPECT_TRUE(IsExactly<TDynamicArraySymbol>(*dyn->ElementType()));
  EXPECT_EQ(dyn->IndexType(), f.prog->TypInteger);
}

TEST(TypeDeclarations, ReversedBoundsBecomeTheLowerBound) {
  TTypesFixture f;
  f.Compile(u"type TRev = array [5..3] of Integer;", "E 1:22 Lower bound is greater than upper bound!");
  auto* rev = f.Find<TStaticArraySymbol>(u"TRev");
  ASSERT_TRUE(rev);
  EXPECT_EQ(rev->LowBound(), 5);
  EXPECT_EQ(rev->HighBound(), 5);
}

// After an invalid range the type is a dynamic array, so that reading goes
// on with a type of the right element.
TEST(TypeDeclarations, InvalidRangesGiveADynamicArray) {
  TTypesFixture f;
  f.Compile(u"var n := 1; type TBad = array [0..n] of String;", "E 1:34 Bound isn't a constant expression");
  auto* bad = f.Find<TDynamicArraySymbol>(u"TBad");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->ElementType(), f.prog->TypString);
}

// Types written directly as a variable's type belong to no declaration:
// the root table keeps them for the program's lifetime.
TEST(TypeDeclarations, AnonymousTypesAreKeptByTheRootTable) {
  TTypesFixture f;
  TzymMainProgram& prog = f.Compile(u"var a: array of Integer; var r: record x: Float; end;");
  TTypeSymbol* a = f.TypeOfVar(u"a");
  TTypeSymbol* r = f.TypeOfVar(u"r");
  ASSERT_TRUE(a && r);
  EXPECT_TRUE(IsExactly<TDynamicArraySymbol>(*a));
  EXPECT_TRUE(IsExactly<TRecordSymbol>(*r));
  // Released only with the program: one reference from the root table.
  EXPECT_GE(prog.BaseTable->KeptTotal(), 2);
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(r->RefCount(), 1);
}

TEST(TypeDeclarations, EnumerationStylesAndValues) {
  TTypesFixture f;
  f.Compile(
      u"type TClassic = (cA, cB = 5, cC);\n"
      u"type TScoped = enum (sA, sB);\n"
      u"type TFlags = flags (fA, fB = 7, fC);",
      "E 3:31 Flags enumerations can't have user values");
  auto values = [](TEnumerationSymbol* e) {
    std::vector<int64_t> v;
    for (int32_t i = 0; i < e->Elements()->SymbolTotal(); ++i)
      v.push_back(static_cast<TElementSymbol*>(e->Elements()->Symbols(i))->Value());
    return v;
  };
  auto* classic = f.Find<TEnumerationSymbol>(u"TClassic");
  auto* scoped = f.Find<TEnumerationSymbol>(u"TScoped");
  auto* fl = f.Find<TEnumerationSymbol>(u"TFlags");
  ASSERT_TRUE(classic && scoped && fl);
  EXPECT_EQ(values(classic), (std::vector<int64_t>{0, 5, 6}));
  EXPECT_EQ(values(fl), (std::vector<int64_t>{1, 2, 4}));
  EXPECT_EQ(classic->LowBound(), 0);
  EXPECT_EQ(classic->HighBound(), 6);
  EXPECT_TRUE(static_cast<TElementSymbol*>(fl->Elements()->Symbols(1))->IsExplicit());
  // Classic elements are visible on their own, the others only as members.
  EXPECT_TRUE(f.prog->BaseTable->LookupHere(u"cB"));
  EXPECT_FALSE(f.prog->BaseTable->LookupHere(u"sA"));
  EXPECT_FALSE(f.prog->BaseTable->LookupHere(u"fA"));
}

// A flags enumeration holds 63 elements; the 64th overflows, unless it has
// a value of its own (which flags refuse, but the overflow is not repeated).
TEST(TypeDeclarations, FlagsOverflowAfterSixtyThreeElements) {
  auto source = [](int count) {
    std::u16string s = u"type T = flags (";
    for (int i = 0; i < count; ++i) {
      s += i ? u", e" : u"e";
      s += UnicodeString::FromInt(i).view();
    }
    return s + u");";
  };
  TTypesFixture f;
  f.Compile(source(63).c_str());
  auto* t = f.Find<TEnumerationSymbol>(u"T");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->HighBound(), int64_t(1) << 62);
  const std::u16string s64 = source(64);
  f.Compile(s64.c_str(), ("E 1:" + std::to_string(s64.size() - 4) + " Enumeration element overflow").c_str());
}

TEST(TypeDeclarations, RecordFields) {
  TTypesFixture f;
  f.Compile(
      u"type TRec = record\n"
      u"  a, b: Integer;\n"
      u"  s: String = 'x';\n"
      u"  f := 2.5;\n"
      u"  private p: Float;\n"
      u"  published q; \n"
      u"end;\n"
      u"var anon: record z: Boolean; end;",
      "E 6:14 Colon \":\" expected");
  auto* rec = f.Find<TRecordSymbol>(u"TRec");
  ASSERT_TRUE(rec);
  EXPECT_TRUE(rec->DeclarationComplete());
  EXPECT_EQ(rec->Size(), 6);
  auto field = [&](TRecordSymbol* r, const char16_t* name) {
    return static_cast<TFieldSymbol*>(r->Members()->LookupHere(name));
  };
  struct {
    const char16_t* name;
    int32_t offset;
    TTypeSymbol* type;
    TzymVisibility visibility;
  } cases[] = {
      {u"a", 0, f.prog->TypInteger, cvPublic},  {u"b", 1, f.prog->TypInteger, cvPublic},
      {u"s", 2, f.prog->TypString, cvPublic},   {u"f", 3, f.prog->TypFloat, cvPublic},
      {u"p", 4, f.prog->TypFloat, cvPrivate},   {u"q", 5, f.prog->TypVariant, cvPublished},
  };
  for (auto& c : cases) {
    TFieldSymbol* fs = field(rec, c.name);
    ASSERT_TRUE(fs) << UnicodeString(c.name).ToUtf8();
    EXPECT_EQ(fs->Offset(), c.offset);
    EXPECT_EQ(fs->SymType(), c.type);
    EXPECT_EQ(fs->Visibility(), c.visibility);
  }
  EXPECT_EQ(field(rec, u"s")->DefaultValue()[0].AsString(), u"x");
  EXPECT_EQ(field(rec, u"f")->DefaultValue()[0].AsFloat(), 2.5);
  EXPECT_TRUE(rec->HasFieldDefaults());
  // The record left the table it was visible in while its fields were read,
  // and the declaration added it back once.
  int named = 0;
  for (int32_t i = 0; i < f.prog->BaseTable->SymbolTotal(); ++i)
    named += f.prog->BaseTable->Symbols(i) == rec;
  EXPECT_EQ(named, 1);

  auto* anon = static_cast<TRecordSymbol*>(f.TypeOfVar(u"anon"));
  ASSERT_TRUE(anon);
  EXPECT_EQ(field(anon, u"z")->Visibility(), cvPublished);
}

// Where the context refuses a type, and the constructs that come with other
// readers: each stops with a message of its own at its position.
TEST(TypeDeclarations, ContextsAndConstructsNotReadHere) {
  const struct {
    const char16_t* source;
    const char* messages;
  } cases[] = {
      {u"var c: class end;", "E 1:8 Type expected"},
      {u"var i: interface end;", "E 1:8 Type expected"},
      {u"var c: static class end;", "E 1:15 CLASS expected"},
      {u"var o: array of const;", "E 1:17 Type expected"},
      {u"type C = class end;", ""},
      {u"type C = partial class end;", ""},
      {u"type C = class; type C = partial class end;", "E 1:26 Previous declaration of class was not \"partial\""},
      {u"type C = partial class end; type C = class sealed partial end;", "E 1:38 Modifiers do not match previous \"partial\" declaration of class"},
      {u"type I = interface end;", ""},
      {u"type H = helper for Integer end;", ""},
      {u"type H = record helper for Integer end;", ""},
      {u"type H = record helper for procedure end;", "E 1:28 Helpers not allowed for delegates or function pointers"},
      {u"type H = class helper for Integer end;", "E 1:27 Class reference expected"},
      {u"type H = helper for Integer protected end;", "E 1:29 Helpers do not supported \"protected\" visibility specifier"},
      {u"type P = procedure;", ""},
      {u"type F = function: Integer;", ""},
      {u"type F = reference to procedure;", ""},
      {u"type F = reference procedure;", "E 1:20 TO expected"},
      {u"type F = reference to ;", "E 1:23 PROCEDURE or FUNCTION expected"},
      {u"type F = procedure of object;", ""},
      {u"type R = record a: Integer; function F: Integer; end;",
       "E 1:38 Method \"F\" of class \"record R\" not implemented"},
      {u"type R = record a: Integer; property P: Integer; end;",
       "E 1:48 Neither \"read\" nor \"write\" directive found"},
      {u"type R = record class var x: Integer; end;", "E 1:10 Record has no field members"},
      {u"type R = record class x: Integer; end;", "E 1:23 PROCEDURE or FUNCTION expected"},
      {u"type R = record a: Integer end;", ""},
      {u"type R = record a: Integer b: Integer; end;", "E 1:28 END expected"},
      {u"type E = (a, b;", "E 1:15 \")\" expected."},
      {u"type E = (a, 1);", "E 1:14 Name expected"},
  };
  TCompileWorld w;
  for (auto& c : cases) {
    SCOPED_TRACE(UnicodeString(c.source).ToUtf8());
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.source)), c.messages);
  }
}

// An open array in a context that refuses it is reported and still built.
TEST(TypeDeclarations, OpenArrayOutsideParametersIsStillBuilt) {
  TTypesFixture f;
  f.Compile(u"var o: array of const;", "E 1:17 Type expected");
  TTypeSymbol* o = f.TypeOfVar(u"o");
  ASSERT_TRUE(o && IsExactly<TOpenArraySymbol>(*o));
  EXPECT_EQ(o->SymType(), f.prog->TypVariant);
}

}  // namespace
}  // namespace zym::testing
