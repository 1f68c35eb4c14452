// zym-tokens FILE: prints the token summary of a script file (token count,
// counts per token kind, and the lexical messages if any). Exit status 0
// when the file scans cleanly, 1 with errors, 2 when it cannot be read.
#include <cstdio>

#include "zym/lexer/token_summary.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zym-tokens FILE\n");
    return 2;
  }
  return zym::PrintTokenSummaryOfFile(argv[1], stdout, stderr);
}
