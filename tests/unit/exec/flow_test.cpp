// Statement lists, if, case and in, and the jumps.
#include <gtest/gtest.h>

#include "zym/exec/flow_exprs.h"
#include "zym/exec/op_exprs.h"
#include "flow_test_nodes.h"
#include "zym/lexer/messages.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

using namespace zym;
using namespace zym::testing;
using namespace zym::testing::flow;

namespace {

using TAction = std::function<void(int k, TzymExecution&)>;

// Fills `b` with `n` statements at lines 10, 11, ...; statement k logs its
// digit, then runs the action.
template <class Block>
void Fill(Block& b, TFlowWorld& w, int n, TAction act) {
  for (int k = 0; k < n; ++k) {
    b.AddStatement(TFlowWorld::Stmt(10 + k, [&w, k, act](TzymExecution& e) {
      w.log += char('0' + k);
      act(k, e);
    }));
  }
}

// Serves the block forms that are constructed from a position alone.
template <class Block>
Ref<TBlockExprBase> Make(TFlowWorld& w, int n, TAction act) {
  auto b = MakeRef<Block>(NullPos);
  Fill(*b, w, n, std::move(act));
  return b;
}

// TBlockExpr also takes a parent table, null here, so it needs its own maker. The signature
// matches Make so that both fit TBlockForm::make.
Ref<TBlockExprBase> MakeWithTable(TFlowWorld& w, int n, TAction act) {
  auto b = MakeRef<TBlockExpr>(NullPos, nullptr);
  Fill(*b, w, n, std::move(act));
  return b;
}

// One row of the shared block tests: a name for failure messages, the number of statements to fill
// in, and a plain function pointer that builds the block.
struct TBlockForm {
  const char* name;
  int count;
  Ref<TBlockExprBase> (*make)(TFlowWorld&, int, TAction);
};

const TBlockForm kBlockForms[] = {
    {"NoTable2", 2, Make<TBlockExprNoTable2>},
    {"NoTable3", 3, Make<TBlockExprNoTable3>},
    {"NoTable4", 4, Make<TBlockExprNoTable4>},
    {"NoTable", 6, Make<TBlockExprNoTable>},
    {"Table", 5, MakeWithTable},
};

// The log expected after the first n statements have run: Digits(3) is "012". One character per
// statement keeps this readable only up to n = 10.
std::string Digits(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += char('0' + k);
  return s;
}

TEST(FlowBlocks, EveryFormRunsInOrderAndStopsAtAJump) {
  for (const TBlockForm& f : kBlockForms) {
    {
      TFlowWorld w;
      f.make(w, f.count, [](int, TzymExecution&) {})->Execute(*w.Exec);
      EXPECT_EQ(w.log, Digits(f.count)) << f.name;
      EXPECT_EQ(w.Exec->FlowStatus, fsNone) << f.name;
    }
    // Tries a jump at every position. With at = 1 the log is "01": statement 1 logs its digit
    // before it sets the status, and nothing after it runs.
    for (int at = 0; at < f.count; ++at) {
      for (TFlowStatus jump : {fsBreak, fsContinue, fsExit}) {
        TFlowWorld w;
        f.make(w, f.count, [at, jump](int k, TzymExecution& e) {
           if (k == at) e.FlowStatus = jump;
         })->Execute(*w.Exec);
        EXPECT_EQ(w.log, Digits(at + 1)) << f.name << " jump at " << at;
        EXPECT_EQ(w.Exec->FlowStatus, jump) << f.name << ": the status is left for the enclosing loop";
      }
    }
  }
}

TEST(FlowBlocks, EveryFormStepsBeforeEachStatement) {
  // A stop requested by statement k surfaces before statement k + 1 runs.
  for (const TBlockForm& f : kBlockForms) {
    // The last statement is left out because no further statement follows it in the block whose
    // step could raise the stop.
    for (int at = 0; at + 1 < f.count; ++at) {
      TFlowWorld w;
      auto block = f.make(w, f.count, [at](int k, TzymExecution& e) {
        if (k == at) e.Stop();
      });
      try {
        block->Execute(*w.Exec);
        ADD_FAILURE() << f.name << ": no stop";
      } catch (const EScriptStopped& e) {
        EXPECT_EQ(e.Pos.Line, 10 + at + 1) << f.name;
      }
      EXPECT_EQ(w.log, Digits(at + 1)) << f.name;
    }
  }
}

TEST(FlowBlocks, TableBlockIsTheCurrentTableWhileItRunsAndRecordsTheFailingStatement) {
  TFlowWorld w;
  auto outer = MakeRef<TBlockExpr>(NullPos, nullptr);
  // Passing the outer table makes it the parent of the inner one, so the two blocks are nested by
  // scope as well as by execution.
  auto inner = MakeRef<TBlockExpr>(NullPos, outer->Table());
  EXPECT_EQ(inner->Table()->Parents(0), outer->Table());
  std::vector<TSymbolTable*> seen;
  // One statement is shared by both blocks and notes whichever table is current when it runs.
  auto look =
      TFlowWorld::Stmt(1, [&](TzymExecution&) { seen.push_back(w.Exec->FlowState.CurrentBlockTable); });
  auto fail = TFlowWorld::Stmt(2, [](TzymExecution&) { throw EConvertError(UnicodeString(u"bad")); });
  inner->AddStatement(look);
  inner->AddStatement(fail);
  // The outer block runs look and then inner, which runs look again and then fails. This order
  // gives seen its two entries, outer first.
  outer->AddStatement(look);
  outer->AddStatement(inner);

  EXPECT_THROW(outer->Execute(*w.Exec), EConvertError);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], outer->Table());
  EXPECT_EQ(seen[1], inner->Table());
  // The blocks are left by an exception here, so restoring the table must not depend on a normal
  // return. It ends as null because no table was current before the outer block.
  EXPECT_EQ(w.Exec->FlowState.CurrentBlockTable, nullptr) << "restored on the way out";
  // The exception leaves through both blocks. The failure point must stay the statement that
  // threw, not inner, which is the failing statement from the outer block's view.
  EXPECT_EQ(w.Exec->FailurePoint(), fail.get()) << "the innermost block names the failing statement";
}

