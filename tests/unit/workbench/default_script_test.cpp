#include "core/default_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumarc {
namespace {

// The built-in text is the checked-in script, byte for byte: a stale or
// truncated embedding would change what the workbench shows at start-up.
TEST(DefaultScript, BuiltInTextIsTheScriptFile) {
  const char* root = std::getenv("ZYM_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream in(std::string(root) + "/workbench/core/default_script.pas", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_EQ(DefaultScriptSource(), file.str());
  EXPECT_GT(DefaultScriptSource().size(), 10000u);
}

}  // namespace
}  // namespace lumarc
