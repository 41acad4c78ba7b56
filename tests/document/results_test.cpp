// Result values by index, their lifetimes, the two result-file forms and the value file.
#include <gtest/gtest.h>

#include <string>

#include "document/result_codes.h"
#include "document/results.h"
#include "document/timbrado_base.h"
#include "document_test_util.h"
#include "support/test_support.h"

namespace flnx::timbrado {
namespace {

using test::Lines;
using test::ReadBytes;
using test::TempDir;

// Every Head here is built with brand 2, kind 1 and no log file, so its log has the seven header
// lines before any call.
struct Head : TimbradoBase {
  Head() { Construct(2, "4.0", "", 1); }
};

// Indexes 1 to 21 and 98 and 99 are valid; any other index answers "UNK". Index 2 holds an empty
// status, which counts as set, while the indexes listed below are unset.
TEST(ResultValues, ByIndex) {
  Head h;
  const std::pair<std::int32_t, const char*> cases[] = {
      {1, "FLNX_OK"}, {2, ""},    {15, "flnx250215v2.0.0.2"}, {19, "x64"}, {98, ""},
      {99, ""},       {0, "UNK"}, {-1, "UNK"},  {22, "UNK"},   {97, "UNK"}, {100, "UNK"}};
  for (const auto& [index, expected] : cases) EXPECT_EQ(GetValue(h, index), expected) << index;
  for (std::int32_t index : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 20, 21})
    EXPECT_FALSE(GetValue(h, index).HasValue()) << index;
}

// Each index from 2 to 21 reads one field of the state or the certificate data; the comma-joined
// assignments simply set one value per index.
TEST(ResultValues, EveryIndexReadsItsField) {
  Head h;
  ProcessingState& s = h.State;
  s.StatusText = "v2", h.Csd.NoCertificado = "v3", s.Sello = "v4", s.CadenaOriginal = "v5";
  s.NoCertificadoSAT = "v6", s.SelloSAT = "v7", s.CadenaTfd = "v8", s.Uuid = "v9";
  s.FechaTimbrado = "v10", h.Csd.NotBefore = "v11", h.Csd.NotAfter = "v12", s.PacId = "v13";
  s.PacDisp = "v14", s.DllVersion = "v15", s.Fecha = "v16", s.PacWarn = "v17", s.PacName = "v18";
  s.Platform = "v19", s.RfcProvCertif = "v20", s.Leyenda = "v21";
  for (std::int32_t i = 2; i <= 21; ++i)
    EXPECT_EQ(GetValue(h, i), "v" + std::to_string(i)) << i;
}

// Codes run from 0 down to -23 with gaps; a gap such as -13, any positive code and anything past
// the range all read "UNK".
TEST(ResultCodes, NamesAndUnknownCodes) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "FLNX_OK"},       {-1, "FLNX_ERROR_UNKVER"},         {-12, "FLNX_ERROR_SERVER"},
      {-13, "UNK"},         {-14, "FLNX_ERROR_MSXML"},          {-19, "FLNX_ERROR_FILLABORT"},
      {-23, "FLNX_ERROR_INVALIDRESPONSE"}, {-24, "UNK"}, {1, "UNK"}};
  for (const auto& [code, name] : cases) EXPECT_EQ(ResultCodeName(code), name) << code;
}

// Index 1 is answered from a scratch value shared by all requests, so the reference is only valid
// until the next call; field-backed values such as the status keep the same pointer until their
// field changes.
TEST(ResultValues, ScratchValueLivesUntilTheNextRequest) {
  Head h;
  const ResultText& first = GetValue(h, 1);
  EXPECT_EQ(first, "FLNX_OK");
  const char* status = GetValue(h, 2).AnsiCStr();
  // The request for index 2 rewrote the scratch value to "UNK", even though the answer came from
  // the status field.
  EXPECT_EQ(first, "UNK") << "index 1 answered the scratch value, which the next call replaced";
  EXPECT_EQ(GetValue(h, 2).AnsiCStr(), status) << "the same pointer while the status holds";
  h.OnError(-10, "otro");
  EXPECT_STREQ(GetValue(h, 2).AnsiCStr(), "otro");
}

// An unset text gives null pointers. Once set, it is converted to a single-byte form where ñ is
// 0xF1 and € is 0x80, plus a UTF-16 form, and the converted buffers are kept until a new value is
// assigned.
TEST(ResultText, ConvertedFormsAreKeptUntilReplaced) {
  ResultText t;
  EXPECT_EQ(t.AnsiCStr(), nullptr);
  EXPECT_EQ(t.WideCStr(), nullptr);
  t = "Peña €";
  const char* ansi = t.AnsiCStr();
  EXPECT_STREQ(ansi, "Pe\xF1" "a \x80");
  EXPECT_EQ(t.AnsiCStr(), ansi);
  EXPECT_EQ(std::u16string(t.WideCStr()), u"Peña €");
  // An empty string gives an empty C string, while nullopt goes back to a null pointer.
  t = "";
  EXPECT_STREQ(t.AnsiCStr(), "");
  t = std::nullopt;
  EXPECT_EQ(t.AnsiCStr(), nullptr);
}