TEST(FlowBlocks, SimplifyPicksTheShortestForm) {
  struct {
    // The count is what remains once null statements are dropped. Nothing left gives one null
    // expression, a single statement replaces the block, two to four have forms of their own, and
    // 7 stands for a longer list.
    int statements;
    const char16_t* cls;  // null: the statement itself
  } cases[] = {
      {0, u"TNullExpr"},          {1, nullptr},
      {2, u"TBlockExprNoTable2"}, {3, u"TBlockExprNoTable3"},
      {4, u"TBlockExprNoTable4"}, {7, u"TBlockExprNoTable"},
  };
  for (auto& c : cases) {
    TFlowWorld w;
    auto block = MakeRef<TBlockExpr>(Line(3), nullptr);
    // Null statements around every real one are dropped first.
    block->AddStatement(MakeRef<TNullExpr>(NullPos));
    // Kept to compare identity: with one statement, Simplify must return that very object and not
    // a wrapper around it.
    TProgramExpr* first = nullptr;
    for (int k = 0; k < c.statements; ++k) {
      block->AddStatement(w.Log(std::string(1, char('a' + k))));
      if (!first) first = block->Statement(block->Count() - 1);
      block->AddStatement(MakeRef<TNullExpr>(NullPos));
    }
    Ref<TProgramExpr> kept = block->Simplify(w.Prog(), *w.Exec);
    if (c.cls)
      EXPECT_EQ(UnicodeString(kept->ClassName()), UnicodeString(c.cls));
    else
      EXPECT_EQ(kept.get(), first);
    EXPECT_EQ(kept->Position().Line, c.statements == 1 ? 1 : 3) << "a new block keeps the block's position";
    // Letting go of the source block before running the result shows that the simplified form
    // holds its statements by itself.
    block.reset();
    kept->Execute(*w.Exec);
    EXPECT_EQ(w.log, std::string("abcdefg").substr(0, size_t(c.statements)));
  }
}

