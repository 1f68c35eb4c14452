// The Pascal lexical rules: keywords, operators, literals, comments and the
// exact lexical error messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "lexer_test_util.h"

using namespace zym;
using namespace zym::testing;

namespace {

// One row of the keyword table. The spelling has to be lower-case ASCII, because the upper-case
// and mixed-case variants are derived from it and an upper-case letter would pass through both
// helpers unchanged.
struct Keyword {
  const char16_t* word;
  // The kind also fixes the display text: TokenDisplayText has to give the upper-case spelling of
  // the word, so a kind that displays as anything else cannot have a row here.
  TTokenType kind;
  // The answer expected from NextIsName when this keyword is the next token. NextIsAnyName is
  // expected to accept the keyword whatever this flag says.
  bool usableAsName;
};

// Every keyword with its kind, and whether it still passes the name test.
const Keyword kKeywords[] = {
    {u"lazy", ttLAZY, true}, {u"var", ttVAR, false}, {u"const", ttCONST, false},
    {u"resourcestring", ttRESOURCESTRING, false}, {u"type", ttTYPE, false}, {u"record", ttRECORD, false},
    {u"array", ttARRAY, false}, {u"of", ttOF, false}, {u"enum", ttENUM, true}, {u"flags", ttFLAGS, true},
    {u"try", ttTRY, false}, {u"except", ttEXCEPT, false}, {u"raise", ttRAISE, false},
    {u"finally", ttFINALLY, false}, {u"on", ttON, true}, {u"read", ttREAD, true}, {u"write", ttWRITE, true},
    {u"property", ttPROPERTY, false}, {u"function", ttFUNCTION, false}, {u"procedure", ttPROCEDURE, false},
    {u"constructor", ttCONSTRUCTOR, false}, {u"destructor", ttDESTRUCTOR, false}, {u"method", ttMETHOD, true},
    {u"lambda", ttLAMBDA, true}, {u"operator", ttOPERATOR, false}, {u"class", ttCLASS, false},
    {u"nil", ttNIL, false}, {u"is", ttIS, false}, {u"as", ttAS, false}, {u"implements", ttIMPLEMENTS, true},
    {u"index", ttINDEX, true}, {u"object", ttOBJECT, false}, {u"virtual", ttVIRTUAL, true},
    {u"override", ttOVERRIDE, true}, {u"reintroduce", ttREINTRODUCE, false},
    {u"inherited", ttINHERITED, false}, {u"final", ttFINAL, true}, {u"new", ttNEW, false},
    {u"abstract", ttABSTRACT, true}, {u"sealed", ttSEALED, true}, {u"static", ttSTATIC, true},
    {u"partial", ttPARTIAL, true}, {u"deprecated", ttDEPRECATED, true}, {u"overload", ttOVERLOAD, false},
    {u"external", ttEXTERNAL, true}, {u"forward", ttFORWARD, true}, {u"empty", ttEMPTY, true},
    {u"in", ttIN, false}, {u"ensure", ttENSURE, true}, {u"require", ttREQUIRE, true},
    {u"invariants", ttINVARIANTS, true}, {u"old", ttOLD, true}, {u"interface", ttINTERFACE, false},
    {u"implementation", ttIMPLEMENTATION, false}, {u"initialization", ttINITIALIZATION, false},
    {u"finalization", ttFINALIZATION, false}, {u"helper", ttHELPER, true}, {u"begin", ttBEGIN, false},
    {u"end", ttEND, false}, {u"break", ttBREAK, false}, {u"continue", ttCONTINUE, false},
    {u"exit", ttEXIT, false}, {u"if", ttIF, false}, {u"then", ttTHEN, false}, {u"else", ttELSE, false},
    {u"while", ttWHILE, false}, {u"repeat", ttREPEAT, false}, {u"until", ttUNTIL, false},
    {u"for", ttFOR, false}, {u"to", ttTO, true}, {u"downto", ttDOWNTO, false}, {u"do", ttDO, false},
    {u"case", ttCASE, false}, {u"true", ttTRUE, false}, {u"false", ttFALSE, false}, {u"and", ttAND, false},
    {u"or", ttOR, false}, {u"xor", ttXOR, false}, {u"implies", ttIMPLIES, false}, {u"div", ttDIV, false},
    {u"mod", ttMOD, false}, {u"not", ttNOT, false}, {u"shl", ttSHL, false}, {u"shr", ttSHR, false},
    {u"sar", ttSAR, false}, {u"default", ttDEFAULT, true}, {u"uses", ttUSES, false}, {u"unit", ttUNIT, false},
    {u"private", ttPRIVATE, true}, {u"protected", ttPROTECTED, true}, {u"public", ttPUBLIC, true},
    {u"published", ttPUBLISHED, true}, {u"program", ttPROGRAM, true}, {u"register", ttREGISTER, true},
    {u"pascal", ttPASCAL, true}, {u"cdecl", ttCDECL, true}, {u"stdcall", ttSTDCALL, true},
    {u"reference", ttREFERENCE, true},
};

// Changes only the letters a to z, by subtracting 32 ('a' is 97, 'A' is 65), and leaves other
// units alone. The argument is a copy, so the caller's string keeps its case.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return s;
}

