// zym-lsp: speaks the Language Server Protocol on stdin and stdout.
//
//   zym-lsp [-I DIR]... [--timeout MS]
//
// Units and include files are looked for beside the script, then in each
// DIR in order; a compile stops after MS milliseconds (10 s by default).
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "server_loop.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  zym::lsp::TServerLoop loop(std::cout);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-I" && i + 1 < argc) {
      std::error_code failed;
      std::string dir = std::filesystem::absolute(argv[++i], failed).lexically_normal().string();
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      loop.Server().AddSearchFolder(dir);
    } else if (arg == "--timeout" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      loop.Server().Insight().Engine().Config().SetCompileTimeoutMilliseconds(std::atoi(argv[++i]));
    } else {
      // Not on stdout, the protocol's channel, unless asked for.
      (arg == "--help" ? std::cout : std::cerr)
          << "usage: zym-lsp [-I DIR]... [--timeout MS]\n"
             "Speaks the Language Server Protocol on stdin and stdout for .pas scripts; units and\n"
             "include files are looked for beside the script, then in each DIR. A compile stops\n"
             "after MS milliseconds (default 10000).\n";
      return arg == "--help" ? 0 : 64;
    }
  }
  return loop.Run(std::cin);
}
