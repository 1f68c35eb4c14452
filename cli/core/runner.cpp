#include "cli/core/runner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <chrono>
#include <memory>
#include <unistd.h>

#include <zym/zym.h>

#include "cli/core/console.h"
#include "cli/core/deadline.h"
#include "cli/core/stack_display.h"
#include "core/bmp.h"
#include "core/custom_functions.h"
#include "core/default_script.h"
#include "core/run_controller.h"
#include "core/surface.h"
#include "cli/core/interrupt.h"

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

// Reads and decodes the script from `in` (`what` in messages, the file
// `name`), read no further than the engine's source size allows; on
// failure says why and answers false.
bool ReadScript(std::FILE* in, const std::string& what, const std::string& name, UnicodeString& source,
                std::FILE* err) {
  TSourceReadResult r;
  errno = 0;
  try {
    r = ReadSourceText(in, TzymConfiguration::kDefaultMaxSourceSize, source);
  } catch (const Exception& e) {  // an encoding the reader refuses
    std::fprintf(err, "zym: cannot read %s: %s\n", what.c_str(), e.Message().ToUtf8().c_str());
    return false;
  }
  if (r == srTooLarge) {
    std::fprintf(err, "zym: %s\n",
                 SourceTooLargeMessage(UnicodeString::FromUtf8(name), TzymConfiguration::kDefaultMaxSourceSize)
                     .ToUtf8()
                     .c_str());
    return false;
  }
  if (r == srFailed) {
    std::fprintf(err, "zym: cannot read %s: %s\n", what.c_str(), std::strerror(errno ? errno : EIO));
    return false;
  }
  return true;
}

// The drawing unit of --picture and --default-script: the picture, the
// "CustomFunctions" routines drawing into it, writeln lines on the console
// as the result pane shows them, and a progress line on a terminal.
class TPictureRun {
 public:
  TPictureRun(TConsoleWriter& console, std::FILE* err)
      : console_(console),
        err_(err),
        progress_(isatty(fileno(err)) != 0),
        functions_(lumarc::TCustomFunctionsHost{
            &surface_,
            [this](const UnicodeString& line) {
              ClearProgress();
              console_.Write(line);
              console_.Write(UnicodeString(u"\r\n"));
            },
            [] { return lumarc::LocalDateTimeText(); }, [this] { Pump(); }}),
        unit_(MakeRef<TzymUnit>()) {
    unit_->SetUnitName(UnicodeString(lumarc::kCustomFunctionsUnitName));
    functions_.Declare(*unit_);
  }
  ~TPictureRun() { unit_->SetScript(nullptr); }

  void Attach(TZymScript& engine) { unit_->SetScript(&engine); }

  // Ends the progress line and writes the picture; false (with a message)
  // when it cannot be saved.
  bool Finish(const std::string& file) {
    ClearProgress();
    if (file.empty()) return true;
    try {
      lumarc::SavePictureBmp(surface_, std::filesystem::path(file));
    } catch (const lumarc::EPictureFileError& e) {
      std::fprintf(err_, "zym: cannot save the picture to '%s': %s\n", file.c_str(), e.Cause().c_str());
      return false;
    } catch (const std::exception& e) {
      std::fprintf(err_, "zym: cannot save the picture to '%s': %s\n", file.c_str(),
                   ExceptionText(e).ToUtf8().c_str());
      return false;
    }
    return true;
  }

 private:
  void Pump() {
    if (!progress_) return;
    // Updated a few times a second at most; the clock is read once every
    // 1024 calls.
    if ((++pumps_ & 1023) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - shown_ < std::chrono::milliseconds(200)) return;
    shown_ = now;
    std::fprintf(err_, "\rzym: %llu pixels drawn", static_cast<unsigned long long>(functions_.PixelsDrawn()));
    std::fflush(err_);
    progressShown_ = true;
  }
  void ClearProgress() {
    if (!progressShown_) return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    progressShown_ = false;
  }

  TConsoleWriter& console_;
  std::FILE* err_;
  const bool progress_;
  bool progressShown_ = false;
  uint64_t pumps_ = 0;
  std::chrono::steady_clock::time_point shown_{};
  lumarc::TPictureSurface surface_;
  lumarc::TCustomFunctions functions_;
  Ref<TzymUnit> unit_;
};

// How a run ended: the run-time messages to report (empty after a clean run).
struct TRunOutcome {
  UnicodeString messages;
};

void StopOnWriteFailure(void* exec) { static_cast<IzymProgramExecution*>(exec)->Stop(); }

bool IsStopMessage(const TzymMessage& m) { return m.Text() == TzymExecution::kScriptWasStopped; }

