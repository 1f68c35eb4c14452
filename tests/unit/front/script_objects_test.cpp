// Script objects as compiled programs make them: none outlives the run,
// every one whose last reference goes is freed at once, and the exception
// objects of handled exceptions go with their handlers. The execution's
// live-object counter tells.
#include <gtest/gtest.h>

#include "zym/exec/execution.h"
#include "zym/front/internal_unit.h"
#include "zym/symbols/class_symbols.h"
#include "zym/front/system_unit.h"
#include "support/compile_world.h"

namespace zym::testing {
namespace {

struct TObjectWorld : TCompileWorld {
  TObjectWorld() {
    EnsureInternalRegistrations();
    Setup.SystemTable = System2.get();
    Setup.SystemOperators = SystemOperatorsOf(System2.get());
    Setup.Units.push_back(Ref<IzymUnit>(&InternalUnit()));
  }
  Ref<TSystemSymbols> System2 = BuildSystemTable();
};

constexpr const char16_t* kNode =
    u"type TNode = class\n"
    u"  Next: TNode;\n"
    u"  Tag: Integer;\n"
    u"  class var Destroyed: Integer;\n"
    u"  destructor Destroy; override;\n"
    u"end;\n"
    u"destructor TNode.Destroy; begin Inc(Destroyed); inherited; end;\n";

TEST(ScriptObjects, TheLiveCounterFollowsReferencesAndTheEndOfTheRun) {
  const struct {
    const char16_t* body;
    int32_t liveAfterBody;  // objects still listed when the body has run
    int64_t destroyed;      // destructor calls during the body
  } cases[] = {
      // Dropped at once, one after the other.
      {u"var i: Integer; for i := 1 to 50 do TNode.Create;", 0, 50},
      // Replaced in a variable: each earlier one goes.
      {u"var n: TNode; var i: Integer; for i := 1 to 10 do n := TNode.Create;", 1, 9},
      // A chain is freed from its head.
      {u"function Chain(k: Integer): TNode;\n"
       u"var i: Integer;\n"
       u"begin for i := 1 to k do begin var n := TNode.Create; n.Next := Result; Result := n; end; end;\n"
       u"var head := Chain(5); head := nil;",
       0, 5},
      // A cycle keeps itself alive until the run ends.
      {u"var a := TNode.Create; a.Next := TNode.Create; a.Next.Next := a; a := nil;", 2, 0},
      // Free runs the destructor once; the last reference then frees the
      // object without a second call.
      {u"var a := TNode.Create; a.Free; a := nil;", 0, 1},
      // Handled exceptions do not stay behind.
      {u"var i: Integer; for i := 1 to 20 do try raise Exception.Create('x'); except on E: Exception do ; end;", 0,
       0},
      // Nor do run-time errors caught by the script.
      {u"var a: array of Integer; var i: Integer;\n"
       u"for i := 1 to 20 do try a[i] := 1; except end;",
       0, 0},
  };
  TObjectWorld w;
  for (const auto& c : cases) {
    const UnicodeString source = UnicodeString(kNode) + c.body;
    SCOPED_TRACE(source.ToUtf8());
    Ref<TzymMainProgram> prog = w.Compile(source.view());
    ASSERT_EQ(TCompileWorld::Messages(*prog), "");
    Ref<IzymProgramExecution> e = prog->NewExecution();
    auto* exec = static_cast<TzymProgramExecution*>(e.get());
    exec->BeginProgram();
    exec->RunBody();
    EXPECT_EQ(exec->Msgs().Describe().ToUtf8(), "");
    ASSERT_TRUE(exec->Objects());
    EXPECT_EQ(exec->Objects()->Count(), c.liveAfterBody);
    TSymbol* cls = prog->BaseTable->LookupHere(u"TNode");
    ASSERT_TRUE(cls && cls->IsOfClass(TClassSymbol::StaticClass()));
    TSymbol* destroyed = static_cast<TClassSymbol*>(cls)->Members()->LookupHere(u"Destroyed");
    ASSERT_TRUE(destroyed && destroyed->IsOfClass(TDataSymbol::StaticClass()));
    const Variant& calls = exec->Stack.Cells[static_cast<TDataSymbol*>(destroyed)->FrameOffset()];
    EXPECT_EQ(calls.AsInt(), c.destroyed);
    // Objects alive at the end are released without destructor calls.
    exec->FinishProgram();
    EXPECT_EQ(exec->Objects()->Count(), 0);
    EXPECT_EQ(exec->Msgs().Describe().ToUtf8(), "");
  }
}

}  // namespace
}  // namespace zym::testing
