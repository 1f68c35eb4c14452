// Argument modes and results of calls through a frame.
#include "call_test_world.h"
#include "zym/exec/dynarray.h"
#include "zym/exec/object_access_exprs.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/class_symbols.h"

namespace zym::testing {
namespace {

// function Id(a: T): T; begin Result := a; end, for every base type, read
// back through the typed operation of the type and through Evaluate.
TEST(CallArgs, ValueArgumentsAndResultsOfEveryBaseType) {
  TCallWorld w;
  struct Case {
    TTypeSymbol* type;
    Variant value;
  };
  const Case cases[] = {
      {w.Integer.get(), Variant::Int(-7)},
      {w.Float.get(), Variant::Float(2.5)},
      {w.String.get(), Variant::Str(UnicodeString(u"text"))},
      {w.Boolean.get(), Variant::Bool(true)},
      {w.VariantType.get(), Variant::Str(UnicodeString(u"in a variant"))},
  };
  for (const Case& c : cases) {
    auto id = w.Script(u"Id", c.type, {w.P(u"a", c.type)});
    w.Add(id, w.Assign(w.Node(id.Result()), w.Node(id.Param(0))));
    auto call = w.Call(id, {MakeRef<TLit>(c.type, c.value)});
    TExecSnapshot before = TExecSnapshot::Of(*w.Exec);

    Variant v = call->Evaluate(*w.Exec);
    EXPECT_EQ(v.vt, c.value.vt) << c.value.vt;
    EXPECT_TRUE(SameCell(v, c.value)) << c.value.vt;
    switch (CellKindOf(c.type)) {
      case ckInteger: EXPECT_EQ(call->EvaluateInteger(*w.Exec), -7); break;
      case ckFloat: EXPECT_EQ(call->EvaluateFloat(*w.Exec), 2.5); break;
      case ckBoolean: EXPECT_TRUE(call->EvaluateBoolean(*w.Exec)); break;
      default: {
        UnicodeString s;
        call->EvaluateString(*w.Exec, s);
        EXPECT_EQ(s, c.value.ToString());
      }
    }
    before.ExpectSame(*w.Exec);
  }
}

// The push plan picks one typed step per argument, by the parameter mode,
// then the argument, then the type.
TEST(CallArgs, PlanKinds) {
  TCallWorld w;
  auto* rec = w.Record({{u"x", w.Float.get()}, {u"y", w.Float.get()}});
  auto* named = w.Record({{u"x", w.Float.get()}, {u"name", w.String.get()}});
  auto f = w.Script(u"F", w.Float.get(),
                    {w.P(u"i", w.Integer.get()), w.P(u"f", w.Float.get()), w.P(u"b", w.Boolean.get()),
                     w.P(u"s", w.String.get()), w.P(u"v", w.VariantType.get()), w.VarP(u"r", w.Integer.get()),
                     w.ConstP(u"c", w.Integer.get()), w.LazyP(u"l", w.Integer.get()), w.P(u"rec", rec),
                     w.P(u"named", named), w.P(u"f2", w.Float.get())});
  auto call = w.Call(f, {w.Int(1), w.Flt(2), w.Bool(true), w.Str(u"s"), w.Int(3), w.Global(w.Integer.get(), 0),
                         w.Int(4), w.Int(5), w.Global(rec, 1), w.Global(named, 3),
                         // An Integer argument of a Float parameter arrives as a Float.
                         w.Int(6)});
  std::vector<uint8_t> kinds;
  for (const TPushStep& s : call->Plan().Steps) kinds.push_back(s.Kind);
  // A record of Floats is copied as one block; one with a String cell by
  // cells, counting the text.
  EXPECT_EQ(kinds, (std::vector<uint8_t>{pkInteger, pkFloat, pkBoolean, pkString, pkInteger, pkVarRef, pkTempRef,
                                         pkLazy, pkUnmanagedBlock, pkBlock, pkFloat, pkResultFloat}));
  EXPECT_EQ(call->Plan().TempCells, 1);
}

// A var parameter over a global: the callee's writes are in the global at
// once, before the call returns.
TEST(CallArgs, VarParameterWritesReachTheGlobalImmediately) {
  TCallWorld w;
  auto g = w.Global(w.Integer.get(), 3);
  w.Init(*g);
  auto set = w.Script(u"Set", nullptr, {w.VarP(u"a", w.Integer.get())});
  int64_t seenInside = 0;
  w.Add(set, w.Assign(w.Node(set.Param(0)), w.Int(42)));
  w.Add(set, w.Stmt([&](TzymExecution& e) { seenInside = e.Stack.Cells[3].AsInt(); }));
  w.Call(set, {g})->Execute(*w.Exec);
  EXPECT_EQ(seenInside, 42);
  EXPECT_EQ(w.Cell(3).AsInt(), 42);
}

// Outer(var a) passes a on to Inner(var b): the same reference, so Inner's
// write reaches the caller's caller's variable.
TEST(CallArgs, VarParameterForwardedToAnotherVarParameter) {
  TCallWorld w;
  auto g = w.Global(w.Integer.get(), 5);
  w.Init(*g);
  auto inner = w.Script(u"Inner", nullptr, {w.VarP(u"b", w.Integer.get())});
  w.Add(inner, w.Assign(w.Node(inner.Param(0)), w.Int(9)));
  auto outer = w.Script(u"Outer", nullptr, {w.VarP(u"a", w.Integer.get())});
  auto forward = w.CallFrom(outer, inner, {w.Node(outer.Param(0))});
  EXPECT_EQ(forward->Plan().Steps[0].Kind, pkVarForward);
  w.Add(outer, forward);
  w.Call(outer, {g})->Execute(*w.Exec);
  EXPECT_EQ(w.Cell(5).AsInt(), 9);
}

// A var parameter over a function result gets a private copy: the callee
// writes it, the caller never sees it.
TEST(CallArgs, VarParameterOverACallResultIsAPrivateCopy) {
  TCallWorld w;
  auto g = w.Global(w.Integer.get(), 6);
  w.Init(*g);
  w.Cell(6).SetInt(1);
  auto get = w.Script(u"Get", w.Integer.get(), {});
  w.Add(get, w.Assign(w.Node(get.Result()), g));
  auto bump = w.Script(u"Bump", w.Integer.get(), {w.VarP(u"a", w.Integer.get())});
  w.Add(bump, w.Assign(w.Node(bump.Param(0)), w.Int(100)));
  w.Add(bump, w.Assign(w.Node(bump.Result()), w.Node(bump.Param(0))));
  auto call = w.Call(bump, {w.Call(get, {})});
  EXPECT_EQ(call->Plan().Steps[0].Kind, pkTempRef);
  EXPECT_EQ(call->EvaluateInteger(*w.Exec), 100);  // the callee saw its own write
  EXPECT_EQ(w.Cell(6).AsInt(), 1);
}

// Records: by value the callee works on a copy of all cells; by var on the
// caller's cells; a const record over a call result keeps every cell.
TEST(CallArgs, RecordArgumentsByValueVarAndConst) {
  TCallWorld w;
  auto* rec = w.Record({{u"x", w.Float.get()}, {u"y", w.Float.get()}, {u"z", w.Float.get()}});
  auto g = w.Global(rec, 10);
  w.Init(*g);
  w.Cell(10).SetDouble(1);
  w.Cell(11).SetDouble(2);
  w.Cell(12).SetDouble(3);
  auto* fy = w.Field(rec, u"y");

  // procedure ByValue(r: TRec); begin r.y := 20; Sum := r.x + r.y + r.z end;
  for (bool byVar : {false, true}) {
    auto f = w.Script(u"P", w.Float.get(), {byVar ? w.VarP(u"r", rec) : w.P(u"r", rec)});
    auto r = [&] { return w.Node(f.Param(0)); };
    w.Add(f, w.Assign(TRecordExpr::Create(NullPos, r(), fy), w.Flt(20)));
    w.Add(f, w.Assign(w.Node(f.Result()),
                      MakeRef<TAddFloatExpr>(*w.Prog,
                                             MakeRef<TAddFloatExpr>(*w.Prog,
                                                                    TRecordExpr::Create(NullPos, r(), w.Field(rec, u"x")),
                                                                    TRecordExpr::Create(NullPos, r(), fy)),
                                             TRecordExpr::Create(NullPos, r(), w.Field(rec, u"z")))));
    auto call = w.Call(f, {w.Node(static_cast<TVarExpr&>(*g).DataSym())});
    EXPECT_EQ(call->Plan().Steps[0].Kind, byVar ? pkVarRef : pkUnmanagedBlock);
    EXPECT_EQ(call->EvaluateFloat(*w.Exec), 24.0);
    EXPECT_EQ(w.Cell(11).AsFloat(), byVar ? 20.0 : 2.0) << byVar;
  }

  // function Make: TRec (x=7, y=8, z=9) passed to a const record parameter.
  auto make = w.Script(u"Make", rec, {});
  for (const char16_t* n : {u"x", u"y", u"z"})
    w.Add(make, w.Assign(TRecordExpr::Create(NullPos, w.Node(make.Result()), w.Field(rec, n)),
                         w.Flt(n[0] == u'x' ? 7 : n[0] == u'y' ? 8 : 9)));
  auto sum = w.Script(u"Sum", w.Float.get(), {w.ConstP(u"r", rec)});
  w.Add(sum, w.Assign(w.Node(sum.Result()),
                      MakeRef<TAddFloatExpr>(*w.Prog, TRecordExpr::Create(NullPos, w.Node(sum.Param(0)), fy),
                                             TRecordExpr::Create(NullPos, w.Node(sum.Param(0)),
                                                                 w.Field(rec, u"z")))));
  auto inner = MakeRef<TFuncExpr>(*w.Prog, NullPos, make.Sym);
  inner->SetResultIndex(*w.Prog, true);
  inner->Initialize(*w.Prog);
  EXPECT_GE(inner->ResultIndex(), TCallWorld::kGlobals);
  auto call = w.Call(sum, {inner});
  EXPECT_EQ(call->Plan().Steps[0].Kind, pkTempRef);
  EXPECT_EQ(call->Plan().TempCells, 3);
  w.Exec->Stack.Reserve(3);  // the main program's temporaries
  EXPECT_EQ(call->EvaluateFloat(*w.Exec), 17.0);
}

// A routine returning a record delivers all its cells to the caller's
// temporaries; as a data node the call answers them.
TEST(CallArgs, RecordResultReachesTheCallersTemporaries) {
  TCallWorld w;
  auto* rec = w.Record({{u"a", w.Integer.get()}, {u"b", w.String.get()}});
  auto make = w.Script(u"Make", rec, {w.P(u"n", w.Integer.get())});
  w.Add(make, w.Assign(TRecordExpr::Create(NullPos, w.Node(make.Result()), w.Field(rec, u"a")),
                       w.Node(make.Param(0))));
  w.Add(make, w.Assign(TRecordExpr::Create(NullPos, w.Node(make.Result()), w.Field(rec, u"b")), w.Str(u"bee")));
  auto call = MakeRef<TFuncExpr>(*w.Prog, NullPos, make.Sym);
  call->AddArg(w.Int(31));
  call->SetResultIndex(*w.Prog, true);
  call->Initialize(*w.Prog);
  w.Exec->Stack.Reserve(2);
  const int32_t at = call->ResultIndex();
  TDataPtr p = call->DataPointer(*w.Exec);
  EXPECT_EQ(p.p, &w.Cell(at));
  EXPECT_EQ(w.Cell(at).AsInt(), 31);
  EXPECT_EQ(w.Cell(at + 1).ToString(), u"bee");
  // An Integer function without ResultIndex leaves nothing behind: its
  // frame of Integers is popped without clears, so its result cell may
  // still be there above the top, but nothing counted.
  auto one = w.Script(u"One", w.Integer.get(), {});
  w.Add(one, w.Assign(w.Node(one.Result()), w.Int(1)));
  const int32_t top = w.Exec->Stack.TopIndex;
  EXPECT_EQ(w.Call(one, {})->EvaluateInteger(*w.Exec), 1);
  EXPECT_EQ(w.Exec->Stack.TopIndex, top);
  EXPECT_FALSE(w.Exec->Stack.Cells[top].managed);
}

// A lazy parameter read three times evaluates its argument three times, in
// the caller's frame (the argument reads a local of the caller).
TEST(CallArgs, LazyParameterEvaluatesInTheCallersFrameAtEachRead) {
  TCallWorld w;
  auto thrice = w.Script(u"Thrice", w.Integer.get(), {w.LazyP(u"x", w.Integer.get())});
  auto lazy = [&] { return MakeRef<TLazyParamExpr>(thrice.Param(0), int16_t(1), NullPos); };
  w.Add(thrice, w.Assign(w.Node(thrice.Result()),
                         MakeRef<TAddIntExpr>(*w.Prog, MakeRef<TAddIntExpr>(*w.Prog, lazy(), lazy()), lazy())));

  // procedure Caller; var local: Integer; begin local := 5; G := Thrice(local + counter) end
  auto caller = w.Script(u"Caller", nullptr, {});
  TDataSymbol* local = w.Local(caller, w.Integer.get());
  std::string log;
  w.Add(caller, w.Assign(TVarExpr::Create(local), w.Int(5)));
  auto arg = MakeRef<TAddIntExpr>(*w.Prog, TVarExpr::Create(local),
                                  MakeRef<TLoggedInt>(w.Integer.get(), 1, &log, 'x'));
  w.Add(caller, w.Assign(w.Global(w.Integer.get(), 2), w.CallFrom(caller, thrice, {arg})));
  w.Init(*w.Global(w.Integer.get(), 2));
  w.Call(caller, {})->Execute(*w.Exec);
  EXPECT_EQ(log, "xxx");
  EXPECT_EQ(w.Cell(2).AsInt(), 18);
}

// Open arrays: a constant becomes a block of its elements; an open array
// passed on is the same block; a static array is copied into one.
TEST(CallArgs, OpenArrayArguments) {
  TCallWorld w;
  auto* open = w.Own(MakeRef<TOpenArraySymbol>(u"", w.Integer.get(), w.Integer.get()));
  // function Count(const a: array of Integer): Integer = length * 100 + a[length - 1]
  auto count = w.Native(u"Count", w.Integer.get(), {w.ConstP(u"a", open)}, [](TzymExecution& e, TFuncSymbol* f) {
    TDataPtr first = cells::RefTarget(e.Stack.FrameBaseRef[f->Param(0)->FrameOffset()]);
    const int64_t n = first.owner->Cells() + first.owner->count - first.p;
    e.Stack.FrameBaseRef[f->Result()->FrameOffset()].SetInt(n * 100 + (n ? first.p[n - 1].AsInt() : 0));
  });
  auto* tmp = w.Own(MakeRef<TStaticArraySymbol>(u"", w.Nil.get(), w.Integer.get(), 0, -1));
  auto constant = MakeRef<TArrayConstantExpr>(NullPos, tmp);
  for (int v : {4, 5, 6}) constant->AddElement(*w.Prog, w.Int(v));
  auto byConst = w.Call(count, {constant});
  EXPECT_EQ(byConst->Plan().Steps[0].Kind, pkOpenConst);
  EXPECT_EQ(byConst->EvaluateInteger(*w.Exec), 306);

  auto* arr = w.Static(w.Integer.get(), 1, 2);
  auto g = w.Global(arr, 20);
  w.Init(*g);
  w.Cell(21).SetInt(8);
  auto byCopy = w.Call(count, {g});
  EXPECT_EQ(byCopy->Plan().Steps[0].Kind, pkOpenCopy);
  EXPECT_EQ(byCopy->EvaluateInteger(*w.Exec), 208);

  // Pass(const a: array of Integer) = Count(a)
  auto pass = w.Script(u"Pass", w.Integer.get(), {w.ConstP(u"a", open)});
  auto forward = w.CallFrom(pass, count, {w.Node(pass.Param(0))});
  EXPECT_EQ(forward->Plan().Steps[0].Kind, pkOpenForward);
  w.Add(pass, w.Assign(w.Node(pass.Result()), forward));
  auto empty = MakeRef<TArrayConstantExpr>(NullPos, w.Own(MakeRef<TStaticArraySymbol>(u"", w.Nil.get(),
                                                                                     w.Integer.get(), 0, -1)));
  EXPECT_EQ(w.Call(pass, {empty})->EvaluateInteger(*w.Exec), 0);
}

// A missing trailing argument takes the parameter's default cells.
TEST(CallArgs, MissingArgumentTakesTheDefault) {
  TCallWorld w;
  TData d(1);
  d[0] = Variant::Float(1.5);
  auto f = w.Script(u"F", w.Float.get(), {w.P(u"a", w.Float.get())});
  f.Sym->AddParam(MakeRef<TParamSymbolWithDefaultValue>(u"c", w.Float.get(), d).get());
  w.Add(f, w.Assign(w.Node(f.Result()), MakeRef<TAddFloatExpr>(*w.Prog, w.Node(f.Param(0)), w.Node(f.Param(1)))));
  EXPECT_EQ(w.Call(f, {w.Flt(2)})->EvaluateFloat(*w.Exec), 3.5);
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// A var parameter over an object's field refers to the object's cell block
// (counted): writes land in the field, and a block the callee lets go of
// stays alive until the call ends.
TEST(CallArgs, VarParameterOverAnObjectField) {
  TCallWorld w;
  auto* cls = w.Own(MakeRef<TClassSymbol>(u"TBox", nullptr));
  cls->AddField(MakeRef<TFieldSymbol>(u"n", w.Integer.get(), cvPublic).get());
  auto* n = static_cast<TFieldSymbol*>(cls->Members()->LookupHere(u"n"));
  auto obj = TScriptObjInstance::Create(cls, nullptr);
  TData firstBlock = obj->Data;
  w.Cell(30).SetObject(obj.get());
  obj.reset();  // the global holds the only reference

  auto set = w.Script(u"Set", nullptr, {w.VarP(u"a", w.Integer.get())});
  w.Add(set, w.Stmt([&](TzymExecution& e) { e.Stack.Cells[30].Clear(); }));  // frees the object
  w.Add(set, w.Assign(w.Node(set.Param(0)), w.Int(77)));
  auto call = w.Call(set, {TFieldExpr::Create(NullPos, w.Global(cls, 30), n)});
  EXPECT_EQ(call->Plan().Steps[0].Kind, pkVarRef);
  call->Execute(*w.Exec);
  EXPECT_EQ(firstBlock[0].AsInt(), 77);
  EXPECT_TRUE(w.Cell(30).IsEmpty());
}

// An argument that fails after earlier arguments were pushed: the pushed
// cells are released and the frame state is as before.
TEST(CallArgs, FailingArgumentReleasesThePushedCells) {
  TCallWorld w;
  auto f = w.Script(u"F", nullptr, {w.P(u"s", w.String.get()), w.P(u"i", w.Integer.get())});
  int bodies = 0;
  w.Add(f, w.Stmt([&](TzymExecution&) { ++bodies; }));
  class TFailing final : public TTypedExpr {
   public:
    explicit TFailing(TTypeSymbol* t) { SetExprType(t); }
    Variant Evaluate(TzymExecution&) const override { throw EConvertError(UnicodeString(u"bad arg")); }
    int64_t EvaluateInteger(TzymExecution&) const override { throw EConvertError(UnicodeString(u"bad arg")); }
  };
  UnicodeString counted = UnicodeString(u"counted ") + u"string";
  auto call = w.Call(f, {MakeRef<TLit>(w.String.get(), Variant::Str(counted)), MakeRef<TFailing>(w.Integer.get())});
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);
  EXPECT_EQ(TCallWorld::MessageOf([&] { call->Execute(*w.Exec); }), u"bad arg");
  before.ExpectSame(*w.Exec);
  EXPECT_EQ(bodies, 0);
  EXPECT_EQ(w.Exec->FailurePoint(), call.get());
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(w.Exec->Stack.Cells[before.Top + i].IsEmpty());
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// An object result is handed over without an extra reference: after the
// call the caller's handle is the only one.
TEST(CallArgs, ObjectResultIsHandedOver) {
  TCallWorld w;
  auto* cls = w.Own(MakeRef<TClassSymbol>(u"TBox", nullptr));
  auto make = w.Native(u"Make", cls, {}, [cls](TzymExecution& e, TFuncSymbol* f) {
    auto obj = TScriptObjInstance::Create(cls, nullptr);
    e.Stack.FrameBaseRef[f->Result()->FrameOffset()].SetObject(obj.get());
  });
  auto call = w.Call(make, {});
  EXPECT_EQ(call->Plan().Steps.back().Kind, pkResultEmpty);
  Ref<TScriptObj> obj;
  call->EvaluateObject(*w.Exec, obj);
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->ClassSymbol(), cls);
  EXPECT_EQ(obj->RefCount(), 1);
  Variant v = call->Evaluate(*w.Exec);
  EXPECT_EQ(static_cast<TScriptObj*>(v.AsObject())->RefCount(), 1);
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// A routine nested in the callee reads the callee's lazy parameter through
// the saved base of the callee's level; the argument still runs in the
// frame of the callee's caller.
TEST(CallArgs, LazyParameterReadFromANestedRoutine) {
  TCallWorld w;
  auto outer = w.Script(u"Outer", w.Integer.get(), {w.LazyP(u"x", w.Integer.get())});
  // function Inner: Integer (nested in Outer) = x * 10
  TFuncSymbol* innerSym = w.Symbol(u"Inner", w.Integer.get(), {}, 2);
  auto innerBody = MakeRef<TzymProcedure>(static_cast<TzymProgram&>(*outer.Body));
  innerBody->MainBlock = MakeRef<TTestBlock>(NullPos);
  innerBody->AttachTo(innerSym);
  TCallWorld::TRoutine inner{innerSym, innerBody.get()};
  w.Add(inner, w.Assign(w.Node(innerSym->Result()),
                        MakeRef<TMultIntExpr>(*w.Prog, MakeRef<TLazyParamExpr>(outer.Param(0), int16_t(2), NullPos),
                                              w.Int(10))));
  w.Add(outer, w.Assign(w.Node(outer.Result()), w.CallFrom(outer, inner, {})));
  auto g = w.Global(w.Integer.get(), 13);
  w.Init(*g);
  w.Cell(13).SetInt(4);
  EXPECT_EQ(w.Call(outer, {g})->EvaluateInteger(*w.Exec), 40);
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// Result defaults by kind: a class result starts nil, a dynamic array
// result as an empty array of its own.
TEST(CallArgs, ReferenceResultsStartAtTheirTypesDefault) {
  TCallWorld w;
  InstallDynamicArrayFactory();
  auto* cls = w.Own(MakeRef<TClassSymbol>(u"TBox", nullptr));
  auto* arr = w.Own(MakeRef<TDynamicArraySymbol>(u"TInts", w.Integer.get(), w.Integer.get()));
  std::vector<TRefCountedObject*> seen;
  for (TTypeSymbol* type : {static_cast<TTypeSymbol*>(cls), static_cast<TTypeSymbol*>(arr)}) {
    auto f = w.Native(u"F", type, {}, [&](TzymExecution& e, TFuncSymbol* fn) {
      const Variant& r = e.Stack.FrameBaseRef[fn->Result()->FrameOffset()];
      EXPECT_EQ(r.vt, varUnknown);
      seen.push_back(r.AsObject());
    });
    auto call = w.Call(f, {});
    call->Execute(*w.Exec);
    call->Execute(*w.Exec);
  }
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], nullptr);
  EXPECT_EQ(seen[1], nullptr);
  EXPECT_NE(seen[2], nullptr);
  EXPECT_NE(seen[3], nullptr);
}

}  // namespace
}  // namespace zym::testing