// With one real statement left, the block would normally be replaced by that statement. A symbol
// in its table prevents this, so Simplify returns the same block, merely reduced from two
// statements to one.
TEST(FlowBlocks, SimplifyKeepsABlockThatDeclaresSymbols) {
  TFlowWorld w;
  auto block = MakeRef<TBlockExpr>(NullPos, nullptr);
  auto local = MakeRef<TDataSymbol>(UnicodeString(u"x"), w.Integer());
  block->Table()->AddSymbol(local.get());
  block->AddStatement(MakeRef<TNullExpr>(NullPos));
  block->AddStatement(w.Log("a"));
  Ref<TProgramExpr> kept = block->Simplify(w.Prog(), *w.Exec);
  EXPECT_EQ(kept.get(), block.get());
  EXPECT_EQ(block->Count(), 1) << "null statements still go";
}

// ---------------------------------------------------------------- if

TEST(FlowIf, RunsTheBranchOfTheCondition) {
  for (bool cond : {true, false}) {
    TFlowWorld w;
    // The same world runs both nodes, so the log joins their output: a true condition gives "tT",
    // a false one only "E", since the if without else does nothing.
    MakeRef<TIfThenExpr>(NullPos, w.Bool(cond, false), w.Log("t"))->Execute(*w.Exec);
    MakeRef<TIfThenElseExpr>(NullPos, w.Bool(cond, false), w.Log("T"), w.Log("E"))->Execute(*w.Exec);
    EXPECT_EQ(w.log, cond ? "tT" : "E");
  }
}

TEST(FlowIf, StepsBeforeTheBranch) {
  TFlowWorld w;
  auto cond = MakeRef<TLambdaExpr>(w.Boolean(), [](TzymExecution& e) {
    e.Stop();
    return Variant::Bool(false);
  });
  auto node = MakeRef<TIfThenElseExpr>(NullPos, cond, w.Log("T", 4), w.Log("E", 5));
  try {
    node->Execute(*w.Exec);
    FAIL();
  } catch (const EScriptStopped& e) {
    EXPECT_EQ(e.Pos.Line, 5);
  }
  EXPECT_EQ(w.log, "");
}

TEST(FlowIf, ConstantConditionsFold) {
  TFlowWorld w;
  // Both branches are shared by all cases, so folding can be checked by object identity.
  auto then = w.Log("t"), otherwise = w.Log("e");
  struct {
    bool withElse, cond;
    TProgramExpr* expected;  // null: a TNullExpr
  } cases[] = {
      {false, true, then.get()},
      {false, false, nullptr},
      {true, true, then.get()},
      {true, false, otherwise.get()},
  };
  for (auto& c : cases) {
    Ref<TIfThenExpr> node =
        c.withElse ? Ref<TIfThenExpr>(MakeRef<TIfThenElseExpr>(Line(7), w.Bool(c.cond), then, otherwise))
                   : MakeRef<TIfThenExpr>(Line(7), w.Bool(c.cond), then);
    Ref<TProgramExpr> kept = node->Simplify(w.Prog(), *w.Exec);
    if (c.expected) {
      EXPECT_EQ(kept.get(), c.expected);
    } else {
      EXPECT_TRUE(IsExactly<TNullExpr>(*kept));
      EXPECT_EQ(kept->Position().Line, 7);
    }
  }
  // The value is true here too, but it is not marked constant, so the node must come back
  // unchanged.
  auto varying = MakeRef<TIfThenExpr>(NullPos, w.Bool(true, false), then);
  EXPECT_EQ(varying->Simplify(w.Prog(), *w.Exec).get(), varying.get());
}

// ---------------------------------------------------------------- case

