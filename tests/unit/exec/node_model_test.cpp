// The node bases: default typed evaluation through variants, statement
// nodes, blocks, data nodes and the run-time error helpers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/test_world.h"

using namespace zym;
using namespace zym::testing;

namespace {

// A node whose value is a fixed variant, evaluated only through Evaluate.
class TFixedExpr final : public TTypedExpr {
 public:
  // No expression type is set, so the tests that use this node depend only on the conversions of
  // the variant it holds.
  explicit TFixedExpr(Variant v) : v_(std::move(v)) {}
  Variant Evaluate(TzymExecution&) const override { return v_; }

 private:
  Variant v_;
};

// A statement that counts its runs and can request a flow jump.
class TCountingStmt final : public TNoResultPosExpr {
 public:
  TCountingStmt(int* runs, TFlowStatus jump = fsNone) : TNoResultPosExpr(NullPos), runs_(runs), jump_(jump) {}
  void Execute(TzymExecution& exec) const override {
    ++*runs_;
    // The status is written even when no jump was asked for, so a run replaces a pending jump with
    // fsNone. The run is counted first, which lets a test see that a jumping statement did
    // execute.
    exec.FlowStatus = jump_;
  }

 private:
  int* runs_;
  TFlowStatus jump_;
};

// A statement that appends its id to a shared log when it runs.
class TRecordingStmt final : public TNoResultPosExpr {
 public:
  // The log is borrowed and must outlive the statement.
  TRecordingStmt(std::vector<int>* log, int id) : TNoResultPosExpr(NullPos), log_(log), id_(id) {}
  void Execute(TzymExecution&) const override { log_->push_back(id_); }

 private:
  std::vector<int>* log_;
  int id_;
};

// A data node over one stack cell.
class TCellExpr final : public TDataExpr {
 public:
  TCellExpr(TTypeSymbol* type, int32_t index, bool writable = true) : index_(index), writable_(writable) {
    SetExprType(type);
  }
  // The address is looked up from the index at each call and not kept in the node. The second
  // member is null because a stack cell has no heap block to keep alive.
  TDataPtr DataPointer(TzymExecution& exec) const override { return {&exec.Stack.Cell(index_), nullptr}; }
  bool CanWrite() const override { return writable_; }

 private:
  int32_t index_;
  bool writable_;
};

TEST(NodeModel, DefaultTypedEvaluationConvertsTheVariant) {
  TTestWorld w;
  TzymExecution& e = *w.Exec;
  // The node overrides Evaluate alone, so each typed call here runs the base version, which takes
  // the variant and converts it: the text 12 gives 12 and 12.0, and a true Boolean gives the text
  // True.
  auto s = MakeRef<TFixedExpr>(Variant::Str(UnicodeString(u"12")));
  EXPECT_EQ(s->EvaluateInteger(e), 12);
  EXPECT_EQ(s->EvaluateFloat(e), 12.0);
  auto b = MakeRef<TFixedExpr>(Variant::Bool(true));
  UnicodeString text;
  b->EvaluateString(e, text);
  EXPECT_EQ(text, u"True");
  EXPECT_TRUE(b->EvaluateBoolean(e));
}

TEST(NodeModel, FailedConversionNamesSourceTargetAndErrorClass) {
  TTestWorld w;
  auto s = MakeRef<TFixedExpr>(Variant::Str(UnicodeString(u"abc")));
  struct {
    std::function<void()> run;
    const char16_t* text;
  } cases[] = {
      {[&] { s->EvaluateInteger(*w.Exec); },
       u"Couldn't cast variant from \"String\" to \"Integer\" (EVariantTypeCastError)"},
      {[&] { s->EvaluateFloat(*w.Exec); },
       u"Couldn't cast variant from \"String\" to \"Float\" (EVariantTypeCastError)"},
      {[&] { s->EvaluateBoolean(*w.Exec); },
       u"Couldn't cast variant from \"String\" to \"Boolean\" (EVariantTypeCastError)"},
  };
  for (auto& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << "no exception";
    } catch (const EzymVariantTypeCastError& e) {
      EXPECT_EQ(e.Message(), UnicodeString(c.text));
    }
  }
  auto n = MakeRef<TFixedExpr>(Variant::Null());
  UnicodeString out;
  // A Null is refused for a String as well, so not every variant can be turned into text.
  EXPECT_THROW(n->EvaluateString(*w.Exec, out), EzymVariantTypeCastError);
}

TEST(NodeModel, AssigningToAValueNodeNamesItsClass) {
  TTestWorld w;
  auto s = MakeRef<TFixedExpr>(Variant::Int(1));
  try {
    // The value node has no cell to write to, so the base assignment raises.
    s->AssignInteger(*w.Exec, 5);
    FAIL();
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign to TTypedExpr");  // the test node has no descriptor of its own
  }
}

