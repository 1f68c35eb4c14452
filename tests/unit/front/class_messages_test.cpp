// The messages of class, interface, property, operator and member checks as
// a script compiled against the system unit reports them: each case gives
// the source and exactly the messages it must produce.
#include <gtest/gtest.h>

#include "zym/front/internal_unit.h"
#include "zym/front/system_unit.h"
#include "support/compile_world.h"

namespace zym::testing {
namespace {

// Compiles small scripts against a system symbol table and compares the messages with expected
// text. A world object holds the compile setup; building it fills in the system table, the
// operators and the internal unit, and a shared checking function then puts each source through
// Compile and Messages. The tests are tables handed to that function, grouped by the kind of
// declaration or use they exercise. One world serves a whole table, so anything added to its setup
// affects every later case in that table.
struct TClassWorld : TCompileWorld {
  // The member initializer of Symbols runs before this body, so the table is already built when
  // its pointer is handed over below, and also before the internal registrations are ensured.
  TClassWorld() {
    EnsureInternalRegistrations();
    Setup.SystemTable = Symbols.get();
    // The operators are taken from the same table that Setup.SystemTable points to, so operator
    // lookup and name lookup agree on the system types. Replacing one means replacing the other.
    Setup.SystemOperators = SystemOperatorsOf(Symbols.get());
    // InternalUnit() yields an existing object, so its address is wrapped in a Ref instead of
    // making a new unit for each world.
    Setup.Units.push_back(Ref<IzymUnit>(&InternalUnit()));
  }
  // Held as a member so that the table lives as long as the world whose Setup was given its
  // pointer.
  Ref<TSystemSymbols> Symbols = BuildSystemTable();
};

// A plain aggregate, so the tables can list it as a brace pair: the source first, then the
// messages.
struct TCase {
  // Kept to one script line even when the literal is split in two, which is why the expected
  // positions all start with "1:". Inserting a character shifts the column of everything after it.
  const char16_t* source;
  // Each message is a severity letter, line:column and text, joined by \n in the order reported,
  // with no \n at the end. An empty string means the source must compile without a message.
  const char* messages;
};

// Cases share the world but not their declarations: nearly every source declares its own type A,
// and a leftover from an earlier case would show up as an "already defined" message.
void Check(std::initializer_list<TCase> cases) {
  TClassWorld w;
  for (const TCase& c : cases) {
    // Many cases differ by a word or two, so a failure has to print its source. The trace lasts
    // for one pass of the loop.
    SCOPED_TRACE(UnicodeString(c.source).ToUtf8());
    // The whole text is compared, so an additional message, a different order or a shifted column
    // fails the case. EXPECT lets the remaining cases run after a failure.
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.source)), c.messages);
  }
}

// Forward declarations, ancestor lists and modifiers. A forward class may be completed once; until
// then it cannot serve as an ancestor, and a class is still incomplete while its own header is
// read, which is why class(A) inside A fails. The cases with empty messages mark the permitted
// side of a rule: a static class may descend from TObject, and the last field may omit its
// semicolon.
TEST(ClassMessages, ClassHeadersAndAncestors) {
  // Columns count from 1 and point at the token where the problem is noticed. In the first source
  // the third declaration begins at column 37 and its "class" at 46, so a redefinition is reported
  // at the keyword and not at the name.
  Check({
      {u"type A = class; type A = class end; type A = class end;", "E 1:46 Class \"A\" already defined!"},
      {u"var A: Integer; type A = class end;", "E 1:26 Name \"A\" already exists"},
      {u"type A = class; type B = class(A) end; type A = class end;", "E 1:32 Class \"A\" isn't defined completely"},
      {u"type A = class(A) end;", "E 1:16 Class \"A\" isn't defined completely"},
      {u"type A = class(Integer) end;", "E 1:16 \"Integer\" is not a class"},
      {u"type I = interface end; type A = class(TObject, TObject) end;", "E 1:49 \"TObject\" is not an interface"},
      {u"type I = interface end; type A = class(TObject, I, I) end;", "E 1:52 Interface \"I\" already implemented"},
      {u"type I = interface; type A = class(TObject, I) end; type I = interface end;",
       "E 1:45 Interface \"I\" isn't defined completely"},
      {u"type A = class; type A = class(TObject) end; type B = class end; type A = class(B) end;",
       "E 1:75 Class \"A\" already defined!"},
      {u"type S = class static end; type A = class static (TObject) end;", ""},
      {u"type A = class end; type S = class static (A) end;", "E 1:44 Class \"A\" is not static, can't inherit as static!"},
      {u"type E = class external (TObject) end;",
       "E 1:26 External classes must inherit from an external class or Object"},
      {u"type A = class procedure P; end;", "E 1:26 Method \"P\" of class \"A\" not implemented"},
      {u"type A = class x: Integer end;", ""},
      {u"type A = class x: Integer y: Integer; end;", "E 1:27 \";\" expected."},
      {u"type A = class class x: Integer; end;", "E 1:22 PROCEDURE or FUNCTION expected"},
      {u"type A = class", "E 1:10 END expected"},
      {u"type B = class end; type C = class end; type A = partial class(B) end; type A = partial class(C) end;",
       "E 1:95 Class ancestor does not match with previous declaration!"},
  });
}