// Alternating case: "BeGiN".
std::u16string Mixed(std::u16string s) {
  // Steps over the even positions only. For "begin" these are 0, 2 and 4, which hold b, g and n,
  // so the result is "BeGiN".
  for (size_t i = 0; i < s.size(); i += 2)
    if (s[i] >= u'a' && s[i] <= u'z') s[i] = char16_t(s[i] - 32);
  return s;
}

TEST(PascalKeywords, EveryKeywordInAnyCase) {
  // Pins the size of the table, so a row that gets lost fails here instead of silently going
  // untested. Adding a keyword means changing this number, the set count at the end and, for a
  // word usable as a name, the count of 38.
  ASSERT_EQ(std::size(kKeywords), 98u);
  int usable = 0;
  for (const Keyword& k : kKeywords) {
    // Each word is scanned in three spellings, for instance "begin", "BEGIN" and "BeGiN". The kind
    // has to be the same for all three, while the text has to differ just as the source does.
    for (const std::u16string& spelling : {std::u16string(k.word), Upper(k.word), Mixed(k.word)}) {
      Tok t = One(spelling);
      EXPECT_EQ(t.kind, k.kind) << U8(spelling);
      EXPECT_EQ(t.text, spelling);  // the text keeps the source spelling
    }
    EXPECT_EQ(U8(TokenDisplayText(k.kind)), U8(Upper(k.word)));
    // Shows that every kind in the table is in the set. With the count of 98 after the loop, this
    // means that the set holds nothing else either, since the kinds in the table are distinct.
    EXPECT_TRUE(KeywordKinds().Has(k.kind));

    // The name tests look at the token still to come, so they need a scanner that has not yet read
    // the word; One hands back a finished token only.
    Scanner s(k.word);
    EXPECT_EQ(s.tk->NextIsName(), k.usableAsName) << U8(k.word);
    EXPECT_TRUE(s.tk->NextIsAnyName()) << U8(k.word);
    // The flag counts as 0 or 1, so the sum is the number of rows marked true. It guards against a
    // flag changed together with the scanner's behaviour.
    usable += k.usableAsName;
  }
  EXPECT_EQ(usable, 38);
  EXPECT_EQ(KeywordKinds().Count(), 98u);
}

// Near misses of keywords: a digit, an underscore or a further letter before or after the word, a
// cut-off word, or a letter above 127 within it. "set" and "fastcall" are scanned as names
// although the kinds ttSET and ttFASTCALL exist, so neither has a row in the keyword table.
TEST(PascalKeywords, WordsThatStayNames) {
  const char16_t* names[] = {u"set",    u"SET",     u"fastcall", u"FastCall", u"Begin1", u"_begin",
                             u"beginx", u"x",       u"e",        u"en",       u"ends",   u"implementations",
                             u"bégin",  u"Ωmega",   u"y2k",      u"zz",       u"_",      u"initializationx"};
  for (const char16_t* n : names) {
    Tok t = One(n);
    EXPECT_EQ(t.kind, ttNAME) << U8(n);
    EXPECT_EQ(t.text, std::u16string(n));
    // The kind alone does not settle the name test, so a second scanner asks it before the word is
    // consumed.
    Scanner s(n);
    EXPECT_TRUE(s.tk->NextIsName()) << U8(n);
  }
  // An ampersand makes any word a name, without the ampersand.
  Tok forced = One(u"&begin");
  // Without the ampersand, "begin" would be ttBEGIN, which fails the name test. The text drops the
  // ampersand but the column still counts it, so text length and column cannot be used together to
  // find where the token ends.
  EXPECT_EQ(forced.kind, ttNAME);
  EXPECT_EQ(U8(forced.text), "begin");
  EXPECT_EQ(forced.column, 1);  // the ampersand starts the token
  EXPECT_EQ(One(u"&Type1").kind, ttNAME);
}

TEST(PascalRules, TokenSets) {
  const TTokenizerRules& r = PascalRules();
  // The number agrees with the keyword table: 98 rows less the 38 usable as names leaves 60, and
  // ttSET, which has no row, makes 61.
  EXPECT_EQ(r.ReservedWordKinds().Count(), 61u);
  EXPECT_EQ(r.SymbolKinds().Count(), 38u);
  EXPECT_TRUE(r.NonNameKinds() == (r.ReservedWordKinds() | r.SymbolKinds()));
  // 61 reserved words and 38 symbols add up to 99, so the two sets have no kind in common; an
  // overlap would make the union smaller.
  EXPECT_EQ(r.NonNameKinds().Count(), 99u);
  EXPECT_TRUE(r.ReservedWordKinds().Has(ttSET));
  EXPECT_TRUE(r.ReservedWordKinds().Has(ttDOWNTO));
  // "to" stays usable as a name while "downto" does not, in line with their rows in the keyword
  // table.
  EXPECT_FALSE(r.ReservedWordKinds().Has(ttTO));
  // The exclamation and question marks are scanned as operators but are not in the symbol set, so
  // the set cannot serve as a list of all operators.
  for (TTokenType t : {ttEXCLAMATION, ttQUESTION, ttNAME, ttSWITCH, ttNone})
    EXPECT_FALSE(r.NonNameKinds().Has(t)) << int(t);
  // The literal kinds belong to the symbols as well. Being in that set puts them among the
  // non-name kinds, next to the punctuation.
  for (TTokenType t : {ttStrVal, ttIntVal, ttFloatVal, ttDOT, ttCRIGHT, ttASSIGN})
    EXPECT_TRUE(r.SymbolKinds().Has(t)) << int(t);
  EXPECT_EQ(r.StateCount(), TPascalTokenizerStateRules::kStateCount);
}

