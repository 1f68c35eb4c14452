// Reading the flat parameter lists of registrations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/front/internal_registry.h"
#include "zym/util/exceptions.h"

namespace zym {
namespace {

struct TParamCase {
  std::vector<std::u16string_view> list;
  // Expected: name, type, var, const, has default, default text.
  std::u16string_view name;
  std::u16string_view type;
  bool byRef;
  bool readOnly;
  bool hasDefault;
  std::u16string_view defaultText;
};

TEST(ParseInternalParams, ReadsEachMarker) {
  const TParamCase cases[] = {
      {{u"v", u"Float"}, u"v", u"Float", false, false, false, u""},
      {{u"@s", u"String"}, u"s", u"String", true, false, false, u""},
      {{u"&s", u"String"}, u"s", u"String", true, true, false, u""},
      {{u"startIndex=1", u"Integer"}, u"startIndex", u"Integer", false, false, true, u"1"},
      {{u"quoteChar=", u"String"}, u"quoteChar", u"String", false, false, true, u""},
      // Blanks around both halves go; only the first "=" splits.
      {{u"  sep = a=b  ", u"String"}, u"sep", u"String", false, false, true, u"a=b"},
      // The by-reference marker is read before the default, so both stay
      // (the symbol builder refuses the pair later).
      {{u"@v=1", u"Integer"}, u"v", u"Integer", true, false, true, u"1"},
      // Only the first character is a marker.
      {{u"@&v", u"Integer"}, u"&v", u"Integer", true, false, false, u""},
  };
  for (const TParamCase& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    TParamArray params = ParseInternalParams(c.list, UnicodeString(u"F"));
    ASSERT_EQ(params.size(), 1u);
    const TParamRec& p = params[0];
    EXPECT_EQ(p.Name, c.name);
    EXPECT_EQ(p.TypeName, c.type);
    EXPECT_EQ(p.ByRef, c.byRef);
    EXPECT_EQ(p.ReadOnly, c.readOnly);
    EXPECT_EQ(p.HasDefault, c.hasDefault);
    if (c.hasDefault) {
      ASSERT_EQ(p.DefaultCells.Length(), 1);
      EXPECT_EQ(p.DefaultCells[0].vt, varString);
      EXPECT_EQ(p.DefaultCells[0].ToString(), c.defaultText);
    } else {
      EXPECT_EQ(p.DefaultCells.Length(), 0);
    }
  }
}

TEST(ParseInternalParams, KeepsTheOrderOfSeveralParameters) {
  TParamArray params = ParseInternalParams({u"a", u"Integer", u"@b", u"Float", u"c=x", u"String"}, u"F");
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0].Name, u"a");
  EXPECT_EQ(params[1].Name, u"b");
  EXPECT_TRUE(params[1].ByRef);
  EXPECT_EQ(params[2].Name, u"c");
  EXPECT_EQ(params[2].TypeName, u"String");
  EXPECT_TRUE(ParseInternalParams({}, u"F").empty());
}

TEST(ParseInternalParams, RefusesMalformedLists) {
  struct TBad {
    std::vector<std::u16string_view> list;
    std::u16string_view message;
  };
  const TBad cases[] = {
      {{u"a"}, u"Parameter list of \"F\" must alternate names and types (1 entries given)"},
      {{u"a", u"Integer", u"b"}, u"Parameter list of \"F\" must alternate names and types (3 entries given)"},
      {{u"", u"Integer"}, u"Parameter 0 of \"F\" has no name"},
      {{u"a", u"Integer", u"@", u"Integer"}, u"Parameter 1 of \"F\" has no name"},
      {{u"=1", u"Integer"}, u"Parameter 0 of \"F\" has no name"},
      {{u"a", u" "}, u"Parameter \"a\" of \"F\" has no type"},
  };
  for (const TBad& c : cases) {
    try {
      ParseInternalParams(c.list, UnicodeString(u"F"));
      ADD_FAILURE() << "no error for " << c.list.size() << " entries";
    } catch (const EGenerationError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace zym
