// The clean-up of the working document before it is validated and sealed: the payroll levels
// that the Nómina root builder creates empty and no later builder filled are taken out, so the
// sealed document carries no empty optional element. The removal is permanent.
#pragma once

#include <string_view>

#include "platform/xml/document.h"

namespace flnx::timbrado {

class TimbradoBase;

// Logs "FinalCleanup" "Start"; on a refused or aborted document nothing more. Otherwise removes
// the empty Emisor, Percepciones, Deducciones, OtrosPagos and Incapacidades of every
// nomina12:Nomina (one "finalCleanup.Nomina12" line per name that led to a removal) and logs
// "FinalCleanup" "Finished".
void FinalCleanup(TimbradoBase& doc);

// From every element named `parentName`, removes the last child named `childName` that has no
// attribute and no child node. 1 when anything was removed, else 0. Names are qualified names
// compared exactly.
int RemoveEmptyChild(std::string_view childName, std::string_view parentName, xml::Document& document);

}  // namespace flnx::timbrado