// Punctuation displays as its source characters, words in upper case, and kinds without a fixed
// spelling, such as ttIntVal, by a descriptive word. ttNone has an empty text.
TEST(PascalRules, DisplayTexts) {
  struct Case {
    TTokenType type;
    const char* text;
  } cases[] = {
      {ttNone, ""},          {ttStrVal, "StrVal"},  {ttIntVal, "IntVal"},  {ttFloatVal, "FloatVal"},
      {ttNAME, "NAME"},      {ttSWITCH, "SWITCH"},  {ttDOT, "."},          {ttDOTDOT, ".."},
      {ttNOTEQ, "<>"},       {ttEQGTR, "=>"},       {ttASSIGN, ":="},      {ttAT_ASSIGN, "@="},
      {ttCRIGHT, "}"},       {ttEXCLAMATION, "!"},  {ttFASTCALL, "FASTCALL"}, {ttSET, "SET"},
      {ttREFERENCE, "REFERENCE"}, {ttBLEFT, "("},   {ttDOLLAR, "$"},       {ttQUESTION, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(TokenDisplayText(c.type)), c.text) << int(c.type);
}

TEST(PascalOperators, EveryOperatorAndItsText) {
  struct Case {
    const char16_t* text;
    TTokenType kind;
  } cases[] = {
      {u"+", ttPLUS},         {u"+=", ttPLUS_ASSIGN},     {u"-", ttMINUS},     {u"-=", ttMINUS_ASSIGN},
      {u"*", ttTIMES},        {u"*=", ttTIMES_ASSIGN},    {u"/", ttDIVIDE},    {u"/=", ttDIVIDE_ASSIGN},
      {u"%", ttPERCENT},      {u"%=", ttPERCENT_ASSIGN},  {u"^", ttCARET},     {u"^=", ttCARET_ASSIGN},
      {u"@", ttAT},           {u"@=", ttAT_ASSIGN},       {u":", ttCOLON},     {u":=", ttASSIGN},
      {u"=", ttEQ},           {u"=>", ttEQGTR},           {u"<", ttLESS},      {u"<=", ttLESSEQ},
      {u"<>", ttNOTEQ},       {u"<<", ttLESSLESS},        {u">", ttGTR},       {u">=", ttGTREQ},
      {u">>", ttGTRGTR},      {u".", ttDOT},              {u"(", ttBLEFT},     {u")", ttBRIGHT},
      {u"[", ttALEFT},        {u"]", ttARIGHT},           {u",", ttCOMMA},     {u";", ttSEMI},
      {u"?", ttQUESTION},     {u"!", ttEXCLAMATION},      {u"}", ttCRIGHT},
  };
  for (const Case& c : cases) {
    // The leading blank puts the operator in column 2, and the trailing one ends it, so that "<"
    // is not taken as the start of "<=" or "<>". The blanks must not show up as tokens or in the
    // text.
    std::vector<Tok> toks = Lex(std::u16string(u" ") + c.text + u" ");
    ASSERT_EQ(toks.size(), 1u) << U8(c.text);
    EXPECT_EQ(toks[0].kind, c.kind) << U8(c.text);
    EXPECT_EQ(toks[0].text, std::u16string(c.text));
    EXPECT_EQ(toks[0].column, 2);
  }
  // Tested apart from the table because its column follows another rule. It also stands without
  // blanks, so its second dot is in column 2.
  std::vector<Tok> range = Lex(u"..");
  ASSERT_EQ(range.size(), 1u);
  EXPECT_EQ(range[0].kind, ttDOTDOT);
  EXPECT_EQ(range[0].column, 2);  // the range takes the column of its second dot
}

TEST(PascalOperators, OperatorsWithoutBlanks) {
  // Here nothing but the next character ends a token. "^@" has to split into two operators because
  // "@" does not extend "^", while ":=", "<>" and "<<" have to stay whole. A minus sign before a
  // digit is a token of its own, so "c-2" gives three tokens.
  std::vector<Tok> t = Lex(u"a:=b[1]+(c-2)*d/e<>f>=g<=h=>i<<j>>k^@l!?;:.$(x");
  const TTokenType expected[] = {ttNAME,   ttASSIGN, ttNAME,  ttALEFT,  ttIntVal, ttARIGHT, ttPLUS,
                                 ttBLEFT,  ttNAME,   ttMINUS, ttIntVal, ttBRIGHT, ttTIMES,  ttNAME,
                                 ttDIVIDE, ttNAME,   ttNOTEQ, ttNAME,   ttGTREQ,  ttNAME,   ttLESSEQ,
                                 ttNAME,   ttEQGTR,  ttNAME,  ttLESSLESS, ttNAME, ttGTRGTR, ttNAME,
                                 ttCARET,  ttAT,     ttNAME,  ttEXCLAMATION, ttQUESTION, ttSEMI,
                                 ttCOLON,  ttDOT,    ttDOLLAR, ttBLEFT, ttNAME};
  // Has to stop the test on a mismatch, because the loop below uses the index of one list to read
  // the other.
  ASSERT_EQ(t.size(), std::size(expected));
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].kind, expected[i]) << i;
  // Token 36 is the dollar sign before "(". In that place it stands alone as ttDOLLAR, whereas
  // "$g" in the stop errors is a malformed hexadecimal number.
  EXPECT_EQ(U8(t[36].text), "$");
}

