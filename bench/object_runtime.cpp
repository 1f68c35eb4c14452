// Object-runtime costs, each the best of several runs in ns per operation:
//   field:   o.x := o.x + 1.0        (Float field through an object variable)
//   element: s := s + a[i and 1023]  (Float element of a dynamic array)
//   add:     a.Add(i) (both variables), cleared every 1000 elements
//   pop:     a.Add(i); s := s + a.Pop (both variables)
//   is:      o is TBase              (instance of a subclass)
//   create:  a listed instance of three fields made and released
// The arithmetic is done in the loop itself, so the figures measure the
// object nodes and the storage.
#include <chrono>
#include <cstdio>

#include "zym/exec/array_method_exprs.h"
#include "zym/exec/object_access_exprs.h"
#include "zym/exec/object_exprs.h"
#include "zym/exec/program.h"
#include "zym/lexer/messages.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol_table.h"

using namespace zym;

namespace {

// Best divides each run's time by this count, so every timed body must perform exactly this many
// operations or its figure is wrong.
constexpr int64_t kIterations = 5'000'000;
constexpr int kRuns = 5;

class TBenchExecution final : public TzymExecution {
 public:
  // The nodes are evaluated directly, without a program run to prepare the execution, so the
  // constructor does it: the stack is configured and restarted, a base is pushed for level 0, and
  // the state is set to running.
  TBenchExecution() {
    TStackParameters p;
    Stack.Configure(p);
    Stack.Restart();
    Stack.PushSavedBase(0, 0);
    SetProgramState(psRunning);
  }
  TzymMessageList& Msgs() override { return msgs_; }

 private:
  TzymRuntimeMessageList msgs_;
};

// An integer operand read through a pointer on each evaluation, so a loop can change the value
// without rebuilding the tree. The node does not own the integer, which must outlive it.
class TIntLeaf final : public TTypedExpr {
 public:
  TIntLeaf(TTypeSymbol* t, const int64_t* v) : v_(v) { SetExprType(t); }
  Variant Evaluate(TzymExecution&) const override { return Variant::Int(*v_); }
  int64_t EvaluateInteger(TzymExecution&) const override { return *v_; }

 private:
  const int64_t* v_;
};

// Keeps the fastest run, since interference from the machine only adds time. The body is called
// kRuns times, so whatever it accumulates covers 25,000,000 operations, not 5,000,000.
template <class F>
double Best(F&& body) {
  double best = 1e300;
  for (int r = 0; r < kRuns; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    body();
    auto t1 = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / double(kIterations);
    if (ns < best) best = ns;
  }
  return best;
}

}  // namespace

