// A host unit's variables, instances and classes as scripts use them: the
// variables' hidden cells and handlers, instances the host makes on the
// first read, and host classes with methods, constructors and properties
// that script classes extend.
#include <gtest/gtest.h>

#include <vector>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/front/host_unit.h"
#include "zym/front/program_info.h"

using namespace zym;

namespace {

// Each test fills one host unit from C++, then compiles and runs a short script against it on a
// new engine and compares a single string that joins compile messages, output and runtime
// messages. The unit's items are added before Run, because compiling resolves the script's names
// against them. Handlers reach fields, parameters and the result by name through the TProgramInfo
// they are given.
UnicodeString U(const char16_t* s) { return UnicodeString(s); }

struct THostScript {
  THostScript() {
    Unit->SetUnitName(U(u"Host"));
    Unit->SetScript(Engine.get());
  }
  // Detaches while both objects are still held: this body runs before the members go, and they go
  // in reverse order, Unit before Engine.
  ~THostScript() { Unit->SetScript(nullptr); }

  // The output and messages of compiling and running `source`.
  std::string Run(const char16_t* source) {
    Ref<IzymProgram> program = Engine->Compile(UnicodeString(source));
    std::string out = program->Msgs().Describe().ToUtf8();
    // A program with errors is not executed, so the result is then the compile messages alone.
    if (!program->Msgs().ErrorsFound()) {
      Ref<IzymProgramExecution> exec = program->NewExecution();
      exec->RunWhole();
      out += (exec->Output()->ToString() + exec->Msgs().Describe()).ToUtf8();
      exec->Close();
    }
    program->Close();
    return out;
  }

  Ref<TZymScript> Engine = MakeRef<TZymScript>();
  Ref<TzymUnit> Unit = MakeRef<TzymUnit>();
};

TEST(HostUnitScript, VariablesKeepTheirValueOrGoThroughTheirHandlers) {
  THostScript h;
  h.Unit->Variables().Add(U(u"Level")).SetDataType(U(u"Integer"));
  std::vector<int64_t> written;
  TzymGlobal& speed = h.Unit->Variables().Add(U(u"Speed"));
  speed.SetDataType(U(u"Integer"));
  // The handler gets the stored value and changes only what the script sees. After Speed := 3 both
  // reads give 30; had the first read scaled the cell itself, the second would give 300.
  speed.SetOnReadVar([](TProgramInfo&, Variant& value) { value = Variant::Int(value.ToInt64() * 10); });
  speed.SetOnWriteVar([&](TProgramInfo&, const Variant& value) { written.push_back(value.ToInt64()); });
  EXPECT_EQ(h.Run(u"PrintLn(Level); Level := 4; Level += 1; PrintLn(Level * 2);\n"
                  u"Speed := 3; PrintLn(Speed); Speed := Speed + 1;"),
            "0\r\n10\r\n30\r\n");
  // The second write is 31 because its right side reads Speed through the read handler: 3 * 10 +
  // 1.
  EXPECT_EQ(written, (std::vector<int64_t>{3, 31}));
}

TEST(HostUnitScript, AnInstanceIsMadeByTheHostOnTheFirstReadAndCannotBeAssigned) {
  THostScript h;
  TzymClass& cls = h.Unit->Classes().Add(U(u"TCounter"));
  cls.Fields().Add(U(u"Count")).SetDataType(U(u"Integer"));
  int made = 0;
  TzymInstance& it = h.Unit->Instances().Add(U(u"Counter"));
  it.SetDataType(U(u"TCounter"));
  it.SetOnInstantiate([&](TProgramInfo& info, Variant& value) {
    ++made;
    value = info.Vars(u"TCounter")->GetConstructor(u"Create")->Call()->Value();
  });
  // Count starts at 0, becomes 2 by the assignment and 3 by Inc.
  EXPECT_EQ(h.Run(u"Counter.Count := Counter.Count + 2; Inc(Counter.Count); PrintLn(Counter.Count);\n"
                  u"PrintLn(Counter.ClassName);"),
            "3\r\nTCounter\r\n");
  // The script uses Counter five times, yet the object is made once and kept for the run.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(h.Run(u"Counter := nil;"),
            "Syntax Error: Can't assign a value to the left-side argument! [line: 1, column: 1]\r\n");
}

TEST(HostUnitScript, HostClassesHaveMethodsPropertiesAndScriptSubclasses) {
  THostScript h;
  TzymClass& cls = h.Unit->Classes().Add(U(u"THostShape"));
  cls.Fields().Add(U(u"FSize")).SetDataType(U(u"Integer"));
  TzymMethod& area = cls.Methods().Add(U(u"Area"));
  area.SetKind(mkFunction);
  area.SetResultType(U(u"Integer"));
  // The script's override needs a virtual method in the host class.
  area.SetAttributes(TMethodAttributes{maVirtual});
  area.SetOnEval([](TProgramInfo& info) {
    const int64_t size = info.Vars(u"FSize")->ValueAsInteger();
    info.Vars(u"Result")->SetValueAsInteger(size * size);
  });
  TzymProperty& size = cls.Properties().Add(U(u"Size"));
  size.SetDataType(U(u"Integer"));
  size.SetReadAccess(U(u"FSize"));
  size.SetWriteAccess(U(u"FSize"));
  // The variable a is declared as THostShape, so 18 shows that the call is dispatched on the
  // object's class: TTwice doubles the inherited 3 * 3.
  EXPECT_EQ(h.Run(u"type TTwice = class(THostShape)\n"
                  u"  function Area: Integer; override;\n"
                  u"end;\n"
                  u"function TTwice.Area: Integer; begin Result := 2 * inherited Area; end;\n"
                  u"var a: THostShape := THostShape.Create; a.Size := 3; PrintLn(a.Area);\n"
                  u"a := TTwice.Create; a.Size := 3; PrintLn(a.Area);\n"
                  u"PrintLn(a is THostShape);"),
            "9\r\n18\r\nTrue\r\n");
}

}  // namespace

namespace {

TEST(HostUnitScript, AHostConstructorRunsItsHandlerOnTheNewObject) {
  THostScript h;
  TzymClass& cls = h.Unit->Classes().Add(U(u"TPoint"));
  cls.Fields().Add(U(u"X")).SetDataType(U(u"Integer"));
  TzymConstructor& make = cls.Constructors().Add(U(u"Make"));
  make.AddParameters({{u"v", u"Integer"}});
  // The handler only fills the field, 4 * 10 for the first point; it neither makes the object nor
  // returns it.
  make.SetOnEval([](TProgramInfo& info) { info.Vars(u"X")->SetValueAsInteger(info.Vars(u"v")->ValueAsInteger() * 10); });
  EXPECT_EQ(h.Run(u"var p := TPoint.Make(4); PrintLn(p.X); PrintLn(TPoint.Make(1).ClassName);"),
            "40\r\nTPoint\r\n");
}

}  // namespace
