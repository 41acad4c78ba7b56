// Replays recorded calls: a script is text whose statements have the call-trace form
// "|>|NAME|v1|...|vN|<|"; everything else is ignored. A run validates every statement against the
// script name table first and executes only a script that validated cleanly. Scripts are trusted
// input: they may call every operation the table holds, with any path.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::script {

enum class ScriptPass { Validation = 0, Execution = 1 };

// 1 when the file was read and every statement was found in the table, else 0. With `keep`
// given (execution pass only), the document current at the end is stored there, not released.
int RunScript(std::string_view path, ScriptPass pass, timbrado::TimbradoBase** keep = nullptr);

// Validation, then execution when validation passed.
void ProcessScriptFile(std::string_view path);
// As ProcessScriptFile, handing back the document current at the end (or null).
timbrado::TimbradoBase* LoadScriptFile(std::string_view path);
// Validation alone.
int CheckScriptFile(std::string_view path);

}  // namespace flnx::script
