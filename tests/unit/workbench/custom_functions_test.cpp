// The "CustomFunctions" routines: their declaration (order, parameter names
// and types, procedures), and the handlers reading their parameters by name
// in declaration order before drawing, writing a pane line or pumping.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/custom_functions.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

using namespace lumarc;
using zym::UnicodeString;

namespace {

// Answers the values of a call by name and records the names asked for.
struct TFakeInfo {
  // Keyed by parameter name, so a handler gets its value whatever order it asks in; the order
  // itself is checked through Read.
  std::map<std::u16string, int64_t> Integers;
  std::map<std::u16string, UnicodeString> Strings;
  // The names in the order they were asked for, repeats included, so a parameter read twice shows
  // as well.
  std::vector<std::u16string> Read;

  int64_t ValueAsInteger(std::u16string_view name) {
    Read.emplace_back(name);
    // at() throws for a name the test did not supply, so a misspelt parameter fails the test
    // instead of reading as zero.
    return Integers.at(std::u16string(name));
  }
  UnicodeString ValueAsString(std::u16string_view name) {
    Read.emplace_back(name);
    return Strings.at(std::u16string(name));
  }
};

// Fills the integers alone; a test that needs a string sets Strings itself.
TFakeInfo Args(std::initializer_list<std::pair<const char16_t*, int64_t>> values) {
  TFakeInfo info;
  for (auto& [n, v] : values) info.Integers[n] = v;
  return info;
}

struct TFunctionsWorld {
  TPictureSurface Surface{64, 64};
  std::vector<UnicodeString> Lines;
  int Pumps = 0;
  // Declared last because its host takes the address of Surface and captures this: the other
  // members must be built before it and outlive it. For the same reason a world must stay where it
  // was constructed. The clock is a fixed text, so that dated lines can be compared exactly.
  TCustomFunctions Functions{TCustomFunctionsHost{
      &Surface, [this](const UnicodeString& l) { Lines.push_back(l); },
      [] { return UnicodeString(u"22.12.2026 07:00:00"); }, [this] { ++Pumps; }}};
  TFunctionsWorld() { Surface.Fill(kWhite); }
};

// Turns the pointers into strings, because comparing the pointers would compare addresses and not
// the names.
std::vector<std::u16string> Names(std::span<const char16_t* const> names) { return {names.begin(), names.end()}; }

TEST(CustomFunctions, SixProceduresInOrderWithTheirParameters) {
  struct TExpected {
    const char16_t* name;
    std::vector<std::u16string> params;
    const char16_t* type;
  };
  // Written out here and not taken from CustomRoutines(), so that a change of order, name or type
  // there fails the test.
  const TExpected expected[] = {
      {u"PutPixel", {u"x", u"y", u"r", u"g", u"b"}, u"Integer"},
      {u"Line", {u"x1", u"y1", u"x2", u"y2", u"r", u"g", u"b"}, u"Integer"},
      {u"Ellipse", {u"x", u"y", u"width", u"height", u"r", u"g", u"b"}, u"Integer"},
      {u"Rectangle", {u"x", u"y", u"width", u"height", u"r", u"g", u"b"}, u"Integer"},
      {u"writeln", {u"message"}, u"String"},
      {u"Pump", {}, u"Integer"},
  };
  // The loop below indexes CustomRoutines() by position, so a different count has to stop the test
  // first.
  ASSERT_EQ(CustomRoutines().size(), std::size(expected));

  TFunctionsWorld w;
  auto unit = zym::MakeRef<zym::TzymUnit>();
  w.Functions.Declare(*unit);
  ASSERT_EQ(unit->Functions().Count(), 6);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::u16string(CustomRoutines()[i].Name), expected[i].name);
    EXPECT_EQ(Names(CustomRoutines()[i].ParamNames), expected[i].params);
    const zym::TzymFunction& f = unit->Functions()[int32_t(i)];
    EXPECT_EQ(f.Name(), UnicodeString(expected[i].name));
    // An empty result type is what declares a procedure; the next test sees the same routines come
    // out as rkProcedure.
    EXPECT_TRUE(f.ResultType().IsEmpty());
    EXPECT_TRUE(bool(f.OnEval())) << "every routine has its handler";
    ASSERT_EQ(f.Parameters().Count(), int32_t(expected[i].params.size()));
    for (int32_t p = 0; p < f.Parameters().Count(); ++p) {
      const zym::TzymParameter& param = f.Parameters()[p];
      EXPECT_EQ(param.Name(), UnicodeString(expected[i].params[size_t(p)]));
      EXPECT_EQ(param.DataType(), UnicodeString(expected[i].type));
      EXPECT_FALSE(param.IsVarParam());
      EXPECT_FALSE(param.HasDefaultValue());
    }
  }
}

