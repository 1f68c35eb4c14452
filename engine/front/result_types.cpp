#include "front/result_types.h"

#include "front/print_functions.h"
#include "symbols/symbol_table.h"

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

// Listens for the end of a result type component on behalf of a program,
// for as long as the program holds it.
class TResultTypeLink final : public TRefCountedObject {
 public:
  TResultTypeLink(TzymMainProgram& program, TzymResultTypeComponent* type) : listener_(program) {
    listener_.FreeNotification(type);
  }

 private:
  class TListener final : public TzymComponent {
   public:
    explicit TListener(TzymMainProgram& program) : program_(program) {}

   protected:
    void Notification(TzymComponent*, TzymOperation operation) noexcept override {
      if (operation == opRemove) program_.ResultType = nullptr;
    }

   private:
    TzymMainProgram& program_;
  };
  TListener listener_;
};

}  // namespace

Ref<TRefCountedObject> LinkResultType(TzymMainProgram& program, TzymResultTypeComponent* type) {
  if (!type) return nullptr;
  return MakeRef<TResultTypeLink>(program, type);
}

void TzymDefaultResultType::DeclareOutputRoutines(TSymbolTable& table) {
  DeclareOutputRoutine(table, u"Print", MakeRef<TPrintFunction>());
  DeclareOutputRoutine(table, u"PrintLn", MakeRef<TPrintLnFunction>());
}

Ref<TzymResult> TzymDefaultResultType::NewOutput() { return MakeRef<TzymDefaultResult>(this); }

}  // namespace zym
