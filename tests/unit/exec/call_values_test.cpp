// Routine values and calls through them, magic calls without frames, and
// the iterator nodes.
#include "call_test_world.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/funcptr_exprs.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/class_symbols.h"

namespace zym::testing {
namespace {

struct TValueWorld : TCallWorld {
  // A routine type with by-value parameters of the given types.
  TFuncSymbol* RoutineType(TTypeSymbol* result, std::vector<TTypeSymbol*> params) {
    auto* t = Own(MakeRef<TFuncSymbol>(u"", result ? rkFunction : rkProcedure, int16_t(-1)));
    char16_t n = u'a';
    for (TTypeSymbol* p : params) t->AddParam(MakeRef<TParamSymbol>(UnicodeString(1, n++), p).get());
    if (result) t->SetResultType(result);
    t->SetIsRoutineType(true);
    return t;
  }
  TMagicFuncSymbol* Magic(const char16_t* name, TMagicResultKind kind, TTypeSymbol* result,
                          std::function<Variant(const TCallArgs&)> body) {
    auto* sym = Own(MakeRef<TMagicFuncSymbol>(name, result ? rkFunction : rkProcedure, int16_t(1)));
    if (result) sym->SetResultType(result);
    sym->SetInternalFunction(MakeRef<TTestMagic>(kind, std::move(body)).get());
    return sym;
  }
  Ref<TFuncRefExpr> ValueOf(Ref<TFuncExprBase> ref) { return MakeRef<TFuncRefExpr>(*Prog, std::move(ref)); }
  Ref<TFuncPtrExpr> CallThrough(Ref<TTypedExpr> value, TFuncSymbol* type, std::vector<Ref<TTypedExpr>> args,
                                TzymProgram* in = nullptr) {
    auto call = MakeRef<TFuncPtrExpr>(in ? *in : *Prog, NullPos, std::move(value), type);
    for (auto& a : args) call->AddArg(std::move(a));
    call->Initialize(in ? *in : *Prog);
    return call;
  }
};

// A value of a plain routine, stored in a variable and called through it;
// an empty value raises.
TEST(CallValues, PlainRoutineValueAndNil) {
  TValueWorld w;
  auto twice = w.Script(u"Twice", w.Float.get(), {w.P(u"x", w.Float.get())});
  w.Add(twice, w.Assign(w.Node(twice.Result()), MakeRef<TAddFloatExpr>(*w.Prog, w.Node(twice.Param(0)),
                                                                          w.Node(twice.Param(0)))));
  TFuncSymbol* type = w.RoutineType(w.Float.get(), {w.Float.get()});
  auto value = w.ValueOf(MakeRef<TFuncExpr>(*w.Prog, NullPos, twice.Sym));
  w.Cell(0) = value->Evaluate(*w.Exec);
  auto call = w.CallThrough(w.Global(type, 0), type, {w.Flt(1.25)});
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);
  EXPECT_EQ(call->EvaluateFloat(*w.Exec), 2.5);
  EXPECT_EQ(call->Evaluate(*w.Exec).AsFloat(), 2.5);
  before.ExpectSame(*w.Exec);
  // The value of a plain routine is one shared object.
  EXPECT_EQ(value->Evaluate(*w.Exec).AsObject(), w.Cell(0).AsObject());

