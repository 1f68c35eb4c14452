// TVarRecArrayContainer: the argument array that Format takes, built from
// script values (the elements of an array of const).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "zym/util/format.h"
#include "zym/util/variant.h"

namespace zym {

// Maps each Variant to a FormatArg and owns the results, strings included,
// so the span stays valid as long as the container and its contents do:
//   Boolean                        -> bool argument
//   integer codes (varInt64, ...)  -> int64 argument
//   other numbers (varDouble, ...) -> float argument
//   varString                      -> string argument
//   anything else                  -> the empty (nil) argument
// A var or const parameter reference is mapped by the value it refers to.
class TVarRecArrayContainer {
 public:
  TVarRecArrayContainer() = default;
  explicit TVarRecArrayContainer(std::span<const Variant> values);

  void Add(const Variant& v);
  void Clear() noexcept { args_.clear(); }

  std::span<const FormatArg> Args() const noexcept { return args_; }
  size_t Count() const noexcept { return args_.size(); }

  // The argument one Variant becomes.
  static FormatArg ToFormatArg(const Variant& v);

 private:
  std::vector<FormatArg> args_;
};

}  // namespace zym
