// Every generation message of a host unit, with its wrapping: the unit's
// "TzymUnit: \"%s\" -- " around the item's "%s: \"%s\" -- " around the
// fault, except for the faults that are reported as handled.
#include <gtest/gtest.h>

#include <string>

#include "zym/front/host_unit.h"
#include "host_unit_fixture.h"

using namespace zym;
using namespace zym::hosttest;

namespace {

UnicodeString U(const char16_t* s) { return UnicodeString(s); }

// build fills an empty unit named "U", and expected is the complete message, so a change in either
// wrapping fails the case too. Each builder should contain a single fault, since generation stops
// at the first one.
struct TMessageCase {
  const char* name;
  void (*build)(TzymUnit&);
  const char* expected;
};

const TMessageCase kCases[] = {
    {"result type names no type",
     [](TzymUnit& u) { u.AddFunction(U(u"F"), {}, U(u"Nope"), {}); },
     "TzymUnit: \"U\" -- TzymFunction: \"F\" -- DataType \"Nope\" not found"},
    {"parameter type names a non-type",
     [](TzymUnit& u) {
       // K exists, but it is a constant and not a type, so it gets the same message as an unknown
       // name.
       u.AddConstant(U(u"K"), U(u"Integer"), Variant::Int(1));
       u.AddFunction(U(u"F"), {{u"p", u"K"}}, {});
     },
     "TzymUnit: \"U\" -- TzymFunction: \"F\" -- DataType \"K\" not found"},
    {"parameter names differing only in case",
     [](TzymUnit& u) { u.AddFunction(U(u"F"), {{u"x", u"Integer"}, {u"X", u"Integer"}}, {}); },
     "TzymUnit: \"U\" -- TzymFunction: \"F\" -- Parameter name \"X\" already exists"},
    {"empty name",
     [](TzymUnit& u) { u.AddConstant(U(u""), U(u"Integer"), Variant::Int(1)); },
     "TzymUnit: \"U\" -- TzymConstant: \"\" -- Name property mustn't be empty!"},
    {"name defined twice",
     [](TzymUnit& u) {
       u.AddFunction(U(u"F"), {}, {});
       // The names differ in case and still clash. The message quotes the spelling of the second
       // item, the one that could not be added.
       u.AddFunction(U(u"f"), {}, {});
     },
     "TzymUnit: \"U\" -- TzymFunction: \"f\" -- Name \"f\" already exists!"},
    {"array bounds reversed",
     [](TzymUnit& u) {
       TzymArray& a = u.Arrays().Add(U(u"A"));
       a.SetDataType(U(u"Integer"));
       a.SetLowBound(5);
       a.SetHighBound(2);
     },
     "TzymUnit: \"U\" -- TzymArray: \"A\" -- LowBound is higher than HighBound"},
    {"global of array type",
     [](TzymUnit& u) {
       // This is one of the handled faults: the message carries the unit's wrapping but no
       // "TzymGlobal" part. It names the variable and the unit itself instead.
       u.Arrays().Add(U(u"TA")).SetDataType(U(u"Integer"));
       u.Variables().Add(U(u"G")).SetDataType(U(u"TA"));
     },
     "TzymUnit: \"U\" -- Globals of array type not supported: G in U"},
    {"global of record type",
     [](TzymUnit& u) {
       // An empty record is a valid type, so the fault comes from the global and is again reported
       // without the item's wrapping.
       u.Records().Add(U(u"TR"));
       u.Variables().Add(U(u"G")).SetDataType(U(u"TR"));
     },
     "TzymUnit: \"U\" -- Globals of record type not supported: G in U"},
    {"class defined twice",
     [](TzymUnit& u) {
       // Two classes of one name get a message of their own and not the general "already exists"
       // one used for other items.
       u.Classes().Add(U(u"TC"));
       u.Classes().Add(U(u"TC"));
     },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- Class already defined"},
    {"superclass unknown",
     [](TzymUnit& u) { u.Classes().Add(U(u"TC")).SetAncestor(U(u"TNope")); },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- Superclass \"TNope\" not found"},
    {"superclass is no class",
     [](TzymUnit& u) { u.Classes().Add(U(u"TC")).SetAncestor(U(u"Integer")); },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- Superclass \"Integer\" not found"},
    {"sealed superclass",
     [](TzymUnit& u) {
       // TBase is valid by itself. The fault belongs to the descendant, so TC is the name in the
       // wrapping.
       u.Classes().Add(U(u"TBase")).SetIsSealed(true);
       u.Classes().Add(U(u"TC")).SetAncestor(U(u"TBase"));
     },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- Class \"TBase\" is sealed, inheriting is not allowed!"},
    {"property without type",
     [](TzymUnit& u) { u.Classes().Add(U(u"TC")).Properties().Add(U(u"P")); },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- DataType not specified for property \"P\" of class \"TC\""},
    {"property read access unknown",
     [](TzymUnit& u) {
       TzymProperty& p = u.Classes().Add(U(u"TC")).Properties().Add(U(u"P"));
       // The type has to be set here, or the missing DataType would be reported before the
       // accessor is looked at.
       p.SetDataType(U(u"Integer"));
       p.SetReadAccess(U(u"FNone"));
     },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- ReadAccess \"FNone\" not found"},
    {"property write access unknown",
     [](TzymUnit& u) {
       TzymProperty& p = u.Classes().Add(U(u"TC")).Properties().Add(U(u"P"));
       p.SetDataType(U(u"Integer"));
       p.SetWriteAccess(U(u"SetNone"));
     },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- WriteAccess \"SetNone\" not found"},
    {"class operator uses unknown method",
     [](TzymUnit& u) {
       // Faults in a class member are wrapped with the class's name, so neither the operator nor
       // its kind shows up in the message.
       TzymClassOperator& o = u.Classes().Add(U(u"TC")).Operators().Add();
       o.SetDataType(U(u"Integer"));
       o.SetUsesAccess(U(u"Nope"));
     },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- UsesAccess \"Nope\" not found"},
    {"class operator method with two parameters",
     [](TzymUnit& u) {
       TzymClass& c = u.Classes().Add(U(u"TC"));
       // The method is found and its first parameter would fit, so the number of parameters is
       // what fails.
       c.Methods().Add(U(u"Add")).AddParameters({{u"a", u"Integer"}, {u"b", u"Integer"}});
       TzymClassOperator& o = c.Operators().Add();
       o.SetDataType(U(u"Integer"));
       o.SetUsesAccess(U(u"Add"));
     },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- Single parameter expected"},
    {"class operator method of another parameter type",
     [](TzymUnit& u) {
       TzymClass& c = u.Classes().Add(U(u"TC"));
       // Here the number of parameters is right and the type is wrong: String against the
       // operator's Integer.
       c.Methods().Add(U(u"Add")).AddParameters({{u"s", u"String"}});
       TzymClassOperator& o = c.Operators().Add();
       o.SetDataType(U(u"Integer"));
       o.SetUsesAccess(U(u"Add"));
     },
     "TzymUnit: \"U\" -- TzymClass: \"TC\" -- Method \"Add\" has an incompatible parameter type"},
    {"auto-instantiated instance of a non-class",
     [](TzymUnit& u) {
       // Integer would do as the type of a plain instance, as the ordering test uses it. Asking
       // for automatic instantiation is what requires a class.
       TzymInstance& i = u.Instances().Add(U(u"I"));
       i.SetDataType(U(u"Integer"));
       i.SetAutoInstantiate(true);
     },
     "TzymUnit: \"U\" -- TzymInstance: \"I\" -- AutoInstantiate is true but DataType \"Integer\" isn't a class"},
    {"operator uses unknown routine",
     [](TzymUnit& u) {
       // Operators have no name, which leaves the quotes in the wrapping empty.
       TzymOperator& o = u.Operators().Add();
       o.Params() = {U(u"Integer"), U(u"String")};
       o.SetResultType(U(u"String"));
       o.SetUsesAccess(U(u"Join"));
     },
     "TzymUnit: \"U\" -- TzymOperator: \"\" -- UsesAccess \"Join\" not found"},
    {"operator routine of other operand types",
     [](TzymUnit& u) {
       // Join exists, but its first operand is String where the operator declares Integer. The
       // message spells out the operator's signature, and its "+" is the default, as no
       // SetOperator call is made.
       u.AddFunction(U(u"Join"), {{u"a", u"String"}, {u"b", u"String"}}, U(u"String"), {});
       TzymOperator& o = u.Operators().Add();
       o.Params() = {U(u"Integer"), U(u"String")};
       o.SetResultType(U(u"String"));
       o.SetUsesAccess(U(u"Join"));
     },
     "TzymUnit: \"U\" -- TzymOperator: \"\" -- Incorrect operator overload (operator + (Integer, String) : "
     "String uses Join)"},
    {"operator with one operand",
     [](TzymUnit& u) {
       // A single operand is rejected although the result type and UsesAccess are missing as well,
       // and the short form of the message shows just the operator sign.
       TzymOperator& o = u.Operators().Add();
       o.Params() = {U(u"Integer")};
     },
     "TzymUnit: \"U\" -- TzymOperator: \"\" -- Incorrect operator overload (+)"},
};

TEST(HostUnitMessages, EachFaultIsReportedWithItsWrapping) {
  for (const TMessageCase& c : kCases) {
    SCOPED_TRACE(c.name);
    THostWorld w;
    c.build(*w.Unit);
    // A case that unexpectedly generates without a fault yields "no failure", which also differs
    // from the expected text.
    EXPECT_EQ(w.Failure(), c.expected);
  }
}

// The failure leaves the unit ready for the next compilation: a fixed item
// generates, and nothing of the failed pass stays in progress.
TEST(HostUnitMessages, AFailedPassDoesNotSpoilTheNext) {
  // The same unit is used for both passes, since a fresh one could not show anything left over
  // from the failure.
  THostWorld w;
  TzymFunction& f = w.Unit->AddFunction(U(u"F"), {{u"p", u"TLater"}}, {});
  w.Unit->Synonyms().Add(U(u"TLater")).SetDataType(U(u"Nope"));
  EXPECT_NE(w.Failure(), "no failure");
  // Only the synonym's target changes. The function is left as it was and has to generate with the
  // repaired type.
  w.Unit->Synonyms()[0].SetDataType(U(u"Integer"));
  EXPECT_EQ(w.Failure(), "no failure");
  // The flag outlives a successful pass, so the next pass must not take it for a circular
  // reference.
  EXPECT_TRUE(f.InProgress());  // set by the pass that generated it
}

}  // namespace
