// The document operations shared by both kinds answer to the withholding names and work on a
// withholding handle: namespace declarations, the Addenda (after the body, also once a complement
// container exists), the PAC user, and the result operations.
#include <gtest/gtest.h>

#include <string>

#include "builders/builders_test_util.h"
#include "document/complemento.h"
#include "document/document_registry.h"
#include "flnx/document.h"
#include "flnx/retenciones.h"
#include "support/test_support.h"

namespace flnx::test {
namespace {

TEST(RetencionesSharedOperations, WorkOnAWithholdingHandle) {
  TempDir dir;
  FLNX_HANDLE h = Retenciones_NewWithLog("2.0", "");
  timbrado::TimbradoBase& doc = *timbrado::FindDocument(h);
  FLNXRET_AddNameSpace(h, "xmlns:premios", "http://www.sat.gob.mx/esquemas/retencionpago/1/premios",
                       "http://www.sat.gob.mx/esquemas/retencionpago/1/premios/premios.xsd");
  FLNXRET_SetAddendaXML(h, "<x:Pedido xmlns:x=\"urn:x\" N=\"1\"/>");
  Retenciones_SetAddendaText_ret20(h, "texto libre");
  FLNXRET_SetUserInfo(h, "usuario", "demo");
  // A complement's container goes before the Addenda.
  timbrado::GetOrCreateComplemento(doc);

  xml::Node root = Root(doc);
  EXPECT_EQ(GetAttributeValue(root, "xmlns:premios"), "http://www.sat.gob.mx/esquemas/retencionpago/1/premios");
  EXPECT_NE(GetAttributeValue(root, "xsi:schemaLocation").find("retencionpagov2.xsd http://www.sat.gob.mx/esquemas/"
                                                               "retencionpago/1/premios "),
            std::string::npos);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"retenciones:Emisor", "retenciones:Receptor",
                                                        "retenciones:Periodo", "retenciones:Totales",
                                                        "retenciones:Complemento", "retenciones:Addenda"}));
  EXPECT_EQ(FindChildByName(root, "retenciones:Addenda").Text(), "texto libre");
  EXPECT_EQ(GetAttributeValue(doc.Dom->DocumentElement(), "usuario"), "usuario");

  FLNXRET_GetValueInFile(h, 1, (dir / "v.txt").c_str());
  EXPECT_EQ(ReadBytes(dir / "v.txt"), "FLNX_OK");
  Retenciones_GetValues(h, (dir / "all.ini").c_str(), 1);
  EXPECT_NE(ReadBytes(dir / "all.ini").find("FLNX_OK"), std::string::npos);
  FLNXRET_SaveCurrentXML(h, (dir / "r.xml").c_str());
  EXPECT_NE(ReadBytes(dir / "r.xml").find("<retenciones:Addenda>texto libre</retenciones:Addenda>"),
            std::string::npos);
  EXPECT_FALSE(doc.State.Aborted) << doc.State.AbortText.Text();
  FLNXRET_Free(h);
}

}  // namespace
}  // namespace flnx::test
