#include "script/script_runner.h"

#include <array>
#include <cstring>
#include <string>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "foundation/build_identity.h"
#include "foundation/file_helpers.h"
#include "foundation/logger.h"
#include "platform/text.h"
#include "script/script_lookup.h"

namespace flnx::script {
namespace {

using exports::ScriptName;
using exports::ScriptRole;
using timbrado::TimbradoBase;

constexpr std::size_t kMaxValues = 38;
constexpr int kMaxStatementIndex = 10000;  // statements counted beyond this end the scan
constexpr const char* kRunnerLog = "FLNX_script.log";

// One statement, split in place: the separators of the text are overwritten with terminators.
struct Statement {
  const char* name = "";
  std::array<const char*, kMaxValues> values{};
  std::uint32_t count = 0;
};

// Splits the statement that starts at `begin` (just after its "|>|"). Returns where the next
// search starts and clears `more` when the walk reached the end of the text.
std::size_t SplitStatement(std::string& text, std::size_t begin, Statement& st, bool& more) {
  const std::size_t len = text.size();
  if (begin >= len) more = false;
  st.name = text.c_str() + std::min(begin, len);
  for (std::size_t i = begin; i < len; ++i) {
    if (i == len - 1) more = false;
    if (text[i] != '|') continue;
    const bool closes = i + 2 < len && text[i + 1] == '<' && text[i + 2] == '|';
    text[i] = '\0';
    if (closes) return i + 1;
    if (st.count < kMaxValues) st.values[st.count] = text.c_str() + i + 1;
    ++st.count;
  }
  return len;
}

// Releases a document the way the release statement of its own kind does.
void Release(TimbradoBase*& doc) {
  if (!doc) return;
  for (const auto& row : exports::ScriptNamesShort()) {
    if (row.role == ScriptRole::Release && row.documentKind == doc->DocumentKind) {
      row.call(doc, nullptr);
      break;
    }
  }
  doc = nullptr;
}

void Banner(Logger& log, std::string_view path, ScriptPass pass) {
  log.Write("FLNX_Scripting " + std::string(kBuildTag) + " " + BannerModuleSize());
  log.Write("\n");
  log.Write("InputFile: " + std::string(path));
  log.Write("\n");
  log.Write(std::string("Stage: Script ") + (pass == ScriptPass::Validation ? "Validation" : "Execution") + "\n");
  log.Write("Plataforma: " + std::string(kPlatformName) + "\n\n");
}

// Runs one statement of the execution pass against the current document.
void Execute(const ScriptName& row, const Statement& st, TimbradoBase*& current, Logger& log) {
  const std::string shown = AnsiToUtf8(st.name);
  switch (row.role) {
    case ScriptRole::Create: {
      Release(current);
      current = timbrado::FindDocument(row.call(nullptr, st.values.data()));
      if (row.valueCount == 2 && st.values[1][0] != '\0')
        log.SetLogFile(AnsiToUtf8(st.values[1]) + "_script.log");
      return;
    }
    case ScriptRole::Release:
      Release(current);
      return;
    case ScriptRole::Standalone:
      row.call(nullptr, st.values.data());
      return;
    case ScriptRole::Document:
      // Entry points dereference the document: never hand them none, or one of the other kind.
      if (!current) {
        log.Write("[Skip]  - Function:" + shown + " [No document]\n");
      } else if (row.documentKind != 0 && row.documentKind != current->DocumentKind) {
        log.Write("[Skip]  - Function:" + shown + " [Other document kind]\n");
      } else {
        row.call(current, st.values.data());
      }
      return;
  }
}

}  // namespace

int RunScript(std::string_view path, ScriptPass pass, TimbradoBase** keep) {
  Logger log(kRunnerLog, true, false);
  Banner(log, path, pass);
  std::string text;
  if (Failed(ReadFileContents(path, text, log))) {
    log.Write("ReadFile.Failed");
    return 0;
  }
  text.resize(std::strlen(text.c_str()));
  log.Write("Text.Cleaned.Allocated: " + std::to_string(text.size()) + " bytes\n");
  log.Write("\n\n");

  TimbradoBase* current = nullptr;
  std::size_t pos = 0;
  bool more = true;
  int statements = 0;
  int misses = 0;
  while (more) {
    const std::size_t open = text.find("|>|", pos);
    if (open == std::string::npos) break;
    Statement st;
    pos = SplitStatement(text, open + 3, st, more);
    const ScriptName* row = ResolveScriptFunction(AnsiToUtf8(st.name), st.count, log);
    if (++statements > kMaxStatementIndex) more = false;
    if (!row) {
      ++misses;
      continue;
    }
    // Validation looks only: it neither creates documents nor moves logs.
    if (pass == ScriptPass::Execution) Execute(*row, st, current, log);
  }
  if (keep) *keep = current;
  else Release(current);
  return misses == 0 ? 1 : 0;
}

void ProcessScriptFile(std::string_view path) {
  if (RunScript(path, ScriptPass::Validation) == 1) RunScript(path, ScriptPass::Execution);
}

TimbradoBase* LoadScriptFile(std::string_view path) {
  TimbradoBase* doc = nullptr;
  if (RunScript(path, ScriptPass::Validation) == 1) RunScript(path, ScriptPass::Execution, &doc);
  return doc;
}

int CheckScriptFile(std::string_view path) { return RunScript(path, ScriptPass::Validation); }

}  // namespace flnx::script