Ref<TCaseCondition> Label(Ref<TTypedExpr> v, Ref<TProgramExpr> stmt, bool owns = true) {
  auto c = MakeRef<TCompareCaseCondition>(NullPos, std::move(v));
  // owns is false when an earlier label already owns the same statement, as with labels 5 and 7 in
  // the first case test.
  c->SetStatement(std::move(stmt), owns);
  return c;
}

// Builds a label for lo..hi. Both ends belong to the range, so 1..3 matches 1 and 3.
Ref<TCaseCondition> Range(Ref<TTypedExpr> lo, Ref<TTypedExpr> hi, Ref<TProgramExpr> stmt, bool owns = true) {
  auto c = MakeRef<TRangeCaseCondition>(NullPos, std::move(lo), std::move(hi));
  c->SetStatement(std::move(stmt), owns);
  return c;
}

// Labels are tried in the order they were added, so 2 runs A through the range and never gets to
// its own label B. The value 2.5 also lies in 1..3, since a range is not limited to whole numbers.
// Null matches no label and falls to the else.
TEST(FlowCase, FirstMatchingLabelWinsElseRunsOtherwise) {
  // case x of 1..3: A; 2: B; 5, 7: C; 'x': D; else E end
  struct {
    Variant value;
    const char* ran;
  } cases[] = {
      {Variant::Int(2), "A"},     {Variant::Int(1), "A"}, {Variant::Int(3), "A"},
      {Variant::Float(3.0), "A"},  // numbers compare by value
      {Variant::Float(2.5), "A"}, {Variant::Int(7), "C"}, {Variant::Str(UnicodeString(u"x")), "D"},
      {Variant::Int(4), "E"},     {Variant::Int(0), "E"}, {Variant::Null(), "E"},
  };
  for (auto& c : cases) {
    TFlowWorld w;
    // The operand is typed as a Variant so that integers, floats, strings and null can all go
    // through the same set of labels.
    auto node = MakeRef<TCaseExpr>(NullPos, MakeRef<TValueExpr>(w.types.VariantType.get(), c.value, false));
    node->AddCondition(Range(w.Int(1), w.Int(3), w.Log("A")));
    node->AddCondition(Label(w.Int(2), w.Log("B")));
    // Labels 5 and 7 run one statement. Only the first is added as its owner.
    auto shared = w.Log("C");
    node->AddCondition(Label(w.Int(5), shared));
    node->AddCondition(Label(w.Int(7), shared, false));
    node->AddCondition(Label(w.Str(u"x"), w.Log("D")));
    node->ElseExpr = w.Log("E");
    node->Execute(*w.Exec);
    EXPECT_EQ(w.log, c.ran) << VarToUnicodeString(c.value).ToUtf8();
  }
}

TEST(FlowCase, ValueIsEvaluatedOnceAndNoMatchWithoutElseDoesNothing) {
  TFlowWorld w;
  auto value = MakeRef<TValueExpr>(w.Integer(), Variant::Int(9), false);
  auto node = MakeRef<TCaseExpr>(NullPos, value);
  // The labels are 0 to 3, so the value 9 is compared with all four and matches none.
  for (int k = 0; k < 4; ++k) node->AddCondition(Label(w.Int(k), w.Log("x")));
  node->Execute(*w.Exec);
  EXPECT_EQ(w.log, "");
  EXPECT_EQ(value->evaluations, 1);
  // 1 + 4 + 1 = 6: the else slot counts even though it is empty here, and the label values are not
  // included.
  EXPECT_EQ(node->SubExprTotal(), 6) << "value, four statements, else";
}