TEST(NodeModel, BlocksRunInOrderAndReleaseTheirStatements) {
  TTestWorld w;
  int runs = 0;
  auto stmt = MakeRef<TCountingStmt>(&runs);
  {
    auto block = MakeRef<TBlockRawExpr>(NullPos);
    for (int i = 0; i < 1000; ++i) block->AddStatement(stmt);
    EXPECT_EQ(block->SubExprTotal(), 1000);
    // Each of the 1000 entries holds its own reference to the same statement, and stmt holds one
    // more.
    EXPECT_EQ(stmt->RefCount(), 1001);
    block->Execute(*w.Exec);
    EXPECT_EQ(runs, 1000);
    // Extraction hands the block's reference over to taken. At the end of the scope that one and
    // the 999 still in the block are released, which leaves the reference of stmt alone.
    Ref<TProgramExpr> taken = block->ExtractStatement(0);
    EXPECT_EQ(block->Count(), 999);
    EXPECT_EQ(taken.get(), stmt.get());
  }
  EXPECT_EQ(stmt->RefCount(), 1);

  // Distinct statements run in the order they were added, once each, and
  // extracting the first leaves the others in their order.
  std::vector<int> log;
  auto ordered = MakeRef<TBlockRawExpr>(NullPos);
  // The id 1 occurs twice, on two separate statements, so dropping or merging equal entries would
  // show in the log.
  const std::vector<int> ids = {3, 1, 4, 1, 5, 9, 2, 6};
  for (int id : ids) ordered->AddStatement(MakeRef<TRecordingStmt>(&log, id));
  ordered->Execute(*w.Exec);
  EXPECT_EQ(log, ids);
  (void)ordered->ExtractStatement(0);
  log.clear();
  ordered->Execute(*w.Exec);
  EXPECT_EQ(log, std::vector<int>(ids.begin() + 1, ids.end()));
}

TEST(NodeModel, StatementAsValueRequiresNoPendingJump) {
  TTestWorld w;
  int runs = 0;
  auto ok = MakeRef<TCountingStmt>(&runs);
  EXPECT_TRUE(ok->Evaluate(*w.Exec).IsEmpty());
  auto jump = MakeRef<TCountingStmt>(&runs, fsBreak);
  // The statement runs before the check, so runs reaches 2 although the second evaluation throws.
  EXPECT_THROW(jump->Evaluate(*w.Exec), EAssertionFailed);
  EXPECT_EQ(runs, 2);
}

TEST(NodeModel, DataNodesReadAndWriteTheirCells) {
  TTestWorld w;
  // The nodes below address cells 0 and 1, which must be reserved first.
  w.Exec->Stack.Reserve(2);
  auto cell = MakeRef<TCellExpr>(w.Integer.get(), 0);
  cell->AssignInteger(*w.Exec, 41);
  EXPECT_EQ(cell->EvaluateInteger(*w.Exec), 41);
  auto src = MakeRef<TFixedExpr>(Variant::Int(7));
  cell->AssignFromExpr(*w.Exec, *src);
  EXPECT_EQ(w.Exec->Stack.Cell(0).AsInt(), 7);
  auto readOnly = MakeRef<TCellExpr>(w.Integer.get(), 1, false);
  EXPECT_THROW(readOnly->AssignInteger(*w.Exec, 1), EScriptError);
  // The refusal comes before the write, so cell 1 is still empty.
  EXPECT_TRUE(w.Exec->Stack.Cell(1).IsEmpty());
  auto other = MakeRef<TCellExpr>(w.Integer.get(), 1);
  // Cell 0 holds 7 by now, put there by AssignFromExpr over the earlier 41.
  other->CopyFromDataExpr(*w.Exec, *cell);
  EXPECT_EQ(w.Exec->Stack.Cell(1).AsInt(), 7);
  EXPECT_TRUE(cell->IsOfType(w.Integer.get()));
  EXPECT_FALSE(cell->IsOfType(w.Float.get()));
}

TEST(NodeModel, BoundErrorsCarryTextPositionAndCallStack) {
  TTestWorld w;
  auto file = MakeRef<TSourceFile>(UnicodeString(kMainModuleName), UnicodeString(u""));
  auto node = MakeRef<TNullExpr>(TScriptPos(file.get(), 3, 9));
  // The call has to be entered before the error is raised, since the exception carries the calls
  // open at that moment; here that is the one entry for this node.
  w.Exec->EnterCall(node.get());
  try {
    node->RaiseUpperExceeded(*w.Exec, 12);
    FAIL();
  } catch (const EScriptOutOfBounds& e) {
    EXPECT_EQ(e.Message(), u"Upper bound exceeded! Index 12");
    EXPECT_EQ(e.Pos.Line, 3);
    ASSERT_EQ(e.ScriptCallStack.size(), 1u);
    EXPECT_EQ(e.ScriptCallStack[0].Expr, node.get());
  }
  w.Exec->LeaveCall();
  EXPECT_THROW(node->RaiseLowerExceeded(*w.Exec, -1), EScriptOutOfBounds);
}

}  // namespace