  w.Cell(0).Clear();
  EXPECT_EQ(TCallWorld::MessageOf([&] { call->EvaluateFloat(*w.Exec); }), u"Function pointer is nil");
  before.ExpectSame(*w.Exec);
}

// function Fact(n): if n <= 1 then 1 else n * F(n - 1), with F a global
// routine value holding Fact: the calls through one value nest.
TEST(CallValues, RecursionThroughTheSameValue) {
  TValueWorld w;
  TFuncSymbol* type = w.RoutineType(w.Integer.get(), {w.Integer.get()});
  auto fact = w.Script(u"Fact", w.Integer.get(), {w.P(u"n", w.Integer.get())});
  auto n = [&] { return w.Node(fact.Param(0)); };
  auto recurse = w.CallThrough(w.Global(type, 1), type, {MakeRef<TSubIntExpr>(*w.Prog, n(), w.Int(1))}, fact.Body);
  w.Add(fact, w.Assign(w.Node(fact.Result()), w.Int(1)));
  w.Add(fact, MakeRef<TIfThenExpr>(NullPos, MakeRef<TRelGreaterIntExpr>(*w.Prog, n(), w.Int(1)),
                                   w.Assign(w.Node(fact.Result()), MakeRef<TMultIntExpr>(*w.Prog, n(), recurse))));
  w.Cell(1) = w.ValueOf(MakeRef<TFuncExpr>(*w.Prog, NullPos, fact.Sym))->Evaluate(*w.Exec);
  auto call = w.CallThrough(w.Global(type, 1), type, {w.Int(10)});
  EXPECT_EQ(call->EvaluateInteger(*w.Exec), 3628800);
  EXPECT_EQ(w.Exec->ActiveCallCount(), 0);
}

// A method value keeps the object it was taken from; its Self comes first
// in the method's frame, so the arguments sit at other offsets than in the
// routine type, which the call takes from the method.
TEST(CallValues, MethodValueIsBoundToItsObject) {
  TValueWorld w;
  auto* cls = w.Own(MakeRef<TClassSymbol>(u"TScale", nullptr));
  cls->AddField(MakeRef<TFieldSymbol>(u"k", w.Float.get(), cvPublic).get());
  auto scale = MakeRef<TSourceMethodSymbol>(u"Scale", rkFunction, cls, cvPublic, false, int16_t(1));
  scale->AddParam(MakeRef<TParamSymbol>(u"x", w.Float.get()).get());
  scale->SetResultType(w.Float.get());
  scale->SetExecutable(MakeRef<TLambdaExecutable>([](TzymExecution& e, TFuncSymbol* f) {
                         auto* m = static_cast<TMethodSymbol*>(f);
                         Variant* base = e.Stack.FrameBaseRef;
                         auto* self = static_cast<TScriptObj*>(base[m->SelfSymbol()->FrameOffset()].AsObject());
                         base[f->Result()->FrameOffset()].SetDouble(self->Data[0].AsFloat() *
                                                                    base[f->Param(0)->FrameOffset()].AsFloat());
                       }).get());
  cls->AddMethod(scale.get());
  ASSERT_NE(scale->Param(0)->FrameOffset(), -1);

  auto a = TScriptObjInstance::Create(cls, nullptr);
  a->Data[0].SetDouble(3);
  auto b = TScriptObjInstance::Create(cls, nullptr);
  b->Data[0].SetDouble(5);
  w.Cell(2).SetObject(a.get());
  auto value = w.ValueOf(MakeRef<TMethodStaticExpr>(*w.Prog, NullPos, scale.get(), w.Global(cls, 2)));
  w.Cell(3) = value->Evaluate(*w.Exec);
  w.Cell(2).SetObject(b.get());  // the value stays bound to a
  TFuncSymbol* type = w.RoutineType(w.Float.get(), {w.Float.get()});
  auto call = w.CallThrough(w.Global(type, 3), type, {w.Flt(2)});
  EXPECT_EQ(call->EvaluateFloat(*w.Exec), 6.0);

  // Equal when taken from the same object, different otherwise.
  Variant again = value->Evaluate(*w.Exec);  // now bound to b
  w.Cell(2).SetObject(a.get());
  Variant fromA = value->Evaluate(*w.Exec);
  EXPECT_TRUE(FuncPointerInCell(fromA)->SameRoutineAs(FuncPointerInCell(w.Cell(3))));
  EXPECT_FALSE(FuncPointerInCell(again)->SameRoutineAs(FuncPointerInCell(w.Cell(3))));
  // The value of a routine-value expression is that value itself.
  auto ofValue = w.ValueOf(MakeRef<TFuncPtrExpr>(*w.Prog, NullPos, w.Global(type, 3), type));
  EXPECT_EQ(ofValue->Evaluate(*w.Exec).AsObject(), w.Cell(3).AsObject());
  w.Cell(2).Clear();
  w.Cell(3).Clear();
}

// A magic routine value is evaluated over the arguments of the call through
// it.
TEST(CallValues, MagicRoutineValue) {
  TValueWorld w;
  TMagicFuncSymbol* sum = w.Magic(u"Sum", mrInteger, w.Integer.get(), [](const TCallArgs& a) {
    return Variant::Int(a.ArgAsInteger(0) + a.ArgAsInteger(1));
  });
  TFuncSymbol* type = w.RoutineType(w.Integer.get(), {w.Integer.get(), w.Integer.get()});
  w.Cell(4) = w.ValueOf(CreateMagicFuncExpr(*w.Prog, NullPos, sum))->Evaluate(*w.Exec);
  auto call = w.CallThrough(w.Global(type, 4), type, {w.Int(40), w.Int(2)});
  EXPECT_EQ(call->EvaluateInteger(*w.Exec), 42);
  EXPECT_EQ(call->EvaluateFloat(*w.Exec), 42.0);
  w.Cell(4).Clear();
}

// Each result kind has its node class; typed reads of every kind, without
// a frame (the stack top is the caller's while the routine runs).
TEST(CallMagic, ResultKindsAndNoFrame) {
  TValueWorld w;
  int32_t topInside = -1;
  struct Case {
    TMagicResultKind kind;
    TTypeSymbol* type;
    Variant value;
    const ClassInfo& node;
  };
  const Case cases[] = {
      {mrInteger, w.Integer.get(), Variant::Int(12), TMagicIntFuncExpr::StaticClass()},
      {mrFloat, w.Float.get(), Variant::Float(0.5), TMagicFloatFuncExpr::StaticClass()},
      {mrString, w.String.get(), Variant::Str(UnicodeString(u"str")), TMagicStringFuncExpr::StaticClass()},
      {mrBoolean, w.Boolean.get(), Variant::Bool(true), TMagicBoolFuncExpr::StaticClass()},
      {mrVariant, w.VariantType.get(), Variant::Float(7.5), TMagicVariantFuncExpr::StaticClass()},
  };
  for (const Case& c : cases) {
    TMagicFuncSymbol* sym = w.Magic(u"M", c.kind, c.type, [&](const TCallArgs& a) {
      topInside = a.Exec().Stack.TopIndex;
      return c.value;
    });
    Ref<TMagicFuncExpr> call = CreateMagicFuncExpr(*w.Prog, NullPos, sym);
    EXPECT_EQ(&call->Class(), &c.node);
    const int32_t top = w.Exec->Stack.TopIndex;
    Variant v = call->Evaluate(*w.Exec);
    EXPECT_TRUE(SameCell(v, c.value)) << int(c.kind);
    EXPECT_EQ(topInside, top);
    UnicodeString s;
    call->EvaluateString(*w.Exec, s);
    EXPECT_EQ(s, c.value.ToString());
    if (c.kind != mrString) {
      EXPECT_EQ(call->EvaluateFloat(*w.Exec), c.value.ToDouble());
    }
  }
  int calls = 0;
  TMagicFuncSymbol* proc = w.Magic(u"P", mrProcedure, nullptr, [&](const TCallArgs&) {
    ++calls;
    return Variant();
  });
  auto call = CreateMagicFuncExpr(*w.Prog, NullPos, proc);
  EXPECT_EQ(&call->Class(), &TMagicProcedureExpr::StaticClass());
  call->Execute(*w.Exec);
  EXPECT_TRUE(call->Evaluate(*w.Exec).IsEmpty());
  EXPECT_EQ(calls, 2);
}

// Arguments are read in the caller's frame and written back through var
// arguments.
TEST(CallMagic, ArgumentsAndVarArguments) {
  TValueWorld w;
  TMagicFuncSymbol* upper = w.Magic(u"Upper", mrProcedure, nullptr, [](const TCallArgs& a) {
    UnicodeString s = a.ArgAsString(0) + u"!";
    a.SetArgAsString(0, s);
    return Variant();
  });
  auto g = w.Global(w.String.get(), 9);
  w.Init(*g);
  w.Cell(9).SetString(UnicodeString(u"hey"));
  auto call = CreateMagicFuncExpr(*w.Prog, NullPos, upper);
  call->AddArg(g);
  call->Execute(*w.Exec);
  call->Execute(*w.Exec);
  EXPECT_EQ(w.Cell(9).ToString(), u"hey!!");
}

// Failures inside the routine become script errors at the call, naming the
// class they replace; a stop passes unchanged.
TEST(CallMagic, ExceptionsAreWrappedAtTheCall) {
  TValueWorld w;
  const TScriptPos at(nullptr, 7, 3);
  TMagicFuncSymbol* bad = w.Magic(u"Bad", mrFloat, w.Float.get(), [](const TCallArgs&) -> Variant {
    throw EConvertError(UnicodeString(u"not a number"));
  });
  auto call = CreateMagicFuncExpr(*w.Prog, at, bad);
  try {
    call->EvaluateFloat(*w.Exec);
    ADD_FAILURE() << "no error";
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Message(), u"not a number");
    EXPECT_EQ(e.RawClassName, u"EConvertError");
    EXPECT_EQ(e.Pos.Line, 7);
    EXPECT_EQ(e.Pos.Column, 3);
  }
  TMagicFuncSymbol* stopped = w.Magic(u"Stopped", mrProcedure, nullptr, [](const TCallArgs&) -> Variant {
    throw EScriptStopped(UnicodeString(u"Script was stopped."));
  });
  EXPECT_THROW(CreateMagicFuncExpr(*w.Prog, at, stopped)->Execute(*w.Exec), EScriptStopped);
}