// Covers directives on the declaration and then the match between a declaration and its
// implementation. Missing implementations are reported after the errors found while reading the
// class, in declaration order, so columns may run backwards: 39, then 26, then 39 again in the
// first case.
TEST(ClassMessages, MethodDirectives) {
  // Sources that should yield one message also implement their methods, or "not implemented" would
  // be added. A wrong parameter count is reported after the list has been read: in A.P(x:
  // Integer); the name is at 46 but the message is at the semicolon, 59.
  Check({
      {u"type A = class procedure P; procedure P(x: Integer); end;", "E 1:39 Overloaded procedure \"P\" must be marked with the \"overload\" directive\n"
       "E 1:26 Method \"P\" of class \"A\" not implemented\n"
       "E 1:39 Method \"P\" of class \"A\" not implemented"},
      {u"type A = class procedure P; overload; procedure P; overload; end;", "E 1:49 Overload of \"P\" will be ambiguous with a previously declared version\n"
       "E 1:26 Method \"P\" of class \"A\" not implemented\n"
       "E 1:49 Method \"P\" of class \"A\" not implemented"},
      {u"type A = class class procedure P; virtual; static; end; class procedure A.P; begin end;",
       "E 1:32 Only non-virtual class methods can be marked as static"},
      {u"type A = class procedure P; external; end;", "E 1:26 \"A.P\" is not external\n"
       "E 1:26 Method \"P\" of class \"A\" not implemented"},
      {u"type A = class constructor C; default; constructor D; default; end;"
       u" constructor A.C; begin end; constructor A.D; begin end;",
       "E 1:52 Class \"A\" already has \"C\" as default constructor!"},
      {u"type A = class class procedure P; end; procedure A.P; begin end;",
       "E 1:52 Declaration should start with \"class\""},
      {u"type A = class procedure P; end; class procedure A.P; begin end;",
       "E 1:52 Declaration shouldn't start with \"class\""},
      {u"type A = class procedure P; virtual; abstract; end; procedure A.P; begin end;",
       "E 1:65 \"A.P\" is declared \"abstract\", no implementation allowed"},
      {u"type A = class procedure P(x: Integer); overload; procedure P(s: String); overload; end;"
       u" procedure A.P(x: Integer); begin end; procedure A.P(s: String); begin end; procedure A.P(f: Float); begin end;", "E 1:177 There is no overloaded version of \"P\" declared with these arguments"},
      {u"type A = class procedure P; end; procedure A.P(x: Integer); begin end;",
       "E 1:59 Expected 0 parameters (instead of 1)"},
      {u"type A = class procedure P; end; procedure A.P.Q; begin end;", "W 1:47 \";\" expected.\nE 1:47 BEGIN expected"},
  });
}

