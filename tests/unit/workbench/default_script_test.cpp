#include "core/default_script.h"

#include "core/run_controller.h"
#include "core/surface.h"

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

// The default script through the real compiler: it compiles without any
// message, and its rendering at a fixed seed matches a native rendering of
// the same algorithm (the sum of all colour components drawn, 45823 for
// 16 x 16 pixels, trimmed to 15 x 15 by the script's odd, at 2 samples).
TEST(DefaultScript, CompilesWithoutAnyMessageAndRendersAsTheNativeTracer) {
  std::string source(DefaultScriptSource());
  const std::string call = "Engine_Run(64,64, 10);";
  const size_t at = source.find(call);
  ASSERT_NE(at, std::string::npos);

  TTextPane pane;
  TPictureSurface surface;
  surface.Fill(kWhite);
  TRunControllerHost host;
  host.Now = [] { return zym::UnicodeString(u"T"); };
  TRunController controller(pane, surface, host);
  {
    zym::Ref<zym::IzymProgram> program = controller.Engine().Compile(zym::UnicodeString::FromUtf8(source));
    EXPECT_EQ(program->Msgs().Count(), 0) << program->Msgs().Describe().ToUtf8();
    program->Close();
  }

  source.replace(at, call.size(), "SetRandSeed(1);\nEngine_Run(16,16, 2);");
  controller.Run(zym::UnicodeString::FromUtf8(source));
  EXPECT_EQ(pane.Text().ToUtf8(), "Started: T\r\nFinished: T\r\n");

  int64_t sum = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      const TColor c = surface.GetPixel(x, y);
      sum += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
    }
  EXPECT_EQ(sum, 45823);
  // The black square (centred at the corner: 0 to 62) shows where nothing
  // was rendered; beyond it the picture is as it was.
  EXPECT_EQ(surface.GetPixel(15, 15), kBlack);
  EXPECT_EQ(surface.GetPixel(62, 62), kBlack);
  EXPECT_EQ(surface.GetPixel(63, 63), kWhite);
  EXPECT_EQ(surface.GetPixel(0, 63), kWhite);
}

}  // namespace
}  // namespace lumarc