// As a data node the magic call answers the caller's temporaries without
// evaluating; overload resolution between magic and frame routines swaps
// the node and keeps its arguments.
TEST(CallMagic, DataPointerAndReplacingTheRoutine) {
  TValueWorld w;
  int calls = 0;
  TMagicFuncSymbol* m = w.Magic(u"M", mrInteger, w.Integer.get(), [&](const TCallArgs& a) {
    ++calls;
    return Variant::Int(a.ArgAsInteger(0));
  });
  auto call = CreateMagicFuncExpr(*w.Prog, NullPos, m);
  call->AddArg(w.Int(5));
  call->SetResultIndex(*w.Prog, false, 3);
  EXPECT_EQ(call->DataPointer(*w.Exec).p, w.Exec->Stack.FrameBaseRef + 3);
  EXPECT_EQ(calls, 0);

  auto id = w.Script(u"Id", w.Integer.get(), {w.P(u"a", w.Integer.get())});
  w.Add(id, w.Assign(w.Node(id.Result()), w.Node(id.Param(0))));
  Ref<TFuncExprBase> replaced = ReplaceCallRoutine(*w.Prog, call, id.Sym);
  EXPECT_TRUE(IsExactly<TFuncExpr>(*replaced));
  EXPECT_EQ(replaced->ArgCount(), 1);
  EXPECT_EQ(call->ArgCount(), 0);
  EXPECT_EQ(replaced->ResultIndex(), 3);
  replaced->Initialize(*w.Prog);
  EXPECT_EQ(replaced->EvaluateInteger(*w.Exec), 5);
  Ref<TFuncExprBase> back = ReplaceCallRoutine(*w.Prog, replaced, m);
  EXPECT_TRUE(IsExactly<TMagicIntFuncExpr>(*back));
  EXPECT_EQ(back->EvaluateInteger(*w.Exec), 5);
}