// Runs the compiled program with the command line's parameters. The
// --timeout deadline covers the whole run: the units' initialization and
// the variable initialisers, the body, and the finalization.
TRunOutcome RunProgram(IzymProgram& program, const TRunnerOptions& o, TConsoleWriter& console) {
  TRunOutcome outcome;
  std::vector<Variant> params;
  params.reserve(o.params.size());
  for (const std::string& p : o.params) params.push_back(Variant::Str(UnicodeString::FromUtf8(p)));

  Ref<IzymProgramExecution> exec;
  try {
    exec = program.NewExecution();
  } catch (const std::exception& e) {
    // No execution to hold the message: the data stack could not be had.
    TzymRuntimeMessageList msgs;
    msgs.AppendRuntimeError(ExceptionText(e));
    outcome.messages = msgs.Describe();
    return outcome;
  }
  const int interruptsBefore = InterruptCount();
  SetInterruptTarget(StopExecution, exec.get());
  console.SetFailureHandler(StopOnWriteFailure, exec.get());
  TRunDeadline deadline(exec.get(), o.timeoutMs.value_or(0));

  // A failing finalization leaves FinishProgram to its caller with the run
  // stopped: it is reported like any run-time error (a stop it met is the
  // stop already reported), and the run is finished again, which does not
  // run the finalization a second time.
  TzymRuntimeMessageList& msgs = exec->Msgs();
  auto record = [&](const TScriptPos& pos, const UnicodeString& text, bool stop) {
    if (!(stop && msgs.ErrorsFound())) msgs.AppendRuntimeError(pos, text);
  };
  try {
    exec->RunWholeWith(std::span<const Variant>(params), 0);
  } catch (const EScriptStopped& e) {
    record(e.Pos, e.Message(), true);
  } catch (const EScriptError& e) {
    record(e.Pos, e.Message(), false);
  } catch (const std::exception& e) {
    record(NullPos, ExceptionText(e), false);
  }
  SetInterruptTarget(nullptr, nullptr);
  console.SetFailureHandler(nullptr, nullptr);
  if (exec->ProgramState() == psStopRequested) {
    try {
      exec->FinishProgram();
    } catch (const std::exception& e) {
      record(NullPos, ExceptionText(e), false);
    }
  }

  // A stop asked for while a long library call ran, after the script's
  // last statement, still ends the run as stopped.
  if (!msgs.ErrorsFound() && (deadline.Passed() || InterruptCount() > interruptsBefore))
    msgs.AppendRuntimeError(UnicodeString(TzymExecution::kScriptWasStopped));

  // A run stopped because its output could not be written reports the
  // write error alone.
  for (int32_t i = 0; i < msgs.Count(); ++i) {
    const TzymMessage& m = *msgs.GetMsg(i);
    if (console.Failed() && IsStopMessage(m)) continue;
    outcome.messages += m.Describe();
    outcome.messages += u"\r\n";
  }
  exec->Close();
  return outcome;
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
      std::FILE* file = std::fopen(o.script.c_str(), "rb");
      if (!file) {
        std::fprintf(streams.err, "zym: cannot open '%s': %s\n", o.script.c_str(), std::strerror(errno));
        return kExitNoInput;
      }
      const bool read = ReadScript(file, "'" + o.script + "'", o.script, source, streams.err);
      std::fclose(file);
      if (!read) return kExitNoInput;
      std::error_code ec;
      auto dir = std::filesystem::absolute(std::filesystem::path(o.script), ec).parent_path();
      scriptDir = ec ? std::string(".") : dir.string();
      break;
    }
    case TSourceKind::Stdin:
      if (!ReadScript(streams.in, "the script from standard input", "standard input", source, streams.err))
        return kExitNoInput;
      break;
    case TSourceKind::Inline:
      source = UnicodeString::FromUtf8(o.script);
      break;
    case TSourceKind::DefaultScript: {
      const std::string_view text = lumarc::DefaultScriptSource();
      source = UnicodeString::FromUtf8(std::string(text));
      break;
    }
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
  if (o.symbols) {
    TCompilerOptions options = config.CompilerOptions();
    options.Include(coSymbolDictionary);
    config.SetCompilerOptions(options);
  }
  if (o.maxRecursion) config.SetMaxRecursionDepth(*o.maxRecursion);
  if (o.tree) config.SetForceTree(true);
  // --timeout bounds the compilation too, not only the run.
  if (o.timeoutMs) config.SetCompileTimeoutMilliseconds(*o.timeoutMs);
  if (o.maxDataBytes)
    config.SetMaxDataSize(*o.maxDataBytes > INT32_MAX ? INT32_MAX : int32_t(*o.maxDataBytes));
  std::unique_ptr<TPictureRun> picture;
  if (!o.picture.empty() || o.kind == TSourceKind::DefaultScript) {
    picture = std::make_unique<TPictureRun>(console, streams.err);
    picture->Attach(*engine);
  }

  int code = kExitOk;
  {
    Ref<IzymProgram> program = engine->Compile(source);
    if (program->Msgs().Count() > 0) WriteText(streams.err, program->Msgs().Describe());
    if (program->Msgs().ErrorsFound()) {
      code = kExitCompileError;
    } else {
      TRunOutcome run = RunProgram(*program, o, console);
      console.Finish();
      // The picture is saved however the run ended, so nothing drawn is lost.
      const bool pictureSaved = !picture || picture->Finish(o.picture);
      if (!run.messages.IsEmpty()) {
        WriteText(streams.err, ReadableRunMessages(run.messages));
        code = kExitRunError;
      }
      // Output that was asked for and lost outweighs how the run ended; the
      // picture, named on the command line, most of all.
      if (console.Failed()) {
        std::fprintf(streams.err, "zym: write error: %s\n", console.FailureText().c_str());
        code = kExitIoError;
      }
      if (!pictureSaved) code = kExitCantCreate;
    }
    program->Close();
  }
  console.Finish();
  config.SetResultType(nullptr);
  return code;
}

}  // namespace zym::cli
