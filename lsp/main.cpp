// zym-lsp: speaks the Language Server Protocol on stdin and stdout.
#include <iostream>

#include "server_loop.h"

int main() {
  std::ios::sync_with_stdio(false);
  zym::lsp::TServerLoop loop(std::cout);
  return loop.Run(std::cin);
}