TEST(FlowCase, RangeEvaluatesTheHighBoundOnlyAboveTheLow) {
  TFlowWorld w;
  auto lo = MakeRef<TValueExpr>(w.Integer(), Variant::Int(10));
  auto hi = MakeRef<TValueExpr>(w.Integer(), Variant::Int(20));
  auto range = MakeRef<TRangeCaseCondition>(NullPos, lo, hi);
  // 5 is below the low bound of 10, which settles the answer without touching the high bound.
  EXPECT_FALSE(range->Matches(*w.Exec, Variant::Int(5)));
  EXPECT_EQ(hi->evaluations, 0);
  EXPECT_TRUE(range->Matches(*w.Exec, Variant::Int(20)));
  EXPECT_FALSE(range->Matches(*w.Exec, Variant::Int(21)));
  // Three calls so far each needed the low bound; only 20 and 21 got past it to the high bound.
  EXPECT_EQ(lo->evaluations, 3);
  EXPECT_EQ(hi->evaluations, 2);
  EXPECT_TRUE(range->HasConstantValue());
  // A value that does not compare with the bounds is outside the range.
  EXPECT_FALSE(range->Matches(*w.Exec, Variant::Null()));
  // Still 2: null already fails against the low bound.
  EXPECT_EQ(hi->evaluations, 2);
}

TEST(FlowCase, TypeCheckReportsLabelsThatCannotCompare) {
  TFlowWorld w;
  auto enumType = MakeRef<TEnumerationSymbol>(UnicodeString(u"TColor"), w.Integer(), enumClassic);
  auto en = MakeRef<TValueExpr>(enumType.get(), Variant::Int(0));
  auto fl = MakeRef<TValueExpr>(w.Float(), Variant::Float(1.5));
  // Integer and Float labels are accepted either way round, and so is an enumeration label on an
  // Integer value. In an error the case value's type comes first, then the label's. For a range
  // whose own bounds disagree, such as 1 to "z", the message is about the bounds instead of the
  // case value.
  struct {
    Ref<TCaseCondition> cond;
    TTypeSymbol* value;
    const char16_t* error;  // null: accepted
  } cases[] = {
      {MakeRef<TCompareCaseCondition>(Line(2), w.Int(1)), w.Integer(), nullptr},
      {MakeRef<TCompareCaseCondition>(Line(2), w.Int(1)), w.Float(), nullptr},
      {MakeRef<TCompareCaseCondition>(Line(2), fl), w.Integer(), nullptr},
      {MakeRef<TCompareCaseCondition>(Line(2), en), w.Integer(), nullptr},
      {MakeRef<TCompareCaseCondition>(Line(2), w.Int(1)), w.types.VariantType.get(), nullptr},
      {MakeRef<TCompareCaseCondition>(Line(2), w.Str(u"a")), w.String(), nullptr},
      {MakeRef<TCompareCaseCondition>(Line(2), w.Str(u"a")), w.Integer(),
       u"Incompatible types: \"Integer\" and \"String\""},
      {MakeRef<TRangeCaseCondition>(Line(2), w.Int(1), w.Int(3)), w.Float(), nullptr},
      {MakeRef<TRangeCaseCondition>(Line(2), w.Int(1), w.Str(u"z")), w.Integer(),
       u"Range start and range stop are of incompatible types: \"Integer\" and \"String\""},
      {MakeRef<TRangeCaseCondition>(Line(2), w.Str(u"a"), w.Str(u"z")), w.Boolean(),
       u"Incompatible types: \"Boolean\" and \"String\""},
  };
  for (auto& c : cases) {
    TzymCompileMessageList msgs;
    bool ok = c.cond->TypeCheck(msgs, c.value);
    EXPECT_EQ(ok, c.error == nullptr);
    // A rejected label adds exactly one message, even for the string range against Boolean, where
    // both bounds have the wrong type.
    ASSERT_EQ(msgs.Count(), c.error ? 1 : 0);
    if (c.error) {
      EXPECT_EQ(msgs.GetMsg(0)->Text(), UnicodeString(c.error));
      EXPECT_EQ(static_cast<TScriptMessage*>(msgs.GetMsg(0))->Pos().Line, 2);
      EXPECT_TRUE(IsExactly<TSyntaxErrorMessage>(*msgs.GetMsg(0)));
      EXPECT_TRUE(msgs.ErrorsFound());
    }
  }
}