TEST(PascalNumbers, IntegerLiterals) {
  struct Case {
    const char16_t* text;
    // Hexadecimal and binary digits fill the 64 bits directly, so a set top bit gives a negative
    // value: sixteen F digits are -1. Decimal literals end at INT64_MAX, and one more is a stop
    // error. Underscores between or before the digits of "$", "x" and "b" forms are skipped, so
    // "$_1_0" is hexadecimal 10, that is 16.
    int64_t value;
  } cases[] = {
      {u"0", 0},
      {u"7", 7},
      {u"42", 42},
      {u"123", 123},
      {u"9223372036854775807", INT64_MAX},
      {u"$FF", 255},
      {u"$ff", 255},
      {u"$_1_0", 16},
      {u"0x_F_F", 255},
      {u"0XfF", 255},
      {u"5x10", 16},  // the first two characters of the x form are skipped
      {u"0b1_01", 5},
      {u"0B11", 3},
      {u"7b11", 3},
      {u"$7FFFFFFFFFFFFFFF", INT64_MAX},
      {u"$FFFFFFFFFFFFFFFF", -1},  // 16 digits with the top bit set
      {u"$8000000000000000", INT64_MIN},
      {u"0b1111111111111111111111111111111111111111111111111111111111111111", -1},
  };
  for (const Case& c : cases) {
    Tok t = One(c.text);
    EXPECT_EQ(t.kind, ttIntVal) << U8(c.text);
    EXPECT_EQ(t.intValue, c.value) << U8(c.text);
  }
}

// After "1." the scanner cannot yet tell a real from a range; the second dot decides. In "1..5"
// the integer has to come out first, with value 1 and without the dot. The dots are in columns 2
// and 3 and the range reports 3, so the 5 follows in column 4.
TEST(PascalNumbers, RangeAfterAnInteger) {
  std::vector<Tok> t = Lex(u"1..5");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].kind, ttIntVal);
  EXPECT_EQ(t[0].intValue, 1);
  EXPECT_EQ(t[0].column, 1);
  EXPECT_EQ(t[1].kind, ttDOTDOT);
  EXPECT_EQ(t[1].column, 3);
  EXPECT_EQ(t[2].kind, ttIntVal);
  EXPECT_EQ(t[2].intValue, 5);
  EXPECT_EQ(t[2].column, 4);

  // The same split with longer numbers and with brackets touching them: "[", 10, "..", 200 and "]"
  // make five tokens.
  std::vector<Tok> u = Lex(u"[10..200]");
  ASSERT_EQ(u.size(), 5u);
  EXPECT_EQ(u[1].intValue, 10);
  EXPECT_EQ(u[2].kind, ttDOTDOT);
  EXPECT_EQ(u[3].intValue, 200);
}

TEST(PascalNumbers, RealLiterals) {
  struct Case {
    const char16_t* text;
    // Compared for exact equality, so the conversion has to give the same double as the compiler
    // does for the literal. An exponent alone makes a real: "1e5" is ttFloatVal although its value
    // is whole. "1e400" is too large for a double and becomes infinity without an error.
    double value;
  } cases[] = {
      {u"1e5", 100000.0}, {u"1E+5", 100000.0}, {u"1.5", 1.5},        {u"0.1", 0.1},
      {u"2.5e-3", 0.0025}, {u"12.75E2", 1275.0}, {u"1e400", HUGE_VAL}, {u"3.14159", 3.14159},
  };
  for (const Case& c : cases) {
    Tok t = One(c.text);
    EXPECT_EQ(t.kind, ttFloatVal) << U8(c.text);
    EXPECT_EQ(t.floatValue, c.value) << U8(c.text);
  }
}