int main() {
  auto table = MakeRef<TSymbolTable>();
  auto integer = MakeRef<TBaseIntegerSymbol>();
  auto flt = MakeRef<TBaseFloatSymbol>();
  table->AddSymbol(integer.get());
  table->AddSymbol(flt.get());
  auto base = MakeRef<TClassSymbol>(u"TBase", nullptr);
  auto cls = MakeRef<TClassSymbol>(u"TVec", nullptr);
  table->AddSymbol(base.get());
  table->AddSymbol(cls.get());
  cls->SetAncestor(base.get());
  for (const char16_t* n : {u"x", u"y", u"z"}) cls->AddField(MakeRef<TFieldSymbol>(n, flt.get(), cvPublic).get());
  auto floats = MakeRef<TDynamicArraySymbol>(u"", flt.get(), integer.get());
  auto ints = MakeRef<TDynamicArraySymbol>(u"", integer.get(), integer.get());
  table->AddSymbol(floats.get());
  table->AddSymbol(ints.get());

  auto prog = MakeRef<TzymProgram>();
  prog->TypInteger = integer.get();
  prog->TypFloat = flt.get();
  auto exec = MakeRef<TBenchExecution>();
  exec->Stack.Reserve(8);
  TScriptObjList objects(exec.get());
  // Taken after Reserve. The code below writes cells 0 to 3 directly: the object, the float array,
  // the integer array and the integer to append.
  Variant* cells = exec->Stack.Cells;

  // Binds a new symbol to one stack cell. All these symbols share a name and differ by offset. The
  // local reference ends on return, so the raw pointer relies on the table holding the symbol.
  auto sym = [&](TTypeSymbol* t, int32_t offset) {
    auto s = MakeRef<TDataSymbol>(u"v", t);
    table->AddSymbol(s.get());
    s->SetFrameOffset(offset);
    s->SetNestLevel(0);
    return s.get();
  };
  auto objVar = TVarExpr::Create(sym(cls.get(), 0));
  auto arrVar = TVarExpr::Create(sym(floats.get(), 1));
  auto intsVar = TVarExpr::Create(sym(ints.get(), 2));
  auto obj = TScriptObjInstance::Create(cls.get(), &objects);
  cells[0].SetObject(obj.get());
  auto arr = TScriptDynamicArray::Create(flt.get());
  arr->SetArrayLength(1024);
  // The 1024 elements add up to 0.001 * 523776 = 523.776 for each full pass of the element loop.
  for (int32_t i = 0; i < 1024; ++i) arr->ElementCells(i)->SetDouble(0.001 * i);
  cells[1].SetObject(arr.get());
  cells[2].SetObject(TScriptDynamicArray::Create(integer.get()).get());

  TScriptPos pos;
  auto field = TFieldExpr::Create(pos, objVar, static_cast<TFieldSymbol*>(cls->Members()->LookupHere(u"x")));
  // Shared by the element node, which reads it through its leaf, and by the loops that count with
  // it.
  int64_t index = 0;
  auto element = TDynamicArrayExpr::Create(pos, flt.get(), arrVar, MakeRef<TIntLeaf>(integer.get(), &index));
  auto valueVar = TVarExpr::Create(sym(integer.get(), 3));
  cells[3].SetInt(0);
  auto add = MakeRef<TArrayAddExpr>(pos, intsVar, std::vector<Ref<TTypedExpr>>{valueVar});
  int64_t zero = 0;
  auto clearToZero = MakeRef<TArraySetLengthExpr>(pos, intsVar, MakeRef<TIntLeaf>(integer.get(), &zero));
  auto metaRef = MakeRef<TIntLeaf>(integer.get(), &zero);
  // Retyped as the metaclass of TBase, the ancestor of TVec, so the test has to relate two
  // different classes.
  metaRef->SetExprType(base->MetaSymbol());
  auto isBase = MakeRef<TIsOpExpr>(*prog, objVar, metaRef);

  TzymExecution& e = *exec;
  double fieldNs = Best([&] {
    // Each run raises x by 5,000,000, and a double holds whole numbers of this size exactly.
    for (int64_t i = 0; i < kIterations; ++i) field->AssignFloat(e, field->EvaluateFloat(e) + 1.0);
  });
  double sum = 0;
  double elementNs = Best([&] {
    for (index = 0; index < kIterations; ++index) {
      // The node reads index itself, so it is masked for the read and then restored: 1025 reads
      // element 1. Without the restore the counter would never pass 1023 and the loop would not
      // end.
      const int64_t i = index;
      index &= 1023;
      sum += element->EvaluateFloat(e);
      index = i;
    }
  });
  double addNs = Best([&] {
    for (index = 0; index < kIterations; ++index) {
      cells[3].SetInt(index);
      add->Execute(e);
      // Clears after index 999, 1999 and so on. The iteration count is a multiple of 1000, so
      // every run also ends with a clear.
      if (index % 1000 == 999) clearToZero->Execute(e);
    }
  });
  auto pop = TArrayPopExpr::Create(*prog, pos, intsVar);
  clearToZero->Execute(e);
  int64_t popped = 0;
  double popNs = Best([&] {
    for (int64_t i = 0; i < kIterations; ++i) {
      // Each value is popped right after its append, so one run adds 0 + 1 + ... + 4,999,999 =
      // 12,499,997,500,000 to popped.
      cells[3].SetInt(i);
      add->Execute(e);
      popped += pop->EvaluateInteger(e);
    }
  });
  int64_t hits = 0;
  double isNs = Best([&] {
    for (int64_t i = 0; i < kIterations; ++i) hits += isBase->EvaluateBoolean(e);
  });
  double createNs = Best([&] {
    // The new instance is released within the same statement, so instances do not pile up during
    // the loop.
    for (int64_t i = 0; i < kIterations; ++i) TScriptObjInstance::Create(cls.get(), &objects).reset();
  });

  std::printf("field:   %.2f ns per read and write\n", fieldNs);
  std::printf("element: %.2f ns per read\n", elementNs);
  std::printf("add:     %.2f ns per append\n", addNs);
  std::printf("pop:     %.2f ns per append and pop\n", popNs);
  std::printf("is:      %.2f ns per test\n", isNs);
  std::printf("create:  %.2f ns per instance made and freed\n", createNs);
  // Printing the totals keeps the loops' results in use, so the compiler cannot drop the work.
  // With every test true, hits is 25,000,000.
  std::printf("check: x=%.0f sum=%.3f popped=%lld hits=%lld live=%d\n", obj->Data[0].AsFloat(), sum,
              (long long)popped, (long long)hits, objects.Count());
  // Locals are destroyed in reverse order, so objects goes before exec. An instance still held by
  // a stack cell would outlive the list it was created with.
  cells[0].Clear();
  cells[1].Clear();
  cells[2].Clear();
  return 0;
}
