// Variables and by-reference parameters: class choice, typed reads and
// in-place writes under the cell invariant, frames and globals, references
// into stack cells and heap blocks, enclosing routines' frames.
#include "data_fixture.h"

using namespace zym;
using namespace zym::testing;

namespace {

TEST(VarExprs, ClassFollowsTheType) {
  TDataFixture f;
  auto* color = f.Own(MakeRef<TEnumerationSymbol>(u"TColor", f.Integer.get(), enumClassic));
  auto* alias = f.Own(MakeRef<TAliasSymbol>(u"TReal", f.Float.get()));
  auto* cls = f.Own(MakeRef<TClassSymbol>(u"TThing", nullptr));
  struct {
    TTypeSymbol* type;
    const char16_t* cls;
  } cases[] = {
      {f.Integer.get(), u"TIntVarExpr"}, {color, u"TIntVarExpr"},         {f.Float.get(), u"TFloatVarExpr"},
      {alias, u"TFloatVarExpr"},         {f.String.get(), u"TStrVarExpr"}, {f.Boolean.get(), u"TBoolVarExpr"},
      {cls, u"TObjectVarExpr"},          {f.VariantType.get(), u"TVarExpr"},
      {f.Record({{u"a", f.Integer.get()}}), u"TVarExpr"},
  };
  for (auto& c : cases) EXPECT_EQ(UnicodeString(TVarExpr::Create(f.Var(c.type, 0))->ClassName()), c.cls);
  auto* self = f.Own(MakeRef<TSelfSymbol>(u"Self", cls));
  EXPECT_EQ(UnicodeString(TVarExpr::Create(self)->ClassName()), u"TSelfVarExpr");
}

// Every writer converts to the variable's kind; every typed read answers
// from the payload.
TEST(VarExprs, TypedWritesKeepTheCellKind) {
  TDataFixture f;
  auto i = TVarExpr::Create(f.Var(f.Integer.get(), 0));
  auto x = TVarExpr::Create(f.Var(f.Float.get(), 1));
  auto s = TVarExpr::Create(f.Var(f.String.get(), 2));
  auto b = TVarExpr::Create(f.Var(f.Boolean.get(), 3));
  for (auto* n : {i.get(), x.get(), s.get(), b.get()}) f.Init(*n);
  TzymExecution& e = *f.Exec;

  i->AssignVariant(e, Variant::Str(UnicodeString(u"12")));
  EXPECT_EQ(f.Cell(0).VType(), varInt64);
  EXPECT_EQ(i->EvaluateInteger(e), 12);
  EXPECT_EQ(i->EvaluateFloat(e), 12.0);
  i->AssignFloat(e, 2.5);  // rounds half to even, stays an integer
  EXPECT_EQ(f.Cell(0).VType(), varInt64);
  EXPECT_EQ(f.Cell(0).AsInt(), 2);

  x->AssignInteger(e, 3);
  EXPECT_EQ(f.Cell(1).VType(), varDouble);
  EXPECT_EQ(x->EvaluateFloat(e), 3.0);
  x->AssignVariant(e, Variant::Str(UnicodeString(u"0.25")));
  EXPECT_EQ(f.Cell(1).VType(), varDouble);
  EXPECT_EQ(f.Cell(1).AsFloat(), 0.25);

  s->AssignInteger(e, 7);
  EXPECT_EQ(f.Cell(2).VType(), varString);
  UnicodeString text;
  s->EvaluateString(e, text);
  EXPECT_EQ(text, u"7");

  b->AssignInteger(e, 5);
  EXPECT_EQ(f.Cell(3).VType(), varBoolean);
  EXPECT_TRUE(b->EvaluateBoolean(e));
  b->AssignFromExpr(e, *f.Bool(false));
  EXPECT_FALSE(b->EvaluateBoolean(e));

  // A failed conversion leaves the cell as it was.
  EXPECT_THROW(i->AssignVariant(e, Variant::Str(UnicodeString(u"abc"))), EVariantTypeCastError);
  EXPECT_EQ(f.Cell(0).AsInt(), 2);
}

TEST(VarExprs, TypedAssignmentUsesTheTypedEvaluation) {
  TDataFixture f;
  auto x = TVarExpr::Create(f.Var(f.Float.get(), 0));
  auto i = TVarExpr::Create(f.Var(f.Integer.get(), 1));
  f.Init(*x);
  f.Init(*i);
  int evaluations = 0;
  x->AssignFromExpr(*f.Exec, *f.Flt(1.5, &evaluations));
  i->AssignFromExpr(*f.Exec, *f.Int(-4, &evaluations));
  x->AssignFromExpr(*f.Exec, *i);  // the Float view of an Integer variable
  EXPECT_EQ(evaluations, 0);
  EXPECT_EQ(f.Cell(0).VType(), varDouble);
  EXPECT_EQ(f.Cell(0).AsFloat(), -4.0);
}

TEST(VarExprs, TypedReadsCheckTheCellInvariant) {
  TDataFixture f;
  auto x = TVarExpr::Create(f.Var(f.Float.get(), 0));
  auto i = TVarExpr::Create(f.Var(f.Integer.get(), 1));
  auto s = TVarExpr::Create(f.Var(f.String.get(), 2));
  auto b = TVarExpr::Create(f.Var(f.Boolean.get(), 3));
  f.Cell(0) = Variant::Int(1);
  f.Cell(1) = Variant::Float(1.0);
  f.Cell(2) = Variant::Int(1);
  f.Cell(3) = Variant::Int(1);
  UnicodeString out;
  ExpectAssertion([&] { x->EvaluateFloat(*f.Exec); }, u"zymStack");
  ExpectAssertion([&] { i->EvaluateFloat(*f.Exec); }, u"zymStack");
  ExpectAssertion([&] { i->EvaluateInteger(*f.Exec); }, u"zymStack");
  ExpectAssertion([&] { s->EvaluateString(*f.Exec, out); }, u"zymStack");
  ExpectAssertion([&] { b->EvaluateBoolean(*f.Exec); }, u"zymStack");
}

// Locals follow the frame base; globals stay absolute inside a routine.
TEST(VarExprs, LocalsAreFrameRelativeAndGlobalsAbsolute) {
  TDataFixture f;
  auto global = TVarExpr::Create(f.Var(f.Integer.get(), 5, 0));
  auto local = TVarExpr::Create(f.Var(f.Integer.get(), 1, 1));
  EXPECT_TRUE(static_cast<TVarExpr&>(*global).IsGlobal());
  EXPECT_FALSE(static_cast<TVarExpr&>(*local).IsGlobal());
  TStackMixIn& st = f.Exec->Stack;
  global->AssignInteger(*f.Exec, 50);
  int32_t old = st.EnterFrame(0);
  st.Reserve(2);
  local->AssignInteger(*f.Exec, 7);
  EXPECT_EQ(st.Cells[TDataFixture::kGlobals + 1].AsInt(), 7);
  EXPECT_EQ(global->EvaluateInteger(*f.Exec), 50);
  global->AssignInteger(*f.Exec, 51);
  st.LeaveFrame(0, old);
  EXPECT_EQ(f.Cell(5).AsInt(), 51);
}

TEST(VarExprs, SelfAndConstParametersRefuseWrites) {
  TDataFixture f;
  auto* cls = f.Own(MakeRef<TClassSymbol>(u"TThing", nullptr));
  auto self = TSelfVarExpr::Create(f.Var(cls, 0));
  f.Cell(1) = Variant::Int(3);
  f.Cell(2) = Variant::StackRef(&f.Cell(1));
  auto param = TConstParamExpr::Create(f.Var(f.Integer.get(), 2));
  EXPECT_FALSE(self->CanWrite());
  EXPECT_FALSE(param->CanWrite());
  EXPECT_EQ(param->EvaluateInteger(*f.Exec), 3);
  struct {
    TDataExpr* node;
    const char16_t* text;
  } cases[] = {{self.get(), u"Cannot assign to TSelfVarExpr"}, {param.get(), u"Cannot assign to TConstParamExpr"}};
  for (auto& c : cases) {
    EXPECT_EQ(f.ErrorOf([&] { c.node->AssignInteger(*f.Exec, 1); }), c.text);
    EXPECT_EQ(f.ErrorOf([&] { c.node->AssignFromExpr(*f.Exec, *f.Int(1)); }), c.text);
    EXPECT_EQ(f.ErrorOf([&] { c.node->AssignVariant(*f.Exec, Variant::Int(1)); }), c.text);
    EXPECT_EQ(f.ErrorOf([&] { c.node->CopyFromData(*f.Exec, &f.Cell(1)); }), c.text);
  }
  EXPECT_EQ(f.Cell(1).AsInt(), 3);
}

TEST(VarExprs, ObjectVariablesHoldCountedReferences) {
  TDataFixture f;
  auto* cls = f.Own(MakeRef<TClassSymbol>(u"TThing", nullptr));
  auto v = TVarExpr::Create(f.Var(cls, 0));
  auto obj = MakeRef<TScriptObj>();
  v->AssignObject(*f.Exec, obj.get());
  EXPECT_EQ(obj->RefCount(), 2);
  Ref<TScriptObj> read;
  v->EvaluateObject(*f.Exec, read);
  EXPECT_EQ(read.get(), obj.get());
  v->AssignObject(*f.Exec, nullptr);
  read.reset();
  EXPECT_EQ(obj->RefCount(), 1);
}

// The caller's storage seen through a var parameter: a stack cell or a cell
// of a heap block.
TEST(VarExprs, VarParametersWriteIntoTheCallersStorage) {
  TDataFixture f;
  auto* rec = f.Record({{u"x", f.Float.get()}, {u"n", f.Integer.get()}});
  TzymExecution& e = *f.Exec;
  TStackMixIn& st = e.Stack;
  // The caller's variables: a Float at 3, a record at 4..5.
  f.Cell(3) = Variant::Float(1.0);
  rec->FillDefault({&f.Cell(4), nullptr});
  TData heap(4);
  heap[2] = Variant::Float(8.0);

  // Three by-reference parameters at -3..-1 below the callee's base.
  Variant* params = st.Reserve(3);
  params[0] = Variant::StackRef(&f.Cell(3));
  params[1] = Variant::StackRef(&f.Cell(4));
  params[2] = Variant::BlockRef(heap.Block(), 2);
  int32_t old = st.EnterFrame(0);
  auto px = TVarParamExpr::Create(f.Var(f.Float.get(), -3, 1));
  auto pr = TVarParamExpr::Create(f.Var(rec, -2, 1));
  auto ph = TVarParamExpr::Create(f.Var(f.Float.get(), -1, 1));
  EXPECT_EQ(UnicodeString(px->ClassName()), u"TVarParamExpr");
  px->AssignFloat(e, px->EvaluateFloat(e) + 0.5);
  ph->AssignFromExpr(e, *px);
  auto n = TRecordExpr::Create(NullPos, pr, f.Field(rec, u"n"));
  n->AssignInteger(e, 9);
  EXPECT_EQ(pr->DataPointer(e).p, &f.Cell(4));
  st.LeaveFrame(0, old);
  st.Drop(3);

  EXPECT_EQ(f.Cell(3).AsFloat(), 1.5);
  EXPECT_EQ(f.Cell(5).AsInt(), 9);
  EXPECT_EQ(heap[2].AsFloat(), 1.5);
  EXPECT_EQ(f.Cell(3).VType(), varDouble);
}

// The block a reference points into stays alive when its owner moves on to
// a resized block; writes still land in the referenced (old) block.
TEST(VarExprs, BlockReferenceOutlivesTheOwnersResize) {
  TDataFixture f;
  TData owner(2);
  owner[1] = Variant::Str(UnicodeString(u"a"));
  CellBlock* old = owner.Block();
  f.Cell(0) = Variant::BlockRef(old, 1);
  auto p = TVarParamExpr::Create(f.Var(f.String.get(), 0));
  owner.SetLength(1000);  // shared with the reference: copied, not moved
  ASSERT_NE(owner.Block(), old);
  owner.Clear();
  p->AssignString(*f.Exec, UnicodeString(u"b"));
  UnicodeString s;
  p->EvaluateString(*f.Exec, s);
  EXPECT_EQ(s, u"b");
  EXPECT_TRUE(old->IsUnique());  // only the reference holds it now
  f.Cell(0).Clear();
}

TEST(VarExprs, ParameterCellWithoutAReferenceIsAnInternalFault) {
  TDataFixture f;
  f.Cell(0) = Variant::Int(1);
  auto p = TVarParamExpr::Create(f.Var(f.Integer.get(), 0));
  ExpectAssertion([&] { p->EvaluateInteger(*f.Exec); }, u"zymStack");
  ExpectAssertion([&] { p->AssignInteger(*f.Exec, 2); }, u"zymStack");
  EXPECT_EQ(f.Cell(0).AsInt(), 1);
}

// A level-1 routine calls itself, then its nested level-2 routine: the
// nested routine sees the most recent activation of its parent, and after
// that activation returns, the one before.
TEST(VarExprs, ParentVariablesSeeTheMostRecentActivation) {
  TDataFixture f;
  TzymExecution& e = *f.Exec;
  TStackMixIn& st = e.Stack;
  auto* xs = f.Var(f.Integer.get(), 0, 1);  // the level-1 routine's local
  auto local = TVarExpr::Create(xs);
  auto parent = TVarParentExpr::Create(xs);
  EXPECT_EQ(UnicodeString(parent->ClassName()), u"TVarParentExpr");
  // ... and its var parameter, referring to global 7.
  auto* ps = f.Var(f.Integer.get(), -1, 1);
  auto parentParam = TVarParamParentExpr::Create(ps);
  f.Cell(7) = Variant::Int(0);

  auto enterLevel1 = [&](int32_t level, int64_t x) {
    st.Reserve(1)[0] = Variant::StackRef(&f.Cell(7));
    int32_t old = st.EnterFrame(level);
    st.Reserve(1);
    local->AssignInteger(e, x);
    return old;
  };
  auto leave = [&](int32_t level, int32_t old, int32_t params) {
    st.LeaveFrame(level, old);
    st.Drop(params);
  };
  auto nestedReads = [&] {
    int32_t old = st.EnterFrame(1);
    int64_t v = parent->EvaluateInteger(e);
    parent->AssignInteger(e, v * 10);
    parentParam->AssignInteger(e, parentParam->EvaluateInteger(e) + 1);
    st.LeaveFrame(1, old);
    return v;
  };

  int32_t outer = enterLevel1(0, 1);   // main calls the routine
  int32_t inner = enterLevel1(1, 2);   // which calls itself
  EXPECT_EQ(nestedReads(), 2);
  EXPECT_EQ(local->EvaluateInteger(e), 20);
  leave(1, inner, 1);
  EXPECT_EQ(nestedReads(), 1);
  EXPECT_EQ(local->EvaluateInteger(e), 10);
  leave(0, outer, 1);
  EXPECT_EQ(f.Cell(7).AsInt(), 2);
}

TEST(VarExprs, InactiveParentFrameIsRefused) {
  TDataFixture f;
  // No level-1 routine is active: its saved base is the initial 0, and the
  // parameter at -1 would be below the stack.
  auto param = TVarParamParentExpr::Create(f.Var(f.Integer.get(), -1, 1));
  auto var = TVarParentExpr::Create(f.Var(f.Integer.get(), -1, 2));
  EXPECT_EQ(f.ErrorOf([&] { param->EvaluateInteger(*f.Exec); }), kParentFrameInactive);
  EXPECT_EQ(f.ErrorOf([&] { var->AssignInteger(*f.Exec, 1); }), kParentFrameInactive);
  // Beyond the deepest level is an internal fault.
  auto deep = TVarParentExpr::Create(f.Var(f.Integer.get(), 0, 4));
  ExpectAssertion([&] { deep->EvaluateInteger(*f.Exec); }, u"zymStack");
}

TEST(VarExprs, ParentConstParameterIsReadOnly) {
  TDataFixture f;
  TStackMixIn& st = f.Exec->Stack;
  f.Cell(2) = Variant::Str(UnicodeString(u"caller"));
  st.Reserve(1)[0] = Variant::StackRef(&f.Cell(2));
  int32_t old = st.EnterFrame(0);
  int32_t nested = st.EnterFrame(1);
  auto p = TConstParamParentExpr::Create(f.Var(f.String.get(), -1, 1));
  UnicodeString s;
  p->EvaluateString(*f.Exec, s);
  EXPECT_EQ(s, u"caller");
  EXPECT_EQ(f.ErrorOf([&] { p->AssignString(*f.Exec, UnicodeString(u"x")); }),
            u"Cannot assign to TConstParamParentExpr");
  st.LeaveFrame(1, nested);
  st.LeaveFrame(0, old);
  st.Drop(1);
}

}  // namespace
