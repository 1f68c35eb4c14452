// Fields of objects and elements of dynamic arrays: typed reads and
// writes, nil and destroyed objects, temporary objects, bound checks.
#include <gtest/gtest.h>

#include "object_fixture.h"
#include "zym/exec/assign_exprs.h"
#include "zym/exec/fused_operand_exprs.h"
#include "zym/exec/op_exprs.h"

namespace zym::testing {
namespace {

// Appends 'f' to a log each time its value is read.
class TLoggedFloat final : public TTypedExpr {
 public:
  TLoggedFloat(TTypeSymbol* type, double v, std::string* log) : v_(v), log_(log) { SetExprType(type); }
  Variant Evaluate(TzymExecution& e) const override { return Variant::Float(EvaluateFloat(e)); }
  double EvaluateFloat(TzymExecution&) const override {
    *log_ += 'f';
    return v_;
  }

 private:
  double v_;
  std::string* log_;
};

struct ObjectAccess : ::testing::Test, TObjectFixture {
  ObjectAccess() {
    CountFrees(cls);
    obj = New(cls);
    objVar = GlobalVar(cls, 0);
    Cell(0).SetObject(obj.get());
  }
  struct Failure {
    UnicodeString message;
    int32_t line = 0;
  };
  template <class F>
  Failure Fail(F&& f) {
    try {
      f();
    } catch (const EScriptError& e) {
      return {e.Message(), e.Pos.Line};
    }
    return {};
  }
  Ref<TFieldExpr> FieldOf(Ref<TTypedExpr> object, TFieldSymbol* f) { return TFieldExpr::Create(at, object, f); }