TEST(CustomFunctions, TheUnitGeneratesSixProcedures) {
  TFunctionsWorld w;
  // A system table with nothing but the two types the parameters name, Integer and String, which
  // BuildUnitTable has to resolve.
  auto system = zym::MakeRef<zym::TSystemSymbolTable>();
  auto integer = zym::MakeRef<zym::TBaseIntegerSymbol>();
  auto string = zym::MakeRef<zym::TBaseStringSymbol>();
  system->AddSymbol(integer.get());
  system->AddSymbol(string.get());
  auto unit = zym::MakeRef<zym::TzymUnit>();
  unit->SetUnitName(UnicodeString(kCustomFunctionsUnitName));
  w.Functions.Declare(*unit);
  zym::Ref<zym::TUnitSymbolTable> table = unit->BuildUnitTable(system.get(), nullptr, nullptr);
  for (const TCustomRoutine& r : CustomRoutines()) {
    SCOPED_TRACE(UnicodeString(r.Name).ToUtf8());
    zym::TSymbol* sym = table->LookupHere(r.Name);
    // The class is checked before the static_cast below, which would not notice a symbol of
    // another kind.
    ASSERT_TRUE(sym && sym->IsOfClass(zym::TFuncSymbol::StaticClass()));
    auto* f = static_cast<zym::TFuncSymbol*>(sym);
    EXPECT_EQ(f->Kind(), zym::rkProcedure);
    EXPECT_EQ(f->ParamTotal(), int32_t(r.ParamNames.size()));
  }
  // writeln's parameter is a String, the others' Integers.
  EXPECT_EQ(static_cast<zym::TFuncSymbol*>(table->LookupHere(u"writeln"))->Param(0)->SymType(), string.get());
  // Index 6 is the last of Line's seven parameters, the blue component.
  EXPECT_EQ(static_cast<zym::TFuncSymbol*>(table->LookupHere(u"Line"))->Param(6)->SymType(), integer.get());
}

TEST(CustomFunctions, PutPixelPacksTheLowEightBitsOfEachComponent) {
  struct TCase {
    // Each component is taken modulo 256, also when negative: 511 becomes 255, -2 becomes 254 and
    // 1024 + 7 becomes 7. Nothing is clamped, and no excess spills into the next component.
    int64_t r, g, b;
    TColor expected;
  };
  const TCase cases[] = {
      {256, 0, 0, PackColor(0, 0, 0)},      {-1, 0, 0, PackColor(255, 0, 0)},
      {0, 257, 0, PackColor(0, 1, 0)},      {0, 0, -256, PackColor(0, 0, 0)},
      {12, 34, 56, 12 + 34 * 256 + 56 * 65536}, {511, -2, 1024 + 7, PackColor(255, 254, 7)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.r);
    TFunctionsWorld w;
    TFakeInfo info = Args({{u"x", 3}, {u"y", 4}, {u"r", c.r}, {u"g", c.g}, {u"b", c.b}});
    w.Functions.PutPixel(info);
    EXPECT_EQ(w.Surface.GetPixel(3, 4), c.expected);
    // The reading order is part of what is tested, since the values alone would not reveal a
    // handler that asks in another order.
    EXPECT_EQ(info.Read, (std::vector<std::u16string>{u"x", u"y", u"r", u"g", u"b"}));
  }
}