TEST(PascalStrings, Literals) {
  struct Case {
    const char16_t* code;
    // A string object instead of a pointer, because the value of "#0" is a single NUL. Built from
    // a pointer, it would end before that NUL and come out empty.
    std::u16string value;
  } cases[] = {
      {u"'abc'", u"abc"},
      {u"''", u""},
      {u"'it''s'", u"it's"},
      {u"#65#66'C'", u"ABC"},
      {u"'a'#13#10'b'", u"a\r\nb"},
      {u"#$41#$62", u"Ab"},
      {u"#0", std::u16string(1, u'\0')},
      {u"\"say \"\"hi\"\"\"", u"say \"hi\""},
      {u"\"two\r\nlines\"", u"two\r\nlines"},
      {u"#128512", u"\U0001F600"},
      {u"#$1F600", u"\U0001F600"},
      {u"#65536", u"\U00010000"},
      {u"#1114111", u"\U0010FFFF"},
      {u"#65535", u"\uFFFF"},
      {u"'é€日'", u"é€日"},
      {u"\"Ω\"", u"Ω"},
  };
  for (const Case& c : cases) {
    // Adjacent parts have to arrive as one token, since One expects a single one: "#65#66'C'"
    // joins the codes 65 and 66 with a quoted C into "ABC". The column is that of the first part.
    Tok t = One(c.code);
    EXPECT_EQ(t.kind, ttStrVal) << U8(c.code);
    EXPECT_EQ(t.text, c.value) << U8(c.code);
    EXPECT_EQ(t.column, 1);
  }
  // Surrogate pair units, spelled out.
  Tok pair = One(u"#1114111");
  // 1114111 is hexadecimal 10FFFF. Less 10000 that leaves FFFFF, whose upper and lower ten bits
  // are both 3FF. Added to D800 and DC00 they give DBFF and DFFF, the last possible pair; the next
  // code, 1114112, is a stop error.
  ASSERT_EQ(pair.text.size(), 2u);
  EXPECT_EQ(int(pair.text[0]), 0xDBFF);
  EXPECT_EQ(int(pair.text[1]), 0xDFFF);
}

TEST(PascalStrings, MultiLineStringsAreTrimmed) {
  struct Case {
    const char16_t* code;
    std::u16string value;
  } cases[] = {
      // Empty first line dropped, common indentation removed, last line's blanks dropped.
      {u"#'\r\n    abc\r\n      def\r\n    '", u"abc\r\n  def\r\n"},
      {u"#\"\n  a\n  b\"", u"a\nb"},
      // The first line has content: it stays, and its indentation (none) is
      // the minimum.
      {u"#'x\n  y\n  z'", u"x\n  y\n  z"},
      {u"#'  x\n    y\n  z'", u"x\n  y\nz"},
      // Lines without content do not count towards the indentation.
      {u"#'\n    a\n\n    b\n'", u"a\n\nb\n"},
      // No line ends: nothing bounds the indentation, all leading blanks go.
      {u"#'   one'", u"one"},
      {u"#'don''t'", u"don't"},
      {u"#\"say \"\"x\"\"\"", u"say \"x\""},
      // Parts written together form one token.
      {u"#'\n  a\n'#65", u"a\nA"},
  };
  // The smallest indentation of the lines with content is taken off every line. In the first row
  // "abc" has 4 blanks and "def" 6, so 4 go and "def" keeps 2. In the last row only the quoted
  // part is trimmed: the A from "#65" follows the line end directly, and would bring the minimum
  // down to 0 if it counted as a line.
  for (const Case& c : cases) {
    Tok t = One(c.code);
    EXPECT_EQ(t.kind, ttStrVal) << U8(c.code);
    EXPECT_EQ(t.text, c.value) << U8(c.code);
  }
  // A plain double-quoted string is not trimmed.
  EXPECT_EQ(One(u"\"\n  a\n  b\"").text, u"\n  a\n  b");
}

TEST(PascalComments, AllFourKinds) {
  struct Case {
    const char16_t* code;
    // The position of b shows that the scanner kept counting through the comment. In the row with
    // a line end inside the braces, "line} b" is the second line, which puts b in column 7.
    int32_t line, column;  // of the name b
  } cases[] = {
      {u"a {c} b", 1, 7},
      {u"a {} b", 1, 6},
      {u"a (* c *) b", 1, 11},
      {u"a (**) b", 1, 8},
      {u"a (* ( * ** ) *) b", 1, 18},
      {u"a /* c */ b", 1, 11},
      {u"a /* ** / */ b", 1, 14},
      {u"a // c\r\nb", 2, 1},
      {u"a // c /* {\nb", 2, 1},
      {u"a {line\r\nline} b", 2, 7},
      {u"a{c}b", 1, 5},
  };
  for (const Case& c : cases) {
    // The scanner is kept in a variable so that its message list can be checked too: a well-formed
    // comment has to leave no message behind.
    Scanner s(c.code);
    std::vector<Tok> t = s.All();
    ASSERT_EQ(t.size(), 2u) << U8(c.code);
    EXPECT_EQ(U8(t[0].text), "a");
    EXPECT_EQ(U8(t[1].text), "b");
    EXPECT_EQ(t[1].line, c.line) << U8(c.code);
    EXPECT_EQ(t[1].column, c.column) << U8(c.code);
    EXPECT_EQ(s.msgs.Count(), 0);
  }
}