TEST(CallMagic, IteratorNodes) {
  TValueWorld w;
  auto g = w.Global(w.Integer.get(), 10);
  w.Init(*g);
  w.Cell(10).SetInt(INT64_MAX);
  auto inc = MakeRef<TIncVarFuncExpr>(*w.Prog, NullPos, nullptr, g, w.Int(1));
  EXPECT_EQ(inc->EvaluateInteger(*w.Exec), INT64_MIN);  // wraps
  auto dec = MakeRef<TDecVarFuncExpr>(*w.Prog, NullPos, nullptr, g, w.Int(3));
  EXPECT_EQ(dec->EvaluateInteger(*w.Exec), INT64_MAX - 2);
  EXPECT_EQ(w.Cell(10).AsInt(), INT64_MAX - 2);
  EXPECT_EQ(MakeRef<TSuccFuncExpr>(*w.Prog, NullPos, nullptr, w.Int(4), w.Int(2))->EvaluateInteger(*w.Exec), 6);
  EXPECT_EQ(MakeRef<TPredFuncExpr>(*w.Prog, NullPos, nullptr, w.Int(4), w.Int(2))->EvaluateInteger(*w.Exec), 2);
  EXPECT_EQ(w.Cell(10).AsInt(), INT64_MAX - 2);
  w.Cell(10).SetDouble(1);
  ExpectAssertion([&] { inc->Execute(*w.Exec); }, u"zymMagicExprs");
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// A procedure through a routine value, from inside a routine: the caller's
// frame is intact afterwards and its var argument was written.
TEST(CallValues, ProcedureValueCalledFromARoutine) {
  TValueWorld w;
  auto store = w.Script(u"Store", nullptr, {w.VarP(u"dst", w.Integer.get()), w.P(u"v", w.Integer.get())});
  w.Add(store, w.Assign(w.Node(store.Param(0)), w.Node(store.Param(1))));
  auto* type = w.Own(MakeRef<TFuncSymbol>(u"", rkProcedure, int16_t(-1)));
  type->AddParam(MakeRef<TVarParamSymbol>(u"a", w.Integer.get()).get());
  type->AddParam(MakeRef<TParamSymbol>(u"b", w.Integer.get()).get());
  type->SetIsRoutineType(true);
  w.Cell(11) = w.ValueOf(MakeRef<TFuncExpr>(*w.Prog, NullPos, store.Sym))->Evaluate(*w.Exec);

  // procedure Outer; var x: Integer; begin x := 1; P(x, 41); G := x + 1 end
  auto outer = w.Script(u"Outer", nullptr, {});
  TDataSymbol* x = w.Local(outer, w.Integer.get());
  w.Add(outer, w.Assign(TVarExpr::Create(x), w.Int(1)));
  w.Add(outer, w.CallThrough(w.Global(type, 11), type, {TVarExpr::Create(x), w.Int(41)}, outer.Body));
  w.Add(outer, w.Assign(w.Global(w.Integer.get(), 12), MakeRef<TAddIntExpr>(*w.Prog, TVarExpr::Create(x), w.Int(1))));
  w.Init(*w.Global(w.Integer.get(), 12));
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);
  w.Call(outer, {})->Execute(*w.Exec);
  before.ExpectSame(*w.Exec);
  EXPECT_EQ(w.Cell(12).AsInt(), 42);
  w.Cell(11).Clear();
}

}  // namespace
}  // namespace zym::testing
