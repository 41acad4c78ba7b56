// What the Nómina 1.2 rows share: the current Nómina, its levels, and the replacement of a level
// where it stands.
#pragma once

#include "document/builder_kit.h"
#include "foundation/dom_helpers.h"

namespace flnx::complements::nomina12 {

using namespace timbrado::kit;
using timbrado::CfdiDocument;
using timbrado::CfdiPrototype;
using timbrado::TimbradoBase;

inline constexpr auto kNomina = At<&CfdiDocument::CurrentNomina12>;

// The current Nómina's first level of the name.
template <QName Name>
xml::Node Level(TimbradoBase& doc) {
  return FindChildByName(kNomina(doc), Name.view());
}

// Hook of the rows that replace a level: the new element takes the place of the first child
// named `row.child` of the row's parent, and whatever the old one held goes with it.
void ReplaceLevel(TimbradoBase& doc, const Builder& row, Args args);

}  // namespace flnx::complements::nomina12
