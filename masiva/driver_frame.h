// What the three bulk-download drivers share: the opening of a call (banner, argument trace,
// certificate, key and the SAT's token) and the result file of a successful placement or
// verification, in its INI or aligned-pairs form.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/csd_info.h"
#include "stamping/openssl_handles.h"

namespace flnx::masiva {

struct MasivaSession;

// Codes every driver shares.
inline constexpr std::int32_t kCertificateFailed = -2;
inline constexpr std::int32_t kKeyFailed = -3;
inline constexpr std::int32_t kNoToken = -6;
inline constexpr std::int32_t kResultFileFailed = -13;

// What an opened call holds until it ends.
struct DriverCredentials {
  X509Ptr cert;
  EvpPkeyPtr key;
  CsdInfo info;
  std::string authorization;  // SatAuthorizationValue; never logged
};

// The opening's pieces, in the order the placement interleaves its checks with them.
// Banner, build tag, platform and "FechaHora: " line.
void WriteDriverBanner(MasivaSession& session);
// The driver's "Protocol" "HTTPS" line; registers the crypto algorithms.
void WriteDriverProtocol(MasivaSession& session, std::string_view driver);
// Reads the certificate (-2) and the key (-3) without RFC or date checks, then authenticates
// (-6 when no token came back); 0 with `out` filled.
std::int32_t OpenDriverCredentials(MasivaSession& session, std::string_view driver, std::string_view cerPath,
                                   std::string_view keyPath, std::string_view password, DriverCredentials& out);

// The whole opening of the verification and download drivers: banner, the trace line (the
// driver's name and its arguments, the password already written as "*****"), protocol, then
// credentials; -6 is preceded by the "Auth.Empty" line.
std::int32_t MasivaDriverOpening(MasivaSession& session, std::string_view driver,
                                 std::initializer_list<std::string_view> trace, std::string_view cerPath,
                                 std::string_view keyPath, std::string_view password, DriverCredentials& out);

enum class ResultForm { Skip, Ini, Pairs };
using ResultPairs = std::vector<std::pair<std::string_view, std::string_view>>;

// Chooses the form by the path and writes its line: "ResultFile.INI", "ResultFile.SimplePairs", or
// "ResultFile.Skip" for a path of 4 characters or fewer (characters, not UTF-8 bytes).
ResultForm ChooseResultForm(MasivaSession& session, std::string_view driver, std::string_view path);
// The file's text in the chosen form (line ends as LF; written in text mode).
std::string MasivaResultFileText(ResultForm form, const ResultPairs& pairs, std::string_view functionName);
// Writes the file of a form other than Skip: 0 after "File.Result.Saved", or -13 after the
// "File.Result.Save.Failed. Invalid Path or Permissions" line with the path.
std::int32_t WriteMasivaResultFile(MasivaSession& session, std::string_view driver, std::string_view path,
                                   ResultForm form, const ResultPairs& pairs, std::string_view functionName);
// Both of the above: 0 when written or skipped, -13 when the file cannot be written.
std::int32_t SaveMasivaResultFile(MasivaSession& session, std::string_view driver, std::string_view path,
                                  const ResultPairs& pairs, std::string_view functionName);

}  // namespace flnx::masiva
