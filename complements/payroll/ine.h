// INE 1.1: the expenses of political parties and civil associations on a CFDI 4.0 comprobante.
// One root per document, optionally with its first federal entity; further entities, each becoming
// the current one; accounting keys added to the current entity. The adders' refusals read
// "<operation> descartado; ..." without parentheses. A withholding document is refused.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

// The first Entidad (and its Contabilidad) is made only when ClaveEntidad (and the entity's
// IdContabilidad) is given, blanks counting as given.
void SetINE11(timbrado::TimbradoBase& doc, std::string_view TipoProceso, std::string_view TipoComite,
              std::string_view IdContabilidad, std::string_view ClaveEntidad, std::string_view Ambito,
              std::string_view EntidadIdContabilidad);
// The Entidad is made whatever the values; its Contabilidad only when IdContabilidad is given.
void INE11AddEntidad(timbrado::TimbradoBase& doc, std::string_view ClaveEntidad,
                     std::string_view Ambito, std::string_view IdContabilidad);
// Made also when the value is empty.
void INE11AddEntidadContabilidad(timbrado::TimbradoBase& doc, std::string_view IdContabilidad);

}  // namespace flnx::complements