TEST(PascalComments, NoNestingAndUnterminatedCommentsAreErrorsWhereTheyOpen) {
  // The first closing brace ends the comment, whatever was opened inside it. So b is scanned as a
  // name, and the last brace becomes a token of its own.
  std::vector<Tok> t = Lex(u"{ { } b }");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].kind, ttNAME);
  EXPECT_EQ(t[1].kind, ttCRIGHT);

  // A comment still open at the end of the text is recorded (not a stop)
  // at its first character; a line comment ends with the text's last line.
  struct Case {
    const char16_t* code;
    const char* message;  // empty: no message
  } cases[] = {
      {u"a {open", "Syntax Error: End of comment not found (end of file) [line: 1, column: 3]\r\n"},
      {u"a (* open", "Syntax Error: End of comment not found (end of file) [line: 1, column: 3]\r\n"},
      {u"a /* open *", "Syntax Error: End of comment not found (end of file) [line: 1, column: 3]\r\n"},
      {u"a\r\n (* x *", "Syntax Error: End of comment not found (end of file) [line: 2, column: 2]\r\n"},
      {u"a { {", "Syntax Error: End of comment not found (end of file) [line: 1, column: 3]\r\n"},
      {u"a {", "Syntax Error: End of comment not found (end of file) [line: 1, column: 3]\r\n"},
      {u"a {} { x } {", "Syntax Error: End of comment not found (end of file) [line: 1, column: 12]\r\n"},
      {u"a // open", ""},
  };
  for (const Case& c : cases) {
    Scanner s(c.code);
    // Starts with the value that would fail, so the check below proves that All really reported
    // the end of the scan. The other tests that pass this flag preset it in the same way.
    bool stopped = true;
    std::vector<Tok> toks = s.All(&stopped);
    EXPECT_FALSE(stopped) << U8(c.code);
    ASSERT_EQ(toks.size(), 1u) << U8(c.code);
    EXPECT_EQ(U8(toks[0].text), "a");
    // The position is that of the comment's opening, not of the end of the text. In "a {} { x } {"
    // the first two comments are closed, so column 12 of the third is reported.
    EXPECT_EQ(U8(s.msgs.Describe()), c.message) << U8(c.code);
    EXPECT_FALSE(s.tk->HasMore());  // stays at the end
  }
}

// A NUL inside the text stops at its position wherever it stands; only the
// end of the text ends the input.
TEST(PascalErrors, ANulInsideTheTextIsAnError) {
  struct Case {
    // Each code is built with an explicit length, because a string made from a pointer alone would
    // end at the first NUL and the test would never reach it.
    std::u16string code;
    // Counts complete tokens only. "s := 'ab" gives 2, since the string being read is dropped, and
    // the NUL after "x := 1;" and a line end leaves 4.
    size_t tokens;  // read before the stop
    int32_t line, column;
  } cases[] = {
      {std::u16string(u"a\0b", 3), 0, 1, 2},  // the name it cuts is lost
      {std::u16string(u"\0", 1), 0, 1, 1},
      {std::u16string(u"x := 1;\r\n\0PrintLn(x);", 21), 4, 2, 1},
      {std::u16string(u"a { comment \0 }", 16), 1, 1, 13},
      {std::u16string(u"a (* \0 *)", 10), 1, 1, 6},
      {std::u16string(u"a // \0", 7), 1, 1, 6},
      {std::u16string(u"s := 'ab\0c'", 12), 2, 1, 9},
      {std::u16string(u"s := #'ab\0c'", 13), 2, 1, 10},
  };
  for (const Case& c : cases) {
    Scanner s(c.code);
    bool stopped = false;
    std::vector<Tok> toks = s.All(&stopped);
    EXPECT_TRUE(stopped) << U8(c.code);
    EXPECT_EQ(toks.size(), c.tokens) << U8(c.code);
    // The same message is expected in code, comments and strings, so a comment or string cannot
    // hide a NUL. The position is that of the NUL itself, not of the comment or string around it.
    EXPECT_EQ(U8(s.msgs.Describe()), "Syntax Error: Invalid character (found #0) [line: " + std::to_string(c.line) +
                                         ", column: " + std::to_string(c.column) + "]\r\n")
        << U8(c.code);
  }
}

struct ErrorCase {
  const char16_t* code;
  // Compared with the message's own text, so it lacks the "Syntax Error:" prefix and the position
  // that Describe adds. Where the text ends too early the found part is #13, as in "1.": the
  // scanner meets a line end after the last character.
  const char* message;  // the message text, found-part included
  // For a value out of range the position is just after the literal, because the value is judged
  // once all digits are read: "9223372036854775808" has 19 digits and reports column 20.
  int32_t line, column;
};

