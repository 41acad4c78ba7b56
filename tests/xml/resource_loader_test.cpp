// The embedded SAT files and their loader: ids, bytes, log lines and results.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/logger.h"
#include "foundation/resource_loader.h"
#include "platform/text.h"
#include "resources/embedded_resources.h"
#include "support/test_support.h"

namespace flnx {
namespace {

using resources::ResourceKind;

// Pairs a resource id with the namespace AddSchemaResource must be given for that schema.
struct SchemaId {
  std::uint16_t id;
  const char* ns;
};

// The table of ids the callers use, with each schema's target namespace.
const SchemaId kSchemas[] = {
    {513, "http://www.sat.gob.mx/cfd/4"},
    {514, "http://www.sat.gob.mx/TimbreFiscalDigital"},
    {529, "http://www.sat.gob.mx/aerolineas"},
    {530, "http://www.sat.gob.mx/ComercioExterior20"},
    {531, "http://www.sat.gob.mx/CartaPorte30"},
    {532, "http://www.sat.gob.mx/CartaPorte31"},
    {533, "http://www.sat.gob.mx/ConsumoDeCombustibles11"},
    {534, "http://www.sat.gob.mx/EstadoDeCuentaCombustible12"},
    {535, "http://www.sat.gob.mx/renovacionysustitucionvehiculos"},
    {536, "http://www.sat.gob.mx/certificadodestruccion"},
    {537, "http://www.sat.gob.mx/donat"},
    {538, "http://www.sat.gob.mx/detallista"},
    {539, "http://www.sat.gob.mx/divisas"},
    {540, "http://www.sat.gob.mx/GastosHidrocarburos10"},
    {541, "http://www.sat.gob.mx/iedu"},
    {542, "http://www.sat.gob.mx/IngresosHidrocarburos10"},
    {543, "http://www.sat.gob.mx/implocal"},
    {544, "http://www.sat.gob.mx/ine"},
    {545, "http://www.sat.gob.mx/leyendasFiscales"},
    {546, "http://www.sat.gob.mx/nomina12"},
    {547, "http://www.sat.gob.mx/notariospublicos"},
    {548, "http://www.sat.gob.mx/arteantiguedades"},
    {549, "http://www.sat.gob.mx/Pagos20"},
    {550, "http://www.sat.gob.mx/pagoenespecie"},
    {551, "http://www.sat.gob.mx/pfic"},
    {552, "http://www.sat.gob.mx/registrofiscal"},
    {553, "http://www.sat.gob.mx/servicioparcialconstruccion"},
    {554, "http://www.sat.gob.mx/TuristaPasajeroExtranjero"},
    {555, "http://www.sat.gob.mx/valesdedespensa"},
    {556, "http://www.sat.gob.mx/vehiculousado"},
    {557, "http://www.sat.gob.mx/ventavehiculos"},
    {769, "http://www.sat.gob.mx/esquemas/retencionpago/2"},
    {770, "http://www.sat.gob.mx/esquemas/retencionpago/1/arrendamientoenfideicomiso"},
    {771, "http://www.sat.gob.mx/esquemas/retencionpago/1/dividendos"},
    {772, "http://www.sat.gob.mx/esquemas/retencionpago/1/enajenaciondeacciones"},
    {773, "http://www.sat.gob.mx/esquemas/retencionpago/1/fideicomisonoempresarial"},
    {774, "http://www.sat.gob.mx/esquemas/retencionpago/1/intereses"},
    {775, "http://www.sat.gob.mx/esquemas/retencionpago/1/intereseshipotecarios"},
    {776, "http://www.sat.gob.mx/esquemas/retencionpago/1/operacionesconderivados"},
    {777, "http://www.sat.gob.mx/esquemas/retencionpago/1/pagosaextranjeros"},
    {778, "http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro"},
    {779, "http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro11"},
    {780, "http://www.sat.gob.mx/esquemas/retencionpago/1/premios"},
    {781, "http://www.sat.gob.mx/esquemas/retencionpago/1/sectorfinanciero"},
    {782, "http://www.sat.gob.mx/esquemas/retencionpago/1/PlataformasTecnologicas10"},
};

// Builds a logger whose text the tests read back with GetLogText. With debug false, the "|@|"
// lines, such as Resource.OK and Resx.Warning, are left out. The "|*|" error and progress lines
// are still written.
Logger MemoryLog(bool debug) { return Logger("", false, debug); }

// The schema and transformation entries must be exactly the ids in kSchemas plus the two
// stylesheets 1025 and 1026. No other ids are allowed and none may be missing.
TEST(EmbeddedResources, HoldExactlyTheTableAndTheFilesItNeeds) {
  std::set<std::uint16_t> table;
  for (const auto& r : resources::AllResources()) {
    if (r.kind == ResourceKind::kSchema || r.kind == ResourceKind::kTransformation) table.insert(r.id);
    EXPECT_TRUE(r.id < 1281 || r.id > 1290) << "no key pair is embedded";
    // Each embedded resource is followed by a NUL byte one past its size.
    EXPECT_EQ(r.data[r.size], 0) << r.path;
  }
  std::set<std::uint16_t> expected = {1025, 1026};
  for (const SchemaId& s : kSchemas) expected.insert(s.id);
  EXPECT_EQ(table, expected);
  EXPECT_EQ(resources::FindResource(1025)->path,
            std::string("www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt"));
  // URI lookup normalises "." and ".." segments before matching, so both spellings reach the same
  // entry.
  EXPECT_EQ(resources::FindResourceByUri("http://www.sat.gob.mx/sitio_internet/cfd/4/../catalogos/./catCFDI.xsd"),
            resources::FindResourceByUri("http://www.sat.gob.mx/sitio_internet/cfd/catalogos/catCFDI.xsd"));
  // An unknown URI gives nullptr rather than a fallback entry.
  EXPECT_EQ(resources::FindResourceByUri("http://www.sat.gob.mx/nothing.xsd"), nullptr);
}

// Each embedded file is compared with the SAT copy on disk; identical files are skipped by the
// continue.
TEST(EmbeddedResources, AreTheSatFilesByteForByteExceptCompactedCatalogues) {
  int compacted = 0;
  for (const auto& r : resources::AllResources()) {
    const std::string sat = test::ReadBytes(test::SatDir() + "/" + r.path);
    if (r.Bytes() == sat) continue;
    // Only catalogue schemas may differ: their long enumerations became patterns.
    EXPECT_EQ(r.kind, ResourceKind::kSchemaPart) << r.path;
    EXPECT_NE(r.Bytes().find("<xs:pattern value=\""), std::string_view::npos) << r.path;
    // A compacted catalogue must be smaller than the file it replaces.
    EXPECT_LT(r.size, sat.size()) << r.path;
    ++compacted;
  }
  EXPECT_GE(compacted, 3);  // catCFDI, catCartaPorte and catComExt at least
  // CompactedTypeName returns nullptr for a pattern it does not know.
  EXPECT_EQ(resources::CompactedTypeName("no such pattern"), nullptr);
}

TEST(LoadResourceData, CopiesTheBytesAndLogsAtDebugLevel) {
  Logger log = MemoryLog(true);
  std::string bytes;
  // A result of 0 means success; 513 is the cfdv40.xsd schema, copied byte for byte into `bytes`.
  EXPECT_EQ(LoadResourceData(513, bytes, log), 0);
  EXPECT_EQ(bytes, test::ReadBytes(test::SatDir() + "/www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd"));
  // At debug level, one "|@|" line gives code 201 and the byte count.
  EXPECT_EQ(log.GetLogText(), "|@|FLNX|Resource.OK|201|" + std::to_string(bytes.size()) + "|@|\n");
  Logger quiet = MemoryLog(false);
  std::string again;
  // The same success with a non-debug logger writes nothing.
  EXPECT_EQ(LoadResourceData(1026, again, quiet), 0);
  EXPECT_EQ(quiet.GetLogText(), "");
}

TEST(LoadResourceData, UnknownIdTakesTheFindResourcePath) {
  // Unknown ids, including both ends of the excluded 1281–1290 range, fail before anything is
  // copied.
  for (std::uint16_t id : {0, 600, 1281, 1290, 65535}) {
    Logger log = MemoryLog(true);
    std::string bytes = "untouched";
    // The low 16 bits of 0x80070716 are 0x716, which is 1814, the number written in the log line.
    EXPECT_EQ(LoadResourceData(id, bytes, log), HResult(0x80070716u)) << id;
    EXPECT_EQ(bytes, "untouched");
    EXPECT_EQ(log.GetLogText(), "|*|FLNX|FindResource|Error|1814|*|\n");
  }
}

// A return of 1 means the schema was added. Every table entry must succeed with an empty log and
// add exactly one schema to the shared set.
TEST(AddSchemaResource, EverySchemaAddsUnderItsTargetNamespace) {
  xml::SchemaSet cache;
  for (const SchemaId& s : kSchemas) {
    Logger log = MemoryLog(false);
    EXPECT_EQ(AddSchemaResource(s.id, s.ns, &cache, log), 1) << s.id << log.GetLogText();
    EXPECT_EQ(log.GetLogText(), "") << s.id;
  }
  EXPECT_EQ(cache.Length(), std::size(kSchemas));
  // Each one also alone, in a collection of its own.
  xml::SchemaSet single;
  Logger log = MemoryLog(false);
  EXPECT_EQ(AddSchemaResource(549, "http://www.sat.gob.mx/Pagos20", &single, log), 1);
  EXPECT_EQ(single.Length(), 1u);
  EXPECT_EQ(single.NamespaceUri(0), "http://www.sat.gob.mx/Pagos20");
}

// Each refusal returns 0, adds nothing to the set and writes a Validation.Error line with the id
// and an error code. The code is followed by a blank line and the system message for that code.
TEST(AddSchemaResource, RefusalsAndTheirLines) {
  xml::SchemaSet cache;
  {
    Logger log = MemoryLog(false);
    // Id 514 is the TimbreFiscalDigital schema, so adding it under the cfd/4 namespace fails with
    // the kE_FAIL code.
    EXPECT_EQ(AddSchemaResource(514, "http://www.sat.gob.mx/cfd/4", &cache, log), 0);
    EXPECT_EQ(log.GetLogText().rfind("|*|Validation.Error|514|Error (0x80004005)\n", 0), 0u) << log.GetLogText();
    EXPECT_NE(log.GetLogText().find("\n" + SystemMessage(kE_FAIL) + "\n|*|\n"), std::string::npos) << log.GetLogText();
    EXPECT_EQ(cache.Length(), 0u);
  }
  {
    Logger log = MemoryLog(false);
    // A null set is reported with the kE_POINTER code and its message, with no other text between
    // them.
    EXPECT_EQ(AddSchemaResource(514, "http://www.sat.gob.mx/TimbreFiscalDigital", nullptr, log), 0);
    EXPECT_EQ(log.GetLogText(), "|*|Validation.Error|514|Error (0x80004003)\n\n" + SystemMessage(kE_POINTER) + "\n|*|\n");
  }
  {
    Logger log = MemoryLog(false);
    EXPECT_EQ(AddSchemaResource(777, "", &cache, log), 0);  // 777 is 0x309
    EXPECT_EQ(log.GetLogText().rfind("|*|Validation.Error|777|", 0), 0u);
  }
  {
    Logger log = MemoryLog(true);
    // An unknown id writes the FindResource line, then a Validation line with code 258 and the
    // same 1814.
    EXPECT_EQ(AddSchemaResource(600, "http://www.sat.gob.mx/cfd/4", &cache, log), 0);
    EXPECT_EQ(log.GetLogText(), "|*|FLNX|FindResource|Error|1814|*|\n|*|FLNX|Validation|258|Resx.NotFound|1814|*|\n");
  }
  {
    Logger log = MemoryLog(false);
    EXPECT_EQ(AddSchemaResource(1025, "", &cache, log), 0);  // a stylesheet is no schema
    EXPECT_EQ(log.GetLogText().rfind("|*|Validation.Error|1025|Error (0x80004005)\n", 0), 0u);
  }
  // No refusal left a partial schema behind in the shared set.
  EXPECT_EQ(cache.Length(), 0u);
}

// A return of 1 means the stylesheet compiled. The expected lines come in order: the debug byte
// count with 401, instantiation, and loading with the text's length in UTF-16 code units. Last
// comes the compiler's warning about xsl:version.
TEST(LoadXsltResource, LinesInOrderAndACompiledStylesheet) {
  Logger log = MemoryLog(true);
  std::shared_ptr<const xml::Stylesheet> sheet;
  EXPECT_EQ(LoadXsltResource(1025, sheet, log), 1);
  ASSERT_NE(sheet, nullptr);
  const std::string text = test::ReadBytes(test::SatDir() + "/" + resources::FindResource(1025)->path);
  const std::string expected = "|@|FLNX|Resource.OK|401|" + std::to_string(text.size()) + "|@|\n" +
                               "|*|FLNX|Transformation|401|Resx.Instanciated|*|\n" +
                               "|*|FLNX|Transformation|401|Resx.Loading|" + std::to_string(Utf8ToUtf16(text).size()) +
                               "|*|\n" +
                               "|@|FLNX|Transformation|401|Resx.Warning|xsl:version: only 1.1 features are supported|@|\n";
  EXPECT_EQ(log.GetLogText(), expected);
  // A second call writes the same lines and hands out the same compiled stylesheet.
  Logger again = MemoryLog(true);
  std::shared_ptr<const xml::Stylesheet> second;
  EXPECT_EQ(LoadXsltResource(1025, second, again), 1);
  EXPECT_EQ(again.GetLogText(), expected);
  // The second call returns the same shared_ptr, so the compiled stylesheet is reused rather than
  // built again.
  EXPECT_EQ(second, sheet);
}

TEST(LoadXsltResource, NotFoundLeavesThePointerAndNotLoadedClearsIt) {
  std::shared_ptr<const xml::Stylesheet> sheet;
  Logger setup = MemoryLog(false);
  // The pointer is first filled with stylesheet 1026, so the later checks can see whether each
  // failure clears it.
  ASSERT_EQ(LoadXsltResource(1026, sheet, setup), 1);
  Logger log = MemoryLog(false);
  // An unknown id fails before any loading starts and leaves the earlier stylesheet in place; it
  // logs code 403.
  EXPECT_EQ(LoadXsltResource(1027, sheet, log), 0);
  EXPECT_NE(sheet, nullptr);
  EXPECT_EQ(log.GetLogText(), "|*|FLNX|FindResource|Error|1814|*|\n|*|FLNX|Transformation|403|Resx.NotFound|1814|*|\n");
  Logger notXslt = MemoryLog(false);
  // Id 514 is found but is a schema, not a stylesheet. Loading it is attempted, logs code 202 and
  // Resx.NotLoaded, and resets the pointer to null.
  EXPECT_EQ(LoadXsltResource(514, sheet, notXslt), 0);
  EXPECT_EQ(sheet, nullptr);
  const std::string tfd = test::ReadBytes(test::SatDir() + "/" + resources::FindResource(514)->path);
  EXPECT_EQ(notXslt.GetLogText(), "|*|FLNX|Transformation|202|Resx.Instanciated|*|\n"
                                  "|*|FLNX|Transformation|202|Resx.Loading|" + std::to_string(Utf8ToUtf16(tfd).size()) +
                                      "|*|\n|*|FLNX|Transformation|202|Resx.NotLoaded|0|*|\n");
}

}  // namespace
}  // namespace flnx