// ---------------------------------------------------------------- in

TEST(FlowIn, TrueWhenAnyLabelMatches) {
  TFlowWorld w;
  auto left = MakeRef<TValueExpr>(w.Integer(), Variant::Int(0), false);
  auto in = MakeRef<TInOpExpr>(w.Prog(), left);
  EXPECT_FALSE(in->EvaluateBoolean(*w.Exec)) << "no labels";
  // Labels of an in operator only test the value, so they carry no statement.
  in->AddCondition(Label(w.Int(1), nullptr));
  in->AddCondition(Range(w.Int(4), w.Int(6), nullptr));
  EXPECT_FALSE(in->EvaluateBoolean(*w.Exec));
  // Two calls, two evaluations: having two labels to test does not evaluate the left operand
  // again.
  EXPECT_EQ(left->evaluations, 2);
  // 4 and 6 are the ends of the range and 5 its inside; 1 matches the single label.
  for (int64_t v : {1, 4, 5, 6}) {
    auto hit = MakeRef<TInOpExpr>(w.Prog(), w.Int(v));
    hit->AddCondition(Label(w.Int(1), nullptr));
    hit->AddCondition(Range(w.Int(4), w.Int(6), nullptr));
    EXPECT_TRUE(hit->EvaluateBoolean(*w.Exec)) << v;
    EXPECT_TRUE(hit->Evaluate(*w.Exec).AsBool());
    EXPECT_TRUE(hit->HasConstantValue());
  }
  EXPECT_FALSE(in->HasConstantValue()) << "the left operand varies";
  EXPECT_EQ(in->ExprType(), w.Boolean());
}

// An enumeration with the given ordinal bounds.
Ref<TEnumerationSymbol> Enumeration(TFlowWorld& w, int64_t low, int64_t high) {
  auto e = MakeRef<TEnumerationSymbol>(UnicodeString(u"TE"), w.Integer(), enumClassic);
  // Adds only the two end elements. That is enough to set the bounds, so Enumeration(w, 0, 9) has
  // no elements for 1 to 8.
  for (int64_t v : {low, high}) {
    auto el = MakeRef<TElementSymbol>(UnicodeString(u"e") + UnicodeString::FromInt(v), e.get(), v, true);
    e->AddElement(el.get());
  }
  return e;
}

TEST(FlowIn, SmallEnumerationWithConstantLabelsBecomesAMask) {
  TFlowWorld w;
  auto e = Enumeration(w, 0, 9);
  w.Exec->Stack.Cell(0).SetInt(0);
  // The operand reads stack cell 0. The original node and the mask share it, so writing the cell
  // changes the input of both.
  auto var = MakeRef<TStackIntVar>(e.get(), 0);
  auto in = MakeRef<TInOpExpr>(w.Prog(), var);
  in->AddCondition(Label(w.Int(0), nullptr));
  in->AddCondition(Range(w.Int(3), w.Int(5), nullptr));
  in->AddCondition(Label(w.Int(9), nullptr));
  in->AddCondition(Label(w.Int(40), nullptr));  // outside the enumeration: never in the mask
  Ref<TProgramExpr> kept = in->Simplify(w.Prog(), *w.Exec);
  ASSERT_TRUE(IsExactly<TBitwiseInOpExpr>(*kept));
  auto* mask = static_cast<TBitwiseInOpExpr*>(kept.get());
  // Bit v is set when ordinal v matches: 0, then 3 to 5, then 9, which is 1 + 8 + 16 + 32 + 512 =
  // 569.
  EXPECT_EQ(mask->Mask, 0b1000111001u);
  EXPECT_EQ(mask->ExprType(), w.Boolean());
  // Runs below zero and past 64 because such values have no bit of their own. If 32 or 64 wrapped
  // round in the shift, it would hit bit 0, which is set, and wrongly give true.
  for (int64_t v = -3; v <= 70; ++v) {
    w.Exec->Stack.Cell(0).SetInt(v);
    // The bounds are part of the expectation because the unsimplified node also matches 40, which
    // the mask leaves out.
    bool expected = v >= 0 && v <= 9 && in->EvaluateBoolean(*w.Exec);
    EXPECT_EQ(mask->EvaluateBoolean(*w.Exec), expected) << v;
  }
}