TEST(CustomFunctions, PutPixelOf256DrawsBlackAndOutsideIsClipped) {
  TFunctionsWorld w;
  TFakeInfo black = Args({{u"x", 0}, {u"y", 0}, {u"r", 256}, {u"g", 0}, {u"b", 0}});
  w.Functions.PutPixel(black);
  EXPECT_EQ(w.Surface.GetPixel(0, 0), kBlack);
  // Taken after the first pixel, so that the comparison below covers the clipped one alone:
  // drawing outside the surface must not count as a change.
  const uint64_t changes = w.Surface.ChangeCount();
  TFakeInfo outside = Args({{u"x", -1}, {u"y", 70}, {u"r", 0}, {u"g", 0}, {u"b", 0}});
  w.Functions.PutPixel(outside);
  EXPECT_EQ(w.Surface.ChangeCount(), changes);
}

TEST(CustomFunctions, RectangleAndEllipseAreCentredAndReadInDeclarationOrder) {
  const std::vector<std::u16string> order{u"x", u"y", u"width", u"height", u"r", u"g", u"b"};
  TFunctionsWorld w;
  TFakeInfo rect = Args({{u"x", 10}, {u"y", 10}, {u"width", 5}, {u"height", 5}, {u"r", 255}, {u"g", 0}, {u"b", 0}});
  w.Functions.Rectangle(rect);
  EXPECT_EQ(rect.Read, order);
  const TColor red = PackColor(255, 0, 0);
  // hw = hh = 2: the box (8, 8) to (12, 12), right and bottom exclusive.
  for (int64_t y = 6; y <= 13; ++y)
    for (int64_t x = 6; x <= 13; ++x)
      EXPECT_EQ(w.Surface.GetPixel(x, y), (x >= 8 && x <= 11 && y >= 8 && y <= 11) ? red : kWhite) << x << "," << y;

  // Half of 10 and of 6 give the box (35, 37) to (45, 43), again with right and bottom exclusive.
  // That is why (45, 40) stays white although it is level with the centre.
  TFakeInfo ellipse = Args({{u"x", 40}, {u"y", 40}, {u"width", 10}, {u"height", 6}, {u"r", 0}, {u"g", 0}, {u"b", 255}});
  w.Functions.Ellipse(ellipse);
  EXPECT_EQ(ellipse.Read, order);
  EXPECT_EQ(w.Surface.GetPixel(40, 40), PackColor(0, 0, 255));
  EXPECT_EQ(w.Surface.GetPixel(35, 37), kWhite);  // the box's corner lies outside the ellipse
  EXPECT_EQ(w.Surface.GetPixel(45, 40), kWhite);  // right edge exclusive
}

TEST(CustomFunctions, LineLeavesItsEndPointAndTheBrush) {
  TFunctionsWorld w;
  // A colour that the line does not use, so that a handler which sets the brush and leaves it
  // changed is noticed.
  w.Surface.SetBrushColor(PackColor(1, 2, 3));
  TFakeInfo line = Args({{u"x1", 1}, {u"y1", 5}, {u"x2", 6}, {u"y2", 5}, {u"r", 0}, {u"g", 255}, {u"b", 0}});
  w.Functions.Line(line);
  EXPECT_EQ(line.Read, (std::vector<std::u16string>{u"x1", u"y1", u"x2", u"y2", u"r", u"g", u"b"}));
  // From x = 1 to x = 6 the pixels 1 to 5 are painted and the end point itself is left out.
  for (int64_t x = 1; x <= 5; ++x) EXPECT_EQ(w.Surface.GetPixel(x, 5), PackColor(0, 255, 0));
  EXPECT_EQ(w.Surface.GetPixel(6, 5), kWhite);
  EXPECT_EQ(w.Surface.BrushColor(), PackColor(1, 2, 3));
}

TEST(CustomFunctions, WritelnAddsOneDatedLineAndPumpPumps) {
  TFunctionsWorld w;
  TFakeInfo info;
  info.Strings[u"message"] = UnicodeString(u"x");
  w.Functions.Writeln(info);
  ASSERT_EQ(w.Lines.size(), 1u);
  EXPECT_EQ(w.Lines[0], UnicodeString(u"[22.12.2026 07:00:00] x"));
  EXPECT_EQ(info.Read, (std::vector<std::u16string>{u"message"}));
  // Pump takes no info object because it has no parameters to read.
  w.Functions.Pump();
  w.Functions.Pump();
  EXPECT_EQ(w.Pumps, 2);
}

}  // namespace
