/*
 * Gives library registrations lasting class descriptors, a type check on flat parameter lists and
 * the format settings of a running execution.
 */
#include "zym/front/library_registration.h"

#include <deque>
#include <mutex>
#include <string>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"

namespace zym::lib {

namespace {

struct TNamedClass {
  std::u16string Name;
  ClassInfo Info{nullptr, nullptr};
};

}  // namespace

const ClassInfo& RoutineClassInfo(std::u16string_view className, const ClassInfo& impl) {
  // Never freed: registry entries and the objects made from them point here
  // for the life of the process.
  static std::mutex* lock = new std::mutex;
  // A deque leaves its elements in place when it grows at the end; returned references and the
  // name pointers inside the descriptors rely on that.
  static std::deque<TNamedClass>* records = new std::deque<TNamedClass>;
  std::lock_guard<std::mutex> guard(*lock);
  for (const TNamedClass& r : *records)
    if (r.Info.parent == &impl && r.Name == className) return r.Info;
  TNamedClass& r = records->emplace_back();
  r.Name = std::u16string(className);
  // Info points into the record's own string, so Name has to be set first and stay unchanged.
  r.Info = ClassInfo{r.Name.c_str(), &impl};
  return r.Info;
}

bool SameParamTypes(std::span<const std::u16string_view> flat, const TParamArray& params) noexcept {
  // Names and markers are not compared: for two parameters only entries 1 and 3 of the flat list
  // matter.
  if (flat.size() != params.size() * 2) return false;
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].TypeName.view() != flat[2 * i + 1]) return false;
  return true;
}

const FormatSettings& RunFormats(TzymExecution& exec) noexcept {
  // The execution's own program comes first, then the root of the active program, and the defaults
  // only when neither is a main program.
  if (exec.Class().InheritsFrom(TzymProgramExecution::StaticClass()))
    return static_cast<TzymProgramExecution&>(exec).Program().Formats;
  const TzymProgram* root = exec.ActiveProgram ? exec.ActiveProgram->Root : nullptr;
  if (root && root->Class().InheritsFrom(TzymMainProgram::StaticClass()))
    return static_cast<const TzymMainProgram*>(root)->Formats;
  return DefaultFormatSettings();
}

}  // namespace zym::lib