  TScriptPos at{nullptr, 3, 9};
  TClassSymbol* cls = Class(u"TC");
  TRecordSymbol* vec = Record({{u"x", Float.get()}, {u"y", Float.get()}});
  TFieldSymbol* fInt = AddField(cls, u"i", Integer.get());
  TFieldSymbol* fFloat = AddField(cls, u"f", Float.get());
  TFieldSymbol* fStr = AddField(cls, u"s", String.get());
  TFieldSymbol* fBool = AddField(cls, u"b", Boolean.get());
  TFieldSymbol* fObj = AddField(cls, u"o", cls);
  TFieldSymbol* fVec = AddField(cls, u"v", vec);
  Ref<TScriptObjInstance> obj;
  Ref<TVarExpr> objVar;
};

TEST_F(ObjectAccess, FieldsAreReadAndWrittenInPlaceWithTheirKind) {
  FieldOf(objVar, fInt)->AssignInteger(*Exec, 42);
  FieldOf(objVar, fFloat)->AssignInteger(*Exec, 2);  // converted to the Float kind
  FieldOf(objVar, fStr)->AssignString(*Exec, UnicodeString(u"abc"));
  FieldOf(objVar, fBool)->AssignBoolean(*Exec, true);
  FieldOf(objVar, fObj)->AssignObject(*Exec, obj.get());
  FieldOf(objVar, fVec)->AssignVariant(*Exec, Variant::Float(1.5));
  struct Case {
    int32_t cell;
    uint16_t vt;
  } cases[] = {{0, varInt64}, {1, varDouble}, {2, varString}, {3, varBoolean}, {4, varUnknown}, {5, varDouble}};
  for (const Case& c : cases) EXPECT_EQ(obj->Data[c.cell].vt, c.vt) << c.cell;
  EXPECT_EQ(FieldOf(objVar, fInt)->EvaluateInteger(*Exec), 42);
  EXPECT_EQ(FieldOf(objVar, fFloat)->EvaluateFloat(*Exec), 2.0);
  UnicodeString s;
  FieldOf(objVar, fStr)->EvaluateString(*Exec, s);
  EXPECT_EQ(s, u"abc");
  EXPECT_TRUE(FieldOf(objVar, fBool)->EvaluateBoolean(*Exec));
  Ref<TScriptObj> o;
  FieldOf(objVar, fObj)->EvaluateObject(*Exec, o);
  EXPECT_EQ(o, Ref<TScriptObj>(obj));
  // A record field as a run of cells in the object's block.
  TDataPtr p = FieldOf(objVar, fVec)->DataPointer(*Exec);
  EXPECT_EQ(p.p, obj->Data.Cells() + 5);
  EXPECT_EQ(p.owner, obj->Data.Block());
  obj->Data[4].Clear();  // the self-reference

  // Through a node that is no data node (a cast): the same cells.
  auto viaLeaf = FieldOf(ObjLeaf(cls, obj), fInt);
  EXPECT_EQ(viaLeaf->EvaluateInteger(*Exec), 42);
  viaLeaf->AssignInteger(*Exec, 43);
  EXPECT_EQ(obj->Data[0].ToInt64(), 43);

  auto readOnly = TReadOnlyFieldExpr::Create(at, objVar, fInt);
  EXPECT_FALSE(readOnly->CanWrite());
  EXPECT_EQ(readOnly->EvaluateInteger(*Exec), 43);
  EXPECT_EQ(Fail([&] { readOnly->AssignInteger(*Exec, 1); }).message, u"Cannot assign to TReadOnlyFieldExpr");
}

// Locals, Self and globals are read from their frame cell; a by-reference
// parameter through the cell it refers to.
TEST_F(ObjectAccess, EveryKindOfObjectVariableReachesTheSameFields) {
  obj->Data[0].SetInt(5);
  auto* local = Var(cls, 2, 1);
  auto* self = Own(MakeRef<TSelfSymbol>(u"Self", cls));
  self->SetFrameOffset(3);
  self->SetNestLevel(1);
  auto* param = Var(cls, 4, 1);
  Exec->Stack.FrameBaseRef = &Cell(20);
  Cell(22).SetObject(obj.get());
  Cell(23).SetObject(obj.get());
  Cell(24) = Variant::StackRef(&Cell(0));
  Ref<TTypedExpr> vars[] = {objVar, TVarExpr::Create(local), TVarExpr::Create(self), TVarParamExpr::Create(param)};
  for (size_t i = 0; i < std::size(vars); ++i) {
    auto field = FieldOf(vars[i], fInt);
    EXPECT_EQ(field->EvaluateInteger(*Exec), 5) << i;
    EXPECT_EQ(field->DataPointer(*Exec).p, obj->Data.Cells()) << i;
  }
  // The by-reference parameter follows its referent.
  auto other = New(cls);
  other->Data[0].SetInt(6);
  Cell(0).SetObject(other.get());
  EXPECT_EQ(FieldOf(vars[3], fInt)->EvaluateInteger(*Exec), 6);
  EXPECT_EQ(FieldOf(vars[1], fInt)->EvaluateInteger(*Exec), 5);
  Exec->Stack.FrameBaseRef = Exec->Stack.Cells;
}

TEST_F(ObjectAccess, NilAndDestroyedObjectsRaiseAtTheFieldsPosition) {
  auto nilVar = GlobalVar(cls, 1);
  auto destroyed = New(cls);
  destroyed->SetDestroyed(true);
  struct Case {
    const char* what;
    Ref<TTypedExpr> object;
    const char16_t* message;
  } cases[] = {
      {"nil variable", nilVar, u"Object not instantiated"},
      {"nil value", ObjLeaf(cls, nullptr), u"Object not instantiated"},
      {"destroyed value", ObjLeaf(cls, destroyed), u"Object already destroyed"},
  };
  for (const Case& c : cases) {
    auto field = FieldOf(c.object, fInt);
    Failure read = Fail([&] { field->EvaluateInteger(*Exec); });
    EXPECT_EQ(read.message, c.message) << c.what;
    EXPECT_EQ(read.line, 3) << c.what;
    EXPECT_EQ(Fail([&] { field->AssignInteger(*Exec, 1); }).message, c.message) << c.what;
    EXPECT_EQ(Fail([&] { field->DataPointer(*Exec); }).message, c.message) << c.what;
  }
  Cell(0).SetObject(destroyed.get());
  EXPECT_EQ(Fail([&] { FieldOf(objVar, fStr)->Evaluate(*Exec); }).message, u"Object already destroyed");
}

// A field of an object held by a variable is an operand the Float and
// Integer operators read in place, and a target stored into directly: the
// object is checked as by the field node, at the field's position, and a
// store evaluates its value before it looks at the object.
TEST_F(ObjectAccess, FieldsOfObjectVariablesAreInPlaceOperandsAndTargets) {
  auto nilVar = GlobalVar(cls, 1);
  auto destroyed = New(cls);
  destroyed->SetDestroyed(true);
  auto destroyedVar = GlobalVar(cls, 2);
  Cell(2).SetObject(destroyed.get());
  obj->Data[0].SetInt(4);
  obj->Data[1].SetDouble(1.5);
  struct Operand {
    const char* what;
    Ref<TTypedExpr> object;
    const char16_t* message;  // none: the object is usable
  } objects[] = {
      {"live", objVar, nullptr},
      {"nil", nilVar, u"Object not instantiated"},
      {"destroyed", destroyedVar, u"Object already destroyed"},
  };
  for (const Operand& o : objects) {
    SCOPED_TRACE(o.what);
    const Ref<TTypedExpr> forms[] = {
        MakeFloatOperandForm(*Prog,
                             *MakeRef<TMultFloatExpr>(*Prog, FieldOf(o.object, fFloat), FieldOf(o.object, fFloat))),
        MakeFloatOperandForm(*Prog, *MakeRef<TSubFloatExpr>(*Prog, Flt(4), FieldOf(o.object, fFloat))),
        MakeIntFusedForm(*Prog, *MakeRef<TMultIntExpr>(*Prog, FieldOf(o.object, fInt), Int(3))),
    };
    const double expected[] = {2.25, 2.5, 12};
    for (size_t i = 0; i < std::size(forms); ++i) {
      ASSERT_TRUE(forms[i]) << i;  // the in-place form exists for object fields
      if (!o.message) {
        EXPECT_EQ(i == 2 ? double(forms[i]->EvaluateInteger(*Exec)) : forms[i]->EvaluateFloat(*Exec), expected[i]);
        continue;
      }
      Failure f =
          Fail([&] { i == 2 ? void(forms[i]->EvaluateInteger(*Exec)) : void(forms[i]->EvaluateFloat(*Exec)); });
      EXPECT_EQ(f.message, o.message) << i;
      EXPECT_EQ(f.line, 3) << i;
    }
    std::string log;
    auto storeInt =
        TAssignExpr::Create(*Prog, at, FieldOf(o.object, fInt), MakeRef<TLoggedInt>(Integer.get(), 7, &log, 'i'));
    auto storeFloat =
        TAssignExpr::Create(*Prog, at, FieldOf(o.object, fFloat), MakeRef<TLoggedFloat>(Float.get(), 0.25, &log));
    Failure si = Fail([&] { storeInt->Execute(*Exec); });
    Failure sf = Fail([&] { storeFloat->Execute(*Exec); });
    EXPECT_EQ(log, "if");
    if (!o.message) {
      EXPECT_EQ(obj->Data[0].IntRef(), 7);
      EXPECT_EQ(obj->Data[1].FloatRef(), 0.25);
      obj->Data[0].SetInt(4);
      obj->Data[1].SetDouble(1.5);
      continue;
    }
    EXPECT_EQ(si.message, o.message);
    EXPECT_EQ(sf.message, o.message);
    EXPECT_EQ(destroyed->Data[0].vt, varInt64);  // untouched
    EXPECT_EQ(destroyed->Data[0].IntRef(), 0);
  }
}

// A function result held by nothing else: its destructor runs once, when the
// access lets it go, and its cells stay readable for the caller.
TEST_F(ObjectAccess, FieldsOfTemporaryObjectsOutliveTheObjectUntilUsed) {
  TDestructorStandIn destructors;
  Destroy(cls);
  int64_t made = 0;
  auto make = MakeRef<TMakeObjLeaf>(cls, [&] {
    auto o = New(cls);
    ++made;
    o->Data[0].SetInt(100 + made);
    o->Data[5].SetDouble(0.5 * double(made));
    o->Data[6].SetDouble(-1.0);
    return Ref<TScriptObj>(o);
  });
  EXPECT_EQ(FieldOf(make, fInt)->EvaluateInteger(*Exec), 101);
  EXPECT_EQ(destructors.calls, 1);
  EXPECT_EQ(Freed, 1);

  // A record field of one temporary copied into the record field of
  // another: both addresses are used after both objects are gone.
  auto target = FieldOf(make, fVec);
  auto source = FieldOf(make, fVec);
  target->CopyFromDataExpr(*Exec, *source);
  EXPECT_EQ(destructors.calls, 3);
  EXPECT_EQ(Freed, 3);

  auto vecVar = GlobalVar(vec, 8);
  vecVar->CopyFromDataExpr(*Exec, *FieldOf(make, fVec));
  EXPECT_EQ(Cell(8).ToDouble(), 2.0);
  EXPECT_EQ(Cell(9).ToDouble(), -1.0);
  EXPECT_EQ(Freed, 4);
  EXPECT_EQ(Objects.Count(), 1);  // only the fixture's object is left
}

TEST_F(ObjectAccess, ElementsOfDynamicArraysAreBoundChecked) {
  TDynamicArraySymbol* ints = Dynamic(Integer.get());
  auto arrVar = GlobalVar(ints, 10);
  auto* a = static_cast<TScriptDynamicArray*>(Cell(10).AsObject());
  a->SetArrayLength(3);
  auto element = [&](int64_t i) { return TDynamicArrayExpr::Create(at, Integer.get(), arrVar, Int(i)); };
  element(1)->AssignInteger(*Exec, 7);
  EXPECT_EQ(element(1)->EvaluateInteger(*Exec), 7);
  EXPECT_EQ(a->Data[1].vt, varInt64);
  // Through a by-reference parameter referring to the array variable.
  auto* param = Var(ints, 14, 1);
  Cell(14) = Variant::StackRef(&Cell(10));
  EXPECT_EQ(TDynamicArrayExpr::Create(at, Integer.get(), TVarParamExpr::Create(param), Int(1))->EvaluateInteger(*Exec),
            7);
  struct Case {
    int64_t index;
    const char16_t* message;
  } cases[] = {{-1, u"Lower bound exceeded! Index -1"},
               {3, u"Upper bound exceeded! Index 3"},
               {4294967297, u"Upper bound exceeded! Index 4294967297"},
               {-4294967296, u"Lower bound exceeded! Index -4294967296"}};
  for (const Case& c : cases) {
    Failure f = Fail([&] { element(c.index)->EvaluateInteger(*Exec); });
    EXPECT_EQ(f.message, c.message);
    EXPECT_EQ(f.line, 3);
  }
  // A nil array has no elements.
  Cell(10).SetObject(nullptr);
  EXPECT_EQ(Fail([&] { element(0)->EvaluateInteger(*Exec); }).message, u"Upper bound exceeded! Index 0");

  // Records: the element's cells in the array's block.
  auto recVar = GlobalVar(Dynamic(vec), 11);
  auto* r = static_cast<TScriptDynamicArray*>(Cell(11).AsObject());
  r->SetArrayLength(2);
  TDataPtr p = TDynamicArrayExpr::Create(at, vec, recVar, Int(1))->DataPointer(*Exec);
  EXPECT_EQ(p.p, r->Data.Cells() + 2);
  EXPECT_EQ(p.owner, r->Data.Block());
}

TEST_F(ObjectAccess, ElementStoresCheckTheIndexBeforeAndAfterTheValue) {
  TDynamicArraySymbol* ints = Dynamic(Integer.get());
  auto arrVar = GlobalVar(ints, 10);
  auto* a = static_cast<TScriptDynamicArray*>(Cell(10).AsObject());
  a->SetArrayLength(2);
  MakeRef<TDynamicArraySetExpr>(at, arrVar, Int(1), Int(5))->Execute(*Exec);
  EXPECT_EQ(a->Data[1].ToInt64(), 5);
  EXPECT_EQ(Fail([&] { MakeRef<TDynamicArraySetExpr>(at, arrVar, Int(2), Int(5))->Execute(*Exec); }).message,
            u"Upper bound exceeded! Index 2");
  int evaluated = 0;
  EXPECT_EQ(Fail([&] {
              MakeRef<TDynamicArraySetExpr>(at, arrVar, Int(-1), Int(5, &evaluated))->Execute(*Exec);
            }).message,
            u"Lower bound exceeded! Index -1");
  EXPECT_EQ(evaluated, 0);

  // The value empties the array: refused after the value, nothing stored.
  auto shrink = MakeRef<TMakeObjLeaf>(VariantType.get(), [&] {
    a->SetArrayLength(0);
    return Ref<TScriptObj>();
  });
  Failure f = Fail([&] { MakeRef<TDynamicArraySetExpr>(at, arrVar, Int(1), shrink)->Execute(*Exec); });
  EXPECT_EQ(f.message, u"Upper bound exceeded! Index 1");
  EXPECT_EQ(a->ArrayLength(), 0);

  // Records are copied from the value's cells.
  auto recVar = GlobalVar(Dynamic(vec), 11);
  auto* r = static_cast<TScriptDynamicArray*>(Cell(11).AsObject());
  r->SetArrayLength(2);
  auto src = GlobalVar(vec, 12);
  Cell(12).SetDouble(3.0);
  Cell(13).SetDouble(4.0);
  MakeRef<TDynamicArraySetExpr>(at, recVar, Int(1), src)->Execute(*Exec);
  EXPECT_EQ(r->Data[2].ToDouble(), 3.0);
  EXPECT_EQ(r->Data[3].ToDouble(), 4.0);
}

}  // namespace
}  // namespace zym::testing
