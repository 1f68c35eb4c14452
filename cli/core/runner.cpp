#include "cli/core/runner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cli/core/console.h"
#include "cli/core/interrupt.h"
#include "exec/execution.h"
#include "front/engine.h"
#include "front/result_types.h"
#include "lexer/source_reader.h"
#include "util/variant.h"

namespace zym::cli {

namespace {

// A run's output that streams to the console as it is written.
class TConsoleResult final : public TzymResult {
 public:
  TConsoleResult(TzymResultType* type, TConsoleWriter& writer) noexcept : TzymResult(type), writer_(writer) {}
  void AddString(const UnicodeString& text) override { writer_.Write(text); }
  UnicodeString ToString() const override { return {}; }

 private:
  TConsoleWriter& writer_;
};

class TConsoleResultType final : public TzymDefaultResultType {
 public:
  explicit TConsoleResultType(TConsoleWriter& writer) : writer_(writer) {}
  Ref<TzymResult> NewOutput() override { return MakeRef<TConsoleResult>(this, writer_); }

 private:
  TConsoleWriter& writer_;
};

void WriteText(std::FILE* to, const UnicodeString& text) {
  // Message lists end each line with "\r\n".
  TConsoleWriter writer(to);
  writer.Write(text);
  writer.Finish();
}

void StopExecution(void* exec) { static_cast<IzymProgramExecution*>(exec)->Stop(); }

bool ReadAll(std::FILE* in, std::string& bytes) {
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
  return !std::ferror(in);
}

}  // namespace

int RunCommandLine(const TParsedCommandLine& command, const TRunnerStreams& streams) {
  if (!command.error.empty()) {
    std::fprintf(streams.err, "%s\n", command.error.c_str());
    return kExitUsage;
  }
  const TRunnerOptions& o = command.options;
  if (o.help) {
    std::fputs(UsageText().c_str(), streams.out);
    return kExitOk;
  }
  if (o.version) {
    std::fprintf(streams.out, "zym %s\n", UnicodeString(TZymScript::kVersion).ToUtf8().c_str());
    return kExitOk;
  }

  // The source.
  UnicodeString source;
  std::string scriptDir;
  switch (o.kind) {
    case TSourceKind::File: {
      std::ifstream file(o.script, std::ios::binary);
      if (!file) {
        std::fprintf(streams.err, "zym: cannot open '%s': %s\n", o.script.c_str(), std::strerror(errno));
        return kExitNoInput;
      }
      std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (file.bad()) {
        std::fprintf(streams.err, "zym: cannot read '%s'\n", o.script.c_str());
        return kExitNoInput;
      }
      source = DecodeSourceBytes(bytes);
      std::error_code ec;
      auto dir = std::filesystem::absolute(std::filesystem::path(o.script), ec).parent_path();
      scriptDir = ec ? std::string(".") : dir.string();
      break;
    }
    case TSourceKind::Stdin: {
      std::string bytes;
      if (!ReadAll(streams.in, bytes)) {
        std::fprintf(streams.err, "zym: cannot read the script from standard input\n");
        return kExitNoInput;
      }
      source = DecodeSourceBytes(bytes);
      break;
    }
    case TSourceKind::Inline:
      source = UnicodeString::FromUtf8(o.script);
      break;
  }

  // The engine with its default configuration, and what the command line
  // changes of it.
  TConsoleWriter console(streams.out);
  TConsoleResultType resultType(console);
  Ref<TZymScript> engine = MakeRef<TZymScript>();
  TzymConfiguration& config = engine->Config();
  config.SetResultType(&resultType);
  if (!scriptDir.empty()) config.ScriptPaths().push_back(UnicodeString::FromUtf8(scriptDir));
  for (const std::string& dir : o.scriptPaths) config.ScriptPaths().push_back(UnicodeString::FromUtf8(dir));
  for (const std::string& symbol : o.defines) config.Conditionals().push_back(UnicodeString::FromUtf8(symbol));
  if (o.hints) {
    static constexpr TzymHintsLevel kLevels[] = {hlDisabled, hlNormal, hlStrict, hlPedantic};
    config.SetHintsLevel(kLevels[int(*o.hints)]);
  }
  if (o.noWarnings) {
    TCompilerOptions options = config.CompilerOptions();
    options.Include(coWarningsDisabled);
    config.SetCompilerOptions(options);
  }
  if (o.maxRecursion) config.SetMaxRecursionDepth(*o.maxRecursion);
  if (o.maxDataBytes)
    config.SetMaxDataSize(*o.maxDataBytes > INT32_MAX ? INT32_MAX : int32_t(*o.maxDataBytes));

  int code = kExitOk;
  {
    Ref<IzymProgram> program = engine->Compile(source);
    if (program->Msgs().Count() > 0) WriteText(streams.err, program->Msgs().Describe());
    if (program->Msgs().ErrorsFound()) {
      code = kExitCompileError;
    } else {
      std::vector<Variant> params;
      params.reserve(o.params.size());
      for (const std::string& p : o.params) params.push_back(Variant::Str(UnicodeString::FromUtf8(p)));

      Ref<IzymProgramExecution> exec = program->NewExecution();
      SetInterruptTarget(StopExecution, exec.get());
      exec->RunWholeWith(std::span<const Variant>(params), o.timeoutMs.value_or(0));
      SetInterruptTarget(nullptr, nullptr);
      console.Finish();
      if (exec->Msgs().Count() > 0) {
        WriteText(streams.err, exec->Msgs().Describe());
        code = kExitRunError;
      }
      exec->Close();
    }
    program->Close();
  }
  console.Finish();
  config.SetResultType(nullptr);
  return code;
}

}  // namespace zym::cli