// Each row stops scanning with a syntax error at the offending character.
const ErrorCase kStopErrors[] = {
    {u"abc'x'", "Invalid character (found \"'\")", 1, 4},
    {u"abc\"x\"", "Invalid character (found \"\"\")", 1, 4},
    {u"a `", "Invalid character (found \"`\")", 1, 3},
    {u"a \\", "Invalid character (found \"\\\")", 1, 3},
    {u"x\x01", "Invalid character (found #1)", 1, 2},
    {u"  \x1F", "Invalid character (found #31)", 1, 3},
    {u"&1", "Invalid character (found \"1\")", 1, 2},
    {u"&ab#", "Invalid character (found \"#\")", 1, 4},
    {u"12a", "Number, point or exponent expected (found \"a\")", 1, 3},
    {u"1z", "Number, point or exponent expected (found \"z\")", 1, 2},
    {u"1.e5", "Number expected (found \"e\")", 1, 3},
    {u"1.", "Number expected (found #13)", 1, 3},
    {u"1.5x", "Number or exponent expected (found \"x\")", 1, 4},
    {u"1ex", "Number or minus expected (found \"x\")", 1, 3},
    {u"1e+x", "Number expected (found \"x\")", 1, 4},
    {u"1e5x", "Number expected (found \"x\")", 1, 4},
    {u"$g", "Hexadecimal digit expected (found \"g\")", 1, 2},
    {u"$1g", "Hexadecimal digit expected (found \"g\")", 1, 3},
    {u"0xag", "Hexadecimal digit expected (found \"g\")", 1, 4},
    {u"0b2", "Binary digit expected (found \"2\")", 1, 3},
    {u"0b12", "Binary digit expected (found \"2\")", 1, 4},
    {u"#x", "Number expected (found \"x\")", 1, 2},
    {u"#65x", "Invalid character (found \"x\")", 1, 4},
    {u"#$g", "Hexadecimal digit expected (found \"g\")", 1, 3},
    {u"#$4g", "Hexadecimal digit expected (found \"g\")", 1, 4},
    {u"'abc\r\n'", "End of string constant not found (end of line) (found #13)", 1, 5},
    {u"'abc\n'", "End of string constant not found (end of line) (found #10)", 1, 5},
    {u"x := 'open", "End of string constant not found (end of line) (found #13)", 1, 11},
    {u"'abc'x", "Invalid character (found \"x\")", 1, 6},
    {u"'x'\"y\"", "Invalid character (found \"\"\")", 1, 4},
    {u"\"abc\"x", "Invalid character (found \"x\")", 1, 6},
    {u"#'abc'x", "Invalid character (found \"x\")", 1, 7},
    {u"#\"abc\"x", "Invalid character (found \"x\")", 1, 7},
    {u"{$ x}", "Name of compiler switch expected (found \" \")", 1, 3},
    {u"{$1}", "Name of compiler switch expected (found \"1\")", 1, 3},
    {u"{$foo'}", "Invalid character (found \"'\")", 1, 6},
    {u"9223372036854775808", "Invalid integer constant \"9223372036854775808\"", 1, 20},
    {u"$1_0000_0000_0000_0000", "Invalid hexadezimal constant \"$1_0000_0000_0000_0000\"", 1, 23},
    {u"0x10000000000000000", "Invalid hexadezimal constant \"0x10000000000000000\"", 1, 20},
    {u"#1114112", "Invalid char constant \"1114112\"", 1, 9},
    {u"#$110000", "Invalid char constant \"$110000\"", 1, 9},
    {u"\n  x y `", "Invalid character (found \"`\")", 2, 7},
};

TEST(PascalErrors, StopErrorsWithExactTextAndPosition) {
  for (const ErrorCase& c : kStopErrors) {
    Scanner s(c.code);
    bool stopped = false;
    s.All(&stopped);
    EXPECT_TRUE(stopped) << U8(c.code);
    // Exactly one message: the scan has to end at the first error without a follow-up. The test
    // must not go on otherwise, as the next line reads message 0.
    ASSERT_EQ(s.msgs.Count(), 1) << U8(c.code);
    auto* m = static_cast<TScriptMessage*>(s.msgs.Msgs(0));
    // The cast above is not checked at run time, so the actual class of the message is tested
    // separately.
    EXPECT_TRUE(IsExactly<TSyntaxErrorMessage>(*m));
    EXPECT_EQ(m->Text().ToUtf8(), c.message) << U8(c.code);
    EXPECT_EQ(m->Pos().Line, c.line) << U8(c.code);
    EXPECT_EQ(m->Pos().Column, c.column) << U8(c.code);
    EXPECT_EQ(s.tk->CurrentToken(), nullptr);  // the token under construction was released
  }
}

