// zym-lsp: speaks the Language Server Protocol on stdin and stdout.
#include <iostream>

#include "server.h"

int main() {
  std::ios::sync_with_stdio(false);
  zym::lsp::TLanguageServer server(std::cout);
  while (auto message = zym::lsp::ReadMessage(std::cin))
    if (!server.Handle(*message)) return server.ExitCode();
  return 1;  // the input ended without an exit notification
}
