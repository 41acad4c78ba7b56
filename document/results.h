// Reading a document's results: one value by index, one value into a file or onto standard error,
// all values into a result file, and the dump its log receives at release. None of these is gated.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/result_text.h"

namespace flnx::timbrado {

class TimbradoBase;

// The field behind an index. Index 1 and an index without a value answer the document's scratch
// value, which the next call replaces; 98 and 99 answer an empty text.
const ResultText& GetValue(TimbradoBase& doc, std::int32_t index);
void GetValueInFile(TimbradoBase& doc, std::int32_t index, std::string_view path);
// Caption and value on standard error: the message box of a desktop host has no place here.
void ShowValue(TimbradoBase& doc, std::int32_t index, std::string_view caption);
// Format 0: fixed-width lines; 1: INI form; any other format writes nothing.
void GetValues(TimbradoBase& doc, std::string_view path, std::int32_t format);
void WriteResultsDump(TimbradoBase& doc);

}  // namespace flnx::timbrado
