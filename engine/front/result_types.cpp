#include "zym/front/result_types.h"

#include "zym/front/host_components.h"
#include "zym/front/print_functions.h"
#include "zym/symbols/symbol_table.h"

namespace zym {

namespace {

void DeclareOutputRoutine(TSymbolTable& table, const char16_t* name, Ref<IExecutable> executable) {
  TParamArray params(1);
  params[0].Name = UnicodeString(u"v");
  params[0].TypeName = UnicodeString(u"Variant");
  Ref<TFuncSymbol> routine = TFuncSymbol::Generate(table, {}, params, UnicodeString(name));
  routine->SetExecutable(executable.get());
  table.AddSymbol(routine.get());
}

// Listens for the end of the components a program refers to, on its
// behalf, for as long as the program holds it.
class TResultTypeLink final : public TRefCountedObject {
 public:
  TResultTypeLink(TzymMainProgram& program, TzymResultTypeComponent* type, TzymCustomFileSystem* fs)
      : listener_(program, type, fs) {
    listener_.FreeNotification(type);
    listener_.FreeNotification(fs);
  }

 private:
  class TListener final : public TzymComponent {
   public:
    TListener(TzymMainProgram& program, TzymResultTypeComponent* type, TzymCustomFileSystem* fs)
        : program_(program), type_(type), fs_(fs) {}

   protected:
    void Notification(TzymComponent* component, TzymOperation operation) noexcept override {
      if (operation != opRemove) return;
      if (component == type_) program_.ResultType = nullptr;
      if (component == fs_) program_.RuntimeFileSystem = nullptr;
    }

   private:
    TzymMainProgram& program_;
    const TzymComponent* type_;
    const TzymComponent* fs_;
  };
  TListener listener_;
};

}  // namespace

Ref<TRefCountedObject> LinkResultType(TzymMainProgram& program, TzymResultTypeComponent* type,
                                      TzymCustomFileSystem* runtimeFileSystem) {
  if (!type && !runtimeFileSystem) return nullptr;
  return MakeRef<TResultTypeLink>(program, type, runtimeFileSystem);
}

void TzymDefaultResultType::DeclareOutputRoutines(TSymbolTable& table) {
  DeclareOutputRoutine(table, u"Print", MakeRef<TPrintFunction>());
  DeclareOutputRoutine(table, u"PrintLn", MakeRef<TPrintLnFunction>());
}

Ref<TzymResult> TzymDefaultResultType::NewOutput() { return MakeRef<TzymDefaultResult>(this); }

}  // namespace zym