// Accessors are checked against the property's type and parameters: an indexed property cannot
// read a plain field, a getter must return the property's type, and a setter must be a procedure.
// An unsuitable accessor does not stop the class from being read, so the unimplemented method
// still gets its own message afterwards.
TEST(ClassMessages, Properties) {
  // The column is that of the accessor's name. With "read F write Nope", F stands at 53 and Nope
  // at 61, so the message says 61.
  Check({
      {u"type A = class F: Integer; property P: Integer index 1 read F; end;", ""},
      {u"type A = class F: Integer; function G(i: Integer): Integer; property P[i: Integer]: Integer read F; end;",
       "E 1:98 Function expected\nE 1:37 Method \"G\" of class \"A\" not implemented"},
      {u"type A = class F: Integer; function G: String; property P: Integer read G; end;",
       "E 1:73 Field/method \"G\" has an incompatible type\nE 1:37 Method \"G\" of class \"A\" not implemented"},
      {u"type A = class F: Integer; function G(s: String): Integer; property P[i: Integer]: Integer read G; end;",
       "E 1:97 Method \"G\" has incompatible parameters\nE 1:37 Method \"G\" of class \"A\" not implemented"},
      {u"type A = class F: Integer; function S(v: Integer): Integer; property P: Integer read F write S; end;",
       "E 1:94 Procedure expected\nE 1:37 Method \"S\" of class \"A\" not implemented"},
      {u"type A = class F: Integer; procedure S(v: String); property P: Integer read F write S; end;",
       "E 1:85 Method \"S\" has incompatible parameters\nE 1:38 Method \"S\" of class \"A\" not implemented"},
      {u"type A = class F: Integer; G: String; property P: Integer read F write G; end;", "E 1:72 Symbol \"G\" has an incompatible type"},
      {u"type A = class const K = 1; F: Integer; property P: Integer read F write K; end;", "E 1:74 Constant \"K\" cannot be written to"},
      {u"type A = class F: Integer; property P: Integer read Nope; end;", "E 1:53 Field/method \"Nope\" not found!"},
      // A write accessor that is missing (or a property) is an error that
      // lets the declarations go on; a missing read accessor stops them.
      {u"type A = class F: Integer; property P: Integer read F write Nope; property Q: Integer read F write P;"
       u" property R: Integer read Nope; end;",
       "E 1:61 Field/method \"Nope\" not found!\nE 1:100 Field/method \"P\" not found!\n"
       "E 1:128 Field/method \"Nope\" not found!"},
      {u"type A = class F: Integer; property P[]: Integer read F; end;", "E 1:39 Parameters expected"},
      {u"var V: Integer; type A = class F: Integer; property P: Integer index V read F; end;", "E 1:70 Constant expression expected"},
      {u"type A = class function G(i: Integer): Integer; function H(i: Integer): Integer;"
       u" property P[i: Integer]: Integer read G; default; property Q[i: Integer]: Integer read H; default; end;"
       u" function A.G(i: Integer): Integer; begin end; function A.H(i: Integer): Integer; begin end;", "E 1:171 \"A\" already has \"P\" as default property"},
      {u"type A = class F: Integer; property F: Integer read F; end;",
       "E 1:37 There is already a field with name \"F\""},
      // Each kind of member already there names itself.
      {u"type A = class const C = 1; C: Integer; end;", "E 1:29 There is already a class const with name \"C\""},
      {u"type A = class class var V: Integer; class var V: Integer; end;",
       "E 1:48 There is already a class variable with name \"V\""},
      {u"type A = class F: Integer; property P: Integer read F; P: Integer; end;",
       "E 1:56 There is already a property with name \"P\""},
      {u"type H = helper for Integer function G(i: Integer): Integer; property P[i: Integer]: Integer read G; default; end;"
       u" function H.G(i: Integer): Integer; begin end;",
       "E 1:102 No default property is allowed here"},
  });
}

// The word before "helper" restricts the target: record, class and interface helpers each reject a
// target of another kind, while a plain helper accepts both Integer and TObject.
TEST(ClassMessages, HelperHeaders) {
  // The column is that of the first token that does not fit: the target's name for a wrong kind,
  // or Integer at 17 where "for" is missing.
  Check({
      {u"type H = helper Integer end;", "E 1:17 FOR expected"},
      {u"type H = record helper for TObject end;", "E 1:28 Record type expected"},
      {u"type H = class helper for Integer end;", "E 1:27 Class reference expected"},
      {u"type H = interface helper for TObject end;", "E 1:31 Interface expected"},
      {u"type H = helper for TObject protected end;",
       "E 1:29 Helpers do not supported \"protected\" visibility specifier"},
      {u"type P = procedure; type H = helper for P end;",
       "E 1:41 Helpers not allowed for delegates or function pointers"},
  });
}

