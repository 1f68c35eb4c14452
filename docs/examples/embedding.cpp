// A host of the engine: declares the unit "Shop" with one function, then
// compiles and runs three scripts that call it, printing what each script
// printed and the messages of its compilation and of its run.
#include <zym/zym.h>

#include <cstdio>
#include <string>

namespace {

// The engine's texts end their lines with "\r\n".
std::string Utf8(const zym::UnicodeString& text) {
  std::string s = text.ToUtf8();
  std::erase(s, '\r');
  return s;
}

void PrintMessages(const char* kind, const zym::TzymMessageList& msgs) {
  for (int32_t i = 0; i < msgs.Count(); ++i) {
    const zym::TzymMessage* msg = msgs.GetMsg(i);
    std::printf("%s message: %s\n", kind, Utf8(msg->Describe()).c_str());
    // Messages tied to the source carry their position.
    if (msg->Class().InheritsFrom(zym::TScriptMessage::StaticClass())) {
      const zym::TScriptPos& pos = static_cast<const zym::TScriptMessage*>(msg)->Pos();
      std::printf("  text \"%s\" at line %d, column %d\n", Utf8(msg->Text()).c_str(), int(pos.Line),
                  int(pos.Column));
    }
  }
}

void CompileAndRun(zym::TZymScript& engine, const char16_t* source) {
  // Compile always answers a program; the faults of the source are its messages.
  zym::Ref<zym::IzymProgram> program = engine.Compile(source);
  PrintMessages("compile", program->Msgs());
  if (program->Msgs().ErrorsFound()) return;  // hints and warnings alone do not keep it from running

  zym::Ref<zym::IzymProgramExecution> run = program->RunWhole();
  // What Print and PrintLn wrote, collected by the default result type.
  std::printf("output:\n%s", Utf8(run->Output()->ToString()).c_str());
  PrintMessages("run", run->Msgs());
}

}  // namespace

int main() {
  auto engine = zym::MakeRef<zym::TZymScript>();

  // unit Shop;  function Total(price: Float; count: Integer): Float;
  auto shop = zym::MakeRef<zym::TzymUnit>();
  shop->SetUnitName(u"Shop");
  shop->AddFunction(u"Total", {{u"price", u"Float"}, {u"count", u"Integer"}}, u"Float",
                    [](zym::TProgramInfo& info) {
                      const int64_t count = info.ValueAsInteger(u"count");
                      // An exception ends the run with a run-time error at the call.
                      if (count < 0) throw zym::Exception(u"A count cannot be negative");
                      info.SetResultFloat(info.ValueAsFloat(u"price") * double(count));
                    });
  shop->SetScript(engine.get());  // the engine's compilations now see the unit

  std::printf("-- a clean run\n");
  CompileAndRun(*engine,
                u"uses Shop;\n"
                u"PrintLn('3 pens: ' + FloatToStr(Total(1.5, 3)));\n");
  std::printf("-- a compile error\n");
  CompileAndRun(*engine,
                u"uses Shop;\n"
                u"PrintLn(Total(1.5));\n");
  std::printf("-- a run-time error\n");
  CompileAndRun(*engine,
                u"uses Shop;\n"
                u"PrintLn('before');\n"
                u"PrintLn(Total(1.5, -1));\n"
                u"PrintLn('after');\n");
}
