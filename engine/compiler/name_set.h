// A set of script names, equal as SameTextFast compares them, for the
// duplicate checks of long lists (parameters, enumeration elements) whose
// symbol tables keep the declaration order and so are searched linearly.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "zym/util/textcompare.h"

namespace zym {

class TNameSet {
 public:
  // Adds `name`; answers false when an equal name is there already.
  bool Add(std::u16string_view name) {
    std::u16string key(name);
    for (char16_t& c : key) c = CompareFoldChar(c);
    return keys_.insert(std::move(key)).second;
  }

 private:
  std::unordered_set<std::u16string> keys_;
};

}  // namespace zym