// Covers inherited calls, member access, casts and assignments. Several sources give methods a
// body only to reach the statement under test.
TEST(ClassMessages, UsingObjects) {
  // Property errors point at different tokens: a forbidden write is noticed at the operator (":="
  // at 84, with P at 82), a forbidden read at the property's name. In A(1) assigned to an Integer,
  // the failed cast at 39 is reported before the assignment at 36, because the cast keeps type A
  // and then does not fit the variable.
  Check({
      {u"inherited;", "E 1:1 \"inherited\" only allowed in methods"},
      // A descendant sees its ancestors' protected members, not their
      // private ones.
      {u"type A = class private FP: Integer; protected FQ: Integer; end;"
       u" type B = class(A) procedure P; end; procedure B.P; begin FQ := 1; FP := 2; end;",
       "E 1:131 Member symbol \"FP\" is not visible from this scope"},
      {u"type A = class procedure P; end; procedure A.P; begin inherited; end;",
       "E 1:55 Name expected after \"inherited\""},
      {u"type A = class procedure P; end; procedure A.P; begin inherited Q; end;",
       "E 1:65 Method \"Q\" not found in ancestor class"},
      {u"type A = class procedure P; virtual; abstract; end; type B = class(A) procedure P; override; end;"
       u" procedure B.P; begin inherited; end;",
       "E 1:120 Trying to call an abstract method"},
      {u"type A = class end; var o: A; o[0] := 1;", "E 1:32 Class \"A\" has no default property"},
      {u"type A = class end; var o := A.Create; o.Nope;", "E 1:42 There's no accessible member with name \"Nope\"!"},
      {u"type A = class procedure P; end; procedure A.P; begin end; A.P;",
       "E 1:62 Class method or constructor expected"},
      {u"type A = class F: Integer; property P: Integer read F; end; var o := A.Create; o.P := 1;",
       "E 1:84 Can't set a value for a read-only property"},
      {u"type A = class F: Integer; property P: Integer write F; end; var o := A.Create; var x := o.P;",
       "E 1:92 Can't read a write only property"},
      // Standing alone as a statement it is an error, and reading goes on.
      {u"type A = class F: Integer; property P: Integer write F; end; var o := A.Create; o.P; var s: String := 1;",
       "E 1:83 Can't read a write only property\nE 1:100 Incompatible types: Cannot assign \"Integer\" to \"String\""},
      {u"type A = class F: Integer; property P: Integer read F write F; end; var o := A.Create; o.P += 1;",
       "E 1:92 Can't use combined assignment on property"},
      {u"type A = class end; var o := A.Create; o += 1;", "E 1:42 Incompatible operands"},
      {u"type A = class end; var i := 1; var x := i as A;", "E 1:44 Object expected"},
      {u"type A = class end; var i: Integer := A(1);", "E 1:39 Incompatible types: \"Integer\" and \"A\"\n"
       "E 1:36 Incompatible types: Cannot assign \"A\" to \"Integer\""},
      {u"type I = interface end; type A = class end; var x: I := A.Create;",
       "E 1:54 Class \"A\" does not implement interface \"I\""},
      {u"new Integer;", "E 1:5 Class reference expected"},
      {u"raise Exception.Create('x'); raise;", "W 1:30 Unreachable code\nE 1:35 Expression expected"},
  });
}

// An operator declaration is checked from left to right: the operator, the colon, "uses", then the
// named routine. Inside a class the routine must be a method whose kind, parameter count,
// parameter type and result suit the operator. These errors stand alone even where P has no body,
// unlike the accessor errors of properties.
TEST(ClassMessages, OperatorsAndInterfaces) {
  // For H.Nope the text quotes the full name, but the column, 78, is that of Nope. An interface
  // left incomplete is reported at its declaration, not where a variable uses it; after two
  // forward declarations the position is that of the second.
  Check({
      {u"type A = class procedure P(s: String); class operator += String uses Q; end;",
       "E 1:70 Procedure expected"},
      {u"type A = class procedure P(s, t: String); class operator += String uses P; end;",
       "E 1:73 Single parameter expected"},
      {u"type A = class procedure P(s: Integer); class operator += String uses P; end; procedure A.P(s: Integer); begin end;",
       "E 1:71 Method \"P\" has an incompatible parameter type"},
      {u"type A = class function P(s: String): Integer; class operator in String uses P; end;"
       u" function A.P(s: String): Integer; begin end;",
       "E 1:78 Invalid type \"Integer\" for function result"},
      {u"type A = class procedure P(s: String); class operator := String uses P; end;",
       "E 1:55 Overloadable operator expected"},
      {u"operator + (Integer, String): String uses Nope;", "E 1:43 Unknown name \"Nope\""},
      {u"type H = helper for Integer end; operator + (Integer, String): String uses H.Nope;",
       "E 1:78 Unknown name \"H.Nope\""},
      {u"operator + (Integer, String) String uses F;", "E 1:30 Colon \":\" expected"},
      {u"function F(a: Integer; b: String): String; begin end; operator + (Integer, String): String F;",
       "E 1:92 \"USES\" expected"},
      {u"type I = interface; type I = interface;", "E 1:30 There is already a forward declaration of the \"I\" interface!\n"
       "E 1:30 Interface \"I\" isn't defined completely"},
      {u"type I = interface end; type I = interface end;", "E 1:34 Interface \"I\" already defined"},
      {u"type I = interface(TObject) end;", "E 1:20 \"TObject\" is not an interface"},
      {u"type I = interface procedure P; procedure P; end;", "E 1:43 There is already a method with name \"P\""},
      {u"type I = interface; var x: I;", "E 1:10 Interface \"I\" isn't defined completely"},
  });
}

}  // namespace
}  // namespace zym::testing