// These operators also begin a longer one, so the scanner looks at the next character before it
// finishes them. A character that can start nothing there is reported with the operator's own
// message instead of "Invalid character".
TEST(PascalErrors, OperatorFollowedByAnInvalidCharacter) {
  struct Op {
    const char16_t* op;
    const char* message;
  } ops[] = {
      {u"%", "\"=\" expected."}, {u"*", "\"=\" expected."}, {u"+", "\"=\" expected."},
      {u"-", "\"=\" expected."}, {u":", "\"=\" expected."}, {u"@", "\"=\" expected."},
      {u"^", "\"=\" expected."}, {u">", "\"=\" expected."}, {u"<", "\">\" or \"=\" expected"},
      {u"=", "> expected"},
  };
  // The ampersand is in the list although it can start a forced name elsewhere. Directly after one
  // of these operators it is an error, so "&begin" needs a blank before it there.
  const char16_t bad[] = {u'\\', u'|', u'~', u'&', u'`'};
  for (const Op& op : ops) {
    for (char16_t b : bad) {
      std::u16string code = std::u16string(u"x ") + op.op + b;
      Scanner s(code);
      bool stopped = false;
      std::vector<Tok> before = s.All(&stopped);
      EXPECT_TRUE(stopped) << U8(code);
      // Only x comes out; the operator was still unfinished when the error came.
      EXPECT_EQ(before.size(), 1u);
      ASSERT_EQ(s.msgs.Count(), 1) << U8(code);
      auto* m = static_cast<TScriptMessage*>(s.msgs.Msgs(0));
      EXPECT_EQ(m->Text().ToUtf8(), std::string(op.message) + " (found \"" + U8(std::u16string(1, b)) + "\")");
      // x is in column 1, the operator in 3 and the bad character in 4, so the error points at the
      // character and not at the operator.
      EXPECT_EQ(m->Pos().Column, 4);
    }
  }
}

TEST(PascalErrors, DescribeOfALexicalError) {
  Scanner s(u"begin\r\n  x := y ` z;");
  bool stopped = false;
  std::vector<Tok> t = s.All(&stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(t.size(), 4u);
  // Describe puts the prefix, the text, the position and a closing line end together. The four
  // tokens before the error are begin, x, ":=" and y; the backquote is the tenth character of the
  // second line, its two leading blanks included.
  EXPECT_EQ(U8(s.msgs.Describe()), "Syntax Error: Invalid character (found \"`\") [line: 2, column: 10]\r\n");
}

TEST(PascalErrors, UnterminatedStringsAtTheEndOfFileAreRecordedWithoutStopping) {
  // These three forms may run over line ends, so an open one is noticed only at the end of the
  // file. A plain single-quoted string already stops at the line end, as "x := 'open" shows among
  // the stop errors.
  for (const char16_t* code : {u"x := \"abc", u"x := #'abc", u"x := #\"abc"}) {
    Scanner s(code);
    bool stopped = true;
    std::vector<Tok> t = s.All(&stopped);
    EXPECT_FALSE(stopped) << U8(code);
    EXPECT_EQ(t.size(), 2u) << U8(code);  // x and :=; the open string is lost
    ASSERT_EQ(s.msgs.Count(), 1) << U8(code);
    EXPECT_EQ(U8(s.msgs.Describe()),
              "Syntax Error: End of string constant not found (end of file) [line: 2, column: 1]\r\n");
    EXPECT_TRUE(s.msgs.ErrorsFound());
    EXPECT_FALSE(s.tk->HasMore());
    EXPECT_EQ(s.msgs.Count(), 1);  // asking again adds nothing
  }
}

TEST(PascalErrors, ConversionFailuresWithoutPosition) {
  // A binary literal that grows past 64 bits and a character code that the
  // runtime cannot convert raise a plain conversion error.
  struct Case {
    const char16_t* code;
    const char* message;
  } cases[] = {
      {u"0b11111111111111111111111111111111111111111111111111111111111111111",
       "Invalid integer constant \"0b11111111111111111111111111111111111111111111111111111111111111111\""},
      {u"#$4_1", "'$4_1' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    Scanner s(c.code);
    try {
      // HasMore already has to scan the next token to give its answer, so the conversion error
      // comes out of this call.
      s.tk->HasMore();
      ADD_FAILURE() << "no exception for " << U8(c.code);
    } catch (const ECompileError&) {
      // A positioned stop is caught first and fails the test, so the two sorts of error cannot be
      // mistaken for each other.
      ADD_FAILURE() << "a positioned stop error for " << U8(c.code);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message().ToUtf8(), c.message);
    }
    // The exception is the only trace of the failure: nothing is recorded in the message list, so
    // a caller that looks only there would miss it.
    EXPECT_EQ(s.msgs.Count(), 0);
    EXPECT_EQ(s.tk->CurrentToken(), nullptr);
  }
}

TEST(PascalRules, CharactersAbove127) {
  std::vector<Tok> t = Lex(u"héllo := 'wörld' + \"日本\" + Ω1; // ünïcode\r\nπ");
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[0].kind, ttNAME);
  EXPECT_EQ(t[0].text, u"héllo");
  EXPECT_EQ(t[2].text, u"wörld");
  EXPECT_EQ(t[4].text, u"日本");
  EXPECT_EQ(t[6].kind, ttNAME);
  EXPECT_EQ(t[6].text, u"Ω1");
  EXPECT_EQ(t[8].text, u"π");
  EXPECT_EQ(t[8].line, 2);
  // 127 counts as a name character like everything above it.
  EXPECT_EQ(One(u"a\x7F").text, u"a\x7F");
  // An astral character is two units, both above 127: a name of two units.
  Tok astral = One(u"\U0001F600");
  // The scanner works on UTF-16 units and does not look at the pair as one character, so text
  // sizes count units: one such character has size 2.
  EXPECT_EQ(astral.kind, ttNAME);
  EXPECT_EQ(astral.text.size(), 2u);
}

}  // namespace