TEST(FlowIn, MaskNeedsASmallEnumerationAndConstantLabels) {
  TFlowWorld w;
  struct {
    int64_t low, high;
    bool constantLabels;
  } cases[] = {{0, 32, true}, {-1, 5, true}, {0, 5, false}};
  // Each case breaks one condition: ordinal 32 would need a 33rd bit, -1 has no bit at all, and a
  // label that is not constant cannot be worked out in advance. Simplify then returns the node
  // itself.
  for (auto& c : cases) {
    auto e = Enumeration(w, c.low, c.high);
    auto in = MakeRef<TInOpExpr>(w.Prog(), MakeRef<TStackIntVar>(e.get(), 0));
    in->AddCondition(Label(MakeRef<TValueExpr>(w.Integer(), Variant::Int(1), c.constantLabels), nullptr));
    EXPECT_EQ(in->Simplify(w.Prog(), *w.Exec).get(), in.get()) << c.low << ".." << c.high;
  }
  // The label is small and constant, but a plain Integer is not an enumeration and gives no bounds
  // to build a mask from.
  auto plain = MakeRef<TInOpExpr>(w.Prog(), MakeRef<TStackIntVar>(w.Integer(), 0));
  plain->AddCondition(Label(w.Int(1), nullptr));
  EXPECT_EQ(plain->Simplify(w.Prog(), *w.Exec).get(), plain.get()) << "an Integer operand";
}

// ---------------------------------------------------------------- jumps

TEST(FlowJumps, SetTheStatusAndCountAsFlowJumps) {
  TFlowWorld w;
  int assigned = 0;
  // Runs inside TExitValueExpr. It must still see fsNone, which shows that the exit status is set
  // only after the assignment has finished.
  auto assign = TFlowWorld::Stmt(1, [&](TzymExecution& e) {
    EXPECT_EQ(e.FlowStatus, fsNone) << "the result is assigned before the jump";
    ++assigned;
  });
  // jump is the expected IsFlowJump result, and it is separate from the status: a raise counts as
  // a jump without having a flow status, while a reraise does not count as one.
  struct {
    Ref<TNoResultExpr> node;
    TFlowStatus status;
    bool jump;
  } cases[] = {
      {MakeRef<TBreakExpr>(NullPos), fsBreak, true},
      {MakeRef<TContinueExpr>(NullPos), fsContinue, true},
      {MakeRef<TExitExpr>(NullPos), fsExit, true},
      {MakeRef<TExitValueExpr>(NullPos, assign), fsExit, true},
      {MakeRef<TRaiseExpr>(NullPos, nullptr), fsNone, true},
      {MakeRef<TReraiseExpr>(NullPos), fsNone, false},
      {MakeRef<TNullExpr>(NullPos), fsNone, false},
      {MakeRef<TIfThenExpr>(NullPos, nullptr, nullptr), fsNone, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.node->IsFlowJump(), c.jump) << UnicodeString(c.node->ClassName()).ToUtf8();
    // These nodes are checked for IsFlowJump only. Some could not run here anyway: the raise has
    // no exception expression and the if has neither condition nor branch.
    if (c.status == fsNone) continue;
    // Clears the status left by the previous case; otherwise the check inside assign would see the
    // fsExit of the plain exit before it.
    w.Exec->FlowStatus = fsNone;
    c.node->Execute(*w.Exec);
    EXPECT_EQ(w.Exec->FlowStatus, c.status) << UnicodeString(c.node->ClassName()).ToUtf8();
  }
  // Only one case carries the assignment, and it must run exactly once.
  EXPECT_EQ(assigned, 1);
}

}  // namespace
