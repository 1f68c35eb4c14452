/*
 * Turns the words after the program name into a TParsedCommandLine in one left-to-right pass. One
 * index walks the words through three stages: options, then the script operand unless an option
 * already supplied the source, then run parameters. The first bad word ends the parse with its
 * message in `error`, so a caller must test that before using the options. Nothing is printed or
 * opened here; the runner acts on the result.
 */
#include "cli/core/options.h"

#include <charconv>
#include <string_view>

namespace zym::cli {

namespace {

// Parses a whole decimal word into `out` within [lo, hi].
template <class T>
bool ParseNumber(std::string_view word, T lo, T hi, T& out) {
  T value{};
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be consumed: "250ms" stops at 'm' and is refused, as are an empty word, a
  // leading '+' or blank, and a value too large for T. `out` is written only on success.
  if (ec != std::errc() || end != word.data() + word.size() || value < lo || value > hi) return false;
  out = value;
  return true;
}

// Matches exactly, case included; nullopt lets the caller word the error with the value it was
// given.
std::optional<THintsChoice> ParseHints(std::string_view word) {
  if (word == "disabled") return THintsChoice::Disabled;
  if (word == "normal") return THintsChoice::Normal;
  if (word == "strict") return THintsChoice::Strict;
  if (word == "pedantic") return THintsChoice::Pedantic;
  return std::nullopt;
}

}  // namespace

// Repeated -D and -I add up in the order given, while for a repeated single-valued option the last
// one wins.
TParsedCommandLine ParseCommandLine(std::span<const char* const> args) {
  TParsedCommandLine result;
  TRunnerOptions& o = result.options;
  // Returns a copy of `result`, so options read before the fault stay in it next to the error
  // text.
  auto fail = [&](std::string text) {
    result.error = std::move(text);
    return result;
  };

  size_t i = 0;
  bool haveScript = false;
  for (; i < args.size(); ++i) {
    const std::string_view word = args[i];
    // The empty test comes first because word[0] is read next. A lone "-" is an operand meaning
    // stdin, so it ends the options too.
    if (word.empty() || word[0] != '-' || word == "-") break;
    if (word == "--") {
      // Steps over "--" itself, so the next word is the operand even if it starts with '-'.
      ++i;
      break;
    }
    // Returns at once: later words are not checked, and no script is required.
    if (word == "--help" || word == "-h") {
      o.help = true;
      return result;
    }
    if (word == "--version") {
      o.version = true;
      return result;
    }
    if (word == "--no-warnings") {
      o.noWarnings = true;
      continue;
    }
    if (word == "--symbols") {
      o.symbols = true;
      continue;
    }
    if (word == "--tree") {
      o.tree = true;
      continue;
    }
    if (word == "--default-script") {
      o.kind = TSourceKind::DefaultScript;
      o.defaultScript = true;
      // Parsing of options goes on, but the first operand will then be a run parameter instead of
      // a script name.
      haveScript = true;
      continue;
    }
    // Every other option takes a value: the next word, or the rest of the
    // word for the short forms -DSYMBOL and -IDIR.
    std::string_view value;
    // "-DDEBUG" splits into name "-D" and value "DEBUG"; a bare "-D" has size 2 and takes the next
    // word instead.
    const bool shortJoined = word.size() > 2 && word[1] != '-' && (word[1] == 'D' || word[1] == 'I');
    std::string_view name = shortJoined ? word.substr(0, 2) : word;
    // Checked before a value is fetched, so an unknown last word is reported as unknown and not as
    // lacking a value. A new option with a value must be added here and given a branch below,
    // since the final else treats whatever is left as --hints.
    if (name != "-e" && name != "-D" && name != "-I" && name != "--timeout" && name != "--max-recursion" &&
        name != "--max-data" && name != "--hints" && name != "--picture")
      return fail("zym: unknown option '" + std::string(word) + "' (try --help)");
    if (shortJoined) {
      value = word.substr(2);
    } else {
      if (i + 1 >= args.size()) return fail("zym: option '" + std::string(word) + "' needs a value");
      // The next word is taken as it is, even when it begins with '-'.
      value = args[++i];
    }
    if (name == "-e") {
      o.kind = TSourceKind::Inline;
      o.script = std::string(value);
      haveScript = true;
      // Moves past the source text and leaves the loop, so every word after it goes to the script,
      // dashes included.
      ++i;
      break;
    } else if (name == "-D") {
      o.defines.emplace_back(value);
    } else if (name == "--picture") {
      if (value.empty()) return fail("zym: --picture needs a file name");
      o.picture = std::string(value);
    } else if (name == "-I") {
      o.scriptPaths.emplace_back(value);
    } else if (name == "--timeout") {
      int32_t ms;
      // 0 is accepted and sets no deadline for the run.
      if (!ParseNumber<int32_t>(value, 0, INT32_MAX, ms))
        return fail("zym: --timeout needs a number of milliseconds, not '" + std::string(value) + "'");
      o.timeoutMs = ms;
    } else if (name == "--max-recursion") {
      int32_t n;
      if (!ParseNumber<int32_t>(value, 1, INT32_MAX, n))
        return fail("zym: --max-recursion needs a positive number, not '" + std::string(value) + "'");
      o.maxRecursion = n;
    } else if (name == "--max-data") {
      // Read as 64 bits; the runner lowers anything above INT32_MAX to that limit.
      int64_t n;
      if (!ParseNumber<int64_t>(value, 1, INT64_MAX, n))
        return fail("zym: --max-data needs a positive number of bytes, not '" + std::string(value) + "'");
      o.maxDataBytes = n;
    } else {  // --hints
      o.hints = ParseHints(value);
      if (!o.hints)
        return fail("zym: --hints takes disabled, normal, strict or pedantic, not '" + std::string(value) + "'");
    }
  }

  if (!haveScript) {
    if (i >= args.size()) return fail("zym: no script given (try --help)");
    const std::string_view word = args[i++];
    if (word == "-") {
      o.kind = TSourceKind::Stdin;
    } else {
      o.kind = TSourceKind::File;
      o.script = std::string(word);
    }
  }
  // Copied unparsed: in "zym a.pas --tree", --tree is a parameter of the script.
  for (; i < args.size(); ++i) o.params.emplace_back(args[i]);
  return result;
}

std::string UsageText() {
  return "usage: zym [options] FILE.pas [ARG...]\n"
         "       zym [options] -e 'SOURCE' [ARG...]\n"
         "       zym [options] - [ARG...]          (source from stdin)\n"
         "       zym [options] --default-script    (the built-in path tracer)\n"
         "\n"
         "Compiles and runs a script. Compile messages and run-time errors go to\n"
         "stderr; what the script prints goes to stdout. Exit code 0 when the run\n"
         "succeeds, 1 on compile errors, 2 on a run-time error or a stopped run,\n"
         "64 on a bad command line, 66 when the script cannot be read, 73 when\n"
         "the picture cannot be saved, 74 when the output cannot be written.\n"
         "\n"
         "options:\n"
         "  --timeout MS          stop the run (initialization, body and\n"
         "                        finalization) after MS milliseconds, and\n"
         "                        the compilation after as many\n"
         "  --max-recursion N     the deepest nesting of calls\n"
         "  --max-data BYTES      the largest data stack\n"
         "  -D SYMBOL             define a conditional symbol\n"
         "  -I DIR                add a directory to the script paths\n"
         "  --hints LEVEL         disabled, normal, strict or pedantic\n"
         "  --no-warnings         do not report warnings\n"
         "  --symbols             keep the symbol dictionary: hints on unused\n"
         "                        variables and results\n"
         "  --tree                run every routine on the expression tree (no\n"
         "                        register code), for comparing the two\n"
         "  --picture FILE        attach the drawing unit CustomFunctions and save\n"
         "                        its 1024 x 1024 picture as a BMP when the run ends\n"
         "  --help                this text\n"
         "  --version             the engine version\n"
         "\n"
         "Ctrl+C asks the running script to stop; a second Ctrl+C ends zym.\n";
}

}  // namespace zym::cli