// Format 1 writes an "[FLNX]" section followed by "NAME = value" lines for indexes 1 to 21. Format
// 0 writes "RETENCIONES_GET_NAME[i]:" padded so the value starts at column 38, with at least one
// blank. Both use "\r\n" and the single-byte encoding.
TEST(ResultFiles, IniAndFixedWidthForms) {
  TempDir dir;
  Head h;
  h.State.Uuid = "0A1B";
  h.State.PacId = "ñ";
  GetValues(h, dir / "r.ini", 1);
  GetValues(h, dir / "r.txt", 0);
  const auto ini = Lines(ReadBytes(dir / "r.ini"));
  ASSERT_EQ(ini.size(), 22u);
  EXPECT_EQ(ini[0], "[FLNX]\r");
  EXPECT_EQ(ini[1], "DESCERROR = FLNX_OK\r");
  EXPECT_EQ(ini[2], "ERROR = \r");
  EXPECT_EQ(ini[9], "SATUUID = 0A1B\r");
  EXPECT_EQ(ini[13], "SNID = \xF1\r");
  EXPECT_EQ(ini[21], "SATLEYENDA = \r");
  const auto fixed = Lines(ReadBytes(dir / "r.txt"));
  ASSERT_EQ(fixed.size(), 21u);
  // "RETENCIONES_GET_SNID[13]:" is 25 characters, so 13 blanks bring the value to column 38.
  EXPECT_EQ(fixed[12], "RETENCIONES_GET_SNID[13]:" + std::string(13, ' ') + "\xF1\r");
  EXPECT_EQ(fixed[19], "RETENCIONES_GET_SATRFCPROVCERTIF[20]: \r");
  // 38 columns plus the "\r" left by Lines give the 39-character minimum.
  for (const auto& line : fixed) EXPECT_GE(line.size(), 39u) << line;
  const auto trace = Lines(h.Log.GetLogText());
  EXPECT_EQ(trace[7], "|>|FLNX_GetValues|" + (dir / "r.ini") + "|1|<|");
  EXPECT_EQ(trace[8], "|>|FLNX_GetValues|" + (dir / "r.txt") + "|0|<|");
}

// The section header stays "[FLNX]" for brand 1 and for withholding documents; only the traced
// entry name takes the kind's key.
TEST(ResultFiles, BrandOneAndWithholdingDocumentsUseTheSameForms) {
  TempDir dir;
  TimbradoBase h;
  h.Construct(1, "2.0", "", 2);
  GetValues(h, dir / "r.ini", 1);
  EXPECT_EQ(ReadBytes(dir / "r.ini").substr(0, 8), "[FLNX]\r\n");
  EXPECT_EQ(Lines(h.Log.GetLogText()).back(), "|>|FLNXRET_GetValues|" + (dir / "r.ini") + "|1|<|");
}

// Only formats 0 and 1 write anything; any other format leaves an existing file as it was and
// creates no file.
TEST(ResultFiles, OtherFormatsWriteNothing) {
  TempDir dir;
  Head h;
  test::WriteBytes(dir / "keep.txt", "kept");
  GetValues(h, dir / "keep.txt", 2);
  GetValues(h, dir / "none.txt", -1);
  EXPECT_EQ(ReadBytes(dir / "keep.txt"), "kept");
  EXPECT_FALSE(test::PathExists(dir / "none.txt"));
}

// The value is written without a line end, and an unset value still creates the file, left empty.
TEST(ResultFiles, ValueInFileHasNoLineEnd) {
  TempDir dir;
  Head h;
  GetValueInFile(h, 1, dir / "v.txt");
  GetValueInFile(h, 9, dir / "absent.txt");
  EXPECT_EQ(ReadBytes(dir / "v.txt"), "FLNX_OK");
  EXPECT_EQ(ReadBytes(dir / "absent.txt"), "");
  EXPECT_EQ(Lines(h.Log.GetLogText())[7], "|>|FLNX_GetValueInFile|1|" + (dir / "v.txt") + "|<|");
}

// The caption and value go to standard error as "caption: value" followed by a newline.
TEST(ResultFiles, ShowValueWritesCaptionAndValueToStandardError) {
  Head h;
  testing::internal::CaptureStderr();
  ShowValue(h, 19, "Plataforma");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Plataforma: x64\n");
  EXPECT_EQ(Lines(h.Log.GetLogText())[7], "|>|FLNX_ShowValue|19|Plataforma|<|");
}

}  // namespace
}  // namespace flnx::timbrado
