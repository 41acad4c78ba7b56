// The platform mail layer against the SMTP stand-in: what a mail reader (Python's email package)
// makes of the message, what the server saw of the envelope and of AUTH, and each failure.
#include "platform/mail/smtp_mail.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/base64.h"
#include "mail/smtp_test_server.h"
#include "platform/com_error.h"
#include "platform/mail/mail_headers.h"
#include "platform/text.h"

namespace flnx {
namespace {

using mail::MailContent;
using mail::MailError;
using mail::SendMail;
using mail::SmtpServer;
using mail::TransportSecurity;
using test::SmtpForm;
using test::SmtpTestServer;
using test::TempDir;

// Turns a JSON array from the inspector into strings. A non-string element becomes "<null>", so a
// wrong value shows in the failed comparison instead of stopping the test at GetString.
std::vector<std::string> Strings(const rapidjson::Value& array) {
  std::vector<std::string> out;
  for (const auto& v : array.GetArray()) out.push_back(v.IsString() ? v.GetString() : "<null>");
  return out;
}

class MailTest : public ::testing::Test {
 protected:
  // Points FLNX_CA_FILE at the tests' CA before each test so the shared server's certificate
  // verifies. TearDown removes it so later tests do not inherit it.
  void SetUp() override { setenv("FLNX_CA_FILE", test::TestPki::Shared().CaCert().c_str(), 1); }
  void TearDown() override { unsetenv("FLNX_CA_FILE"); }

  static SmtpServer Account(int port, TransportSecurity security = TransportSecurity::StartTlsRequired) {
    return SmtpServer{"127.0.0.1", port, security, test::kSmtpUser, test::kSmtpPassword};
  }
  // A minimal valid message in which only the recipients vary.
  static MailContent Note(std::string to = "a@x.test") {
    MailContent c;
    c.from = "facturas@x.test";
    c.to = std::move(to);
    c.subject = "Aviso";
    c.body = "Hola";
    return c;
  }
};

TEST(MailHeaders, MailboxListsSplitOnCommaAndSemicolonOutsideQuotes) {
  struct Case {
    const char* list;
    std::vector<std::pair<std::string, std::string>> boxes;  // display name, address
  };
  // Covers blank entries between separators, a comma inside a quoted display name, escaped quotes
  // inside one, an address alone in angle brackets, and a list of separators only, which must
  // yield no mailbox.
  const Case cases[] = {
      {"a@x.test; b@x.test", {{"", "a@x.test"}, {"", "b@x.test"}}},
      {" a@x.test ,b@x.test;;c@x.test; ", {{"", "a@x.test"}, {"", "b@x.test"}, {"", "c@x.test"}}},
      {"\"P\xC3\xA9rez, Juan\" <j@x.test>; Ana <ana@x.test>", {{"P\xC3\xA9rez, Juan", "j@x.test"}, {"Ana", "ana@x.test"}}},
      {"\"say \\\"hi\\\"\" <q@x.test>", {{"say \"hi\"", "q@x.test"}}},
      {"<solo@x.test>", {{"", "solo@x.test"}}},
      {" ; , ", {}},
  };
  for (const auto& c : cases) {
    const auto boxes = mail::ParseMailboxList(c.list);
    ASSERT_EQ(boxes.size(), c.boxes.size()) << c.list;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].displayName, c.boxes[i].first) << c.list;
      EXPECT_EQ(boxes[i].address, c.boxes[i].second) << c.list;
    }
  }
}

TEST(MailHeaders, EncodedWordsStayShortAndSplitBetweenCharacters) {
  // Mixes two-, three- and four-byte UTF-8 characters with a 40-character ASCII run, so one
  // encoded word cannot hold it all and splits must fall near multi-byte characters.
  const std::string text = "Facturaci\xC3\xB3n \xE2\x82\xAC " + std::string(40, 'x') + " \xF0\x9F\x98\x80\xE2\x82\xAC\xE2\x82\xAC";
  const auto words = mail::EncodedWords(text);
  // More than one word proves the text was split at all.
  ASSERT_GT(words.size(), 1u);
  std::string joined;
  for (const auto& w : words) {
    // 75 characters is the length limit for one encoded word.
    EXPECT_LE(w.size(), 75u);
    ASSERT_EQ(w.rfind("=?UTF-8?B?", 0), 0u);
    // Skips the 10-character "=?UTF-8?B?" prefix and the 2-character "?=" suffix, so a
    // 40-character word yields 28 characters of base64.
    const auto bytes = Base64Decode(w.substr(10, w.size() - 12));
    ASSERT_TRUE(bytes) << w;
    const std::string decoded(bytes->begin(), bytes->end());
    // Every word decodes to whole UTF-8 characters on its own.
    EXPECT_EQ(Utf8ToUtf16(decoded).find(u'\uFFFD'), std::u16string::npos) << w;
    joined += decoded;
  }
  // Joined back, the words must give the exact input, with no byte lost or repeated at a split
  // point.
  EXPECT_EQ(joined, text);
}

TEST_F(MailTest, MessageReadsBackAsSentOverStartTls) {
  SmtpTestServer& server = test::SharedSmtpServer({});
  // Counting now lets the check after the loop look only at the six events these three sends add.
  const std::size_t before = server.Events().size();
  TempDir files;
  std::string binary;
  // 3000 bytes that are not text, so the attachment must go through base64 unchanged.
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  test::WriteBytes(files / "sello.bin", binary);
  test::WriteBytes(files / "factura.xml", "<?xml version=\"1.0\"?>\n<cfdi:Comprobante Total=\"1.00\"/>\n");
  // A file name with a non-ASCII character, spaces and double quotes, which the mail reader must
  // recover exactly.
  test::WriteBytes(files / "Recibo n\xC3\xBAmero \"1\".pdf", "%PDF-1.4 tiny");

  struct Case {
    const char* what;
    MailContent content;
    std::vector<std::string> attachmentNames;
  };
  MailContent html;
  html.from = "Jos\xC3\xA9 P\xC3\xA9rez <facturas@x.test>";
  html.to = "a@x.test; Se\xC3\xB1or B <b@x.test>";
  html.subject = "Facturaci\xC3\xB3n \xC3\xB1 \xE2\x82\xAC";
  html.body = "<HTML><body><p>Ma\xC3\xB1" "ana \xE2\x82\xAC 100</p></body></HTML>";
  html.html = true;
  // The empty path in the middle is skipped, so this message has two attachments, not three.
  html.attachments = {files / "sello.bin", "", files / "factura.xml"};
  MailContent plain;
  plain.from = "\"Cobranza, Norte\" <cobranza@x.test>";
  plain.to = "c@x.test";
  // Longer than one 76-character header line, with a non-ASCII character in the middle, so the
  // subject must be folded and encoded yet read back equal.
  plain.subject = std::string(120, 's') + " \xC3\xA1" + std::string(100, 't');
  // Mixes LF and CRLF endings, starts a line with a dot, which the SMTP DATA phase must escape,
  // and holds a 300-character line.
  plain.body = "line one\nline two\r\n.dot line\n" + std::string(300, 'L') + "\n";
  plain.attachments = {"", "", files / "Recibo n\xC3\xBAmero \"1\".pdf"};
  // A comma-separated recipient list and an empty body.
  MailContent empty = Note("d@x.test, e@x.test");
  empty.body.clear();
  const Case cases[] = {
      {"HTML with two attachments", html, {"sello.bin", "factura.xml"}},
      {"plain text, long subject", plain, {"Recibo n\xC3\xBAmero \"1\".pdf"}},
      {"empty body", empty, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases run one after another, so each send's message is the newest on the server.
    ASSERT_NO_THROW(SendMail(Account(server.Port()), c.content));
    const auto message = server.Messages().back();
    const auto boxes = mail::ParseMailboxList(c.content.to);
    std::vector<std::string> addresses;
    for (const auto& b : boxes) addresses.push_back(b.address);
    EXPECT_EQ(message.recipients, addresses);
    EXPECT_EQ(message.mailFrom, mail::ParseMailbox(c.content.from).address);
    EXPECT_TRUE(message.tls);

    const auto seen = server.Inspect(message);
    EXPECT_EQ(seen["subject"].GetString(), c.content.subject);
    EXPECT_EQ(seen["from_name"].GetString(), mail::ParseMailbox(c.content.from).displayName);
    EXPECT_EQ(Strings(seen["to"]), addresses);
    EXPECT_TRUE(seen["has_date"].GetBool());
    EXPECT_EQ(seen["content_type"].GetString(), std::string("multipart/mixed"));
    // Address and subject header lines must be folded to at most 76 characters, and no line may
    // exceed SMTP's 998.
    EXPECT_LE(seen["longest_address_or_subject_line"].GetInt(), 76);
    EXPECT_LE(seen["longest_line"].GetInt(), 998);
    // Every line break on the wire is CRLF, even where the body had lone LFs.
    EXPECT_FALSE(seen["bare_lf"].GetBool());
    EXPECT_TRUE(seen["defects"].GetArray().Empty());
    // Each of these headers appears exactly once.
    for (const auto& [name, count] : {std::pair{"subject", 1}, {"from", 1}, {"to", 1}, {"date", 1}})
      EXPECT_EQ(seen["header_count"][name].GetInt(), count) << name;

    const auto& parts = seen["parts"];
    // Part 0 is the body, followed by one part per non-empty attachment path.
    ASSERT_EQ(parts.Size(), 1 + c.attachmentNames.size());
    EXPECT_EQ(parts[0]["content_type"].GetString(), std::string(c.content.html ? "text/html" : "text/plain"));
    EXPECT_EQ(parts[0]["charset"].GetString(), std::string("utf-8"));
    // Both sides are brought to CRLF before comparing, so line-ending differences alone do not
    // count. For "a\nb" the \r goes in at index 1, at moves to the \n at 2, and the loop's ++at
    // resumes at 3. A \n already preceded by \r is left alone.
    std::string expectedText = c.content.body;
    for (std::size_t at = 0; (at = expectedText.find('\n', at)) != std::string::npos; ++at)
      if (at == 0 || expectedText[at - 1] != '\r') expectedText.insert(at++, "\r");
    std::string text = parts[0]["text"].GetString();
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
      if (at == 0 || text[at - 1] != '\r') text.insert(at++, "\r");
    EXPECT_EQ(text, expectedText);

    // k walks the parts after the body and, minus one, the expected names. It advances only for
    // real attachments.
    std::size_t k = 1;
    for (const auto& path : c.content.attachments) {
      if (path.empty()) continue;
      const auto& part = parts[static_cast<rapidjson::SizeType>(k)];
      EXPECT_EQ(part["filename"].GetString(), c.attachmentNames[k - 1]);
      EXPECT_EQ(part["disposition"].GetString(), std::string("attachment"));
      EXPECT_EQ(part["encoding"].GetString(), std::string("base64"));
      // The received content must hash the same as the file on disk.
      EXPECT_EQ(part["sha256"].GetString(), test::FileSha256(path));
      ++k;
    }
  }
  const auto events = server.Events();
  // Three cases, each one AUTH then one message, give six events that alternate starting with
  // auth.
  ASSERT_EQ(events.size(), before + 6);
  for (std::size_t i = before; i < events.size(); ++i) {
    const auto& e = events[i];
    EXPECT_EQ(e.kind, (i - before) % 2 ? "message" : "auth");
    if (e.kind == "auth") {
      EXPECT_TRUE(e.tls) << "AUTH before STARTTLS";
      EXPECT_TRUE(e.ok);
      EXPECT_EQ(e.login, test::kSmtpUser);
    }
  }
}

// No other test in this file uses these options, so this server's records hold only this send.
TEST_F(MailTest, LoginMechanismWhenItIsTheOnlyOneOffered) {
  SmtpTestServer& server = test::SharedSmtpServer({.mechanisms = "LOGIN"});
  // Only LOGIN is offered, so the client must pick it.
  ASSERT_NO_THROW(SendMail(Account(server.Port()), Note()));
  const auto events = server.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].mechanism, "LOGIN");
  EXPECT_TRUE(events[0].ok && events[0].tls);
  EXPECT_EQ(events[1].kind, "message");
}

TEST_F(MailTest, FailuresCarryANumberAndNothingLeaksInClear) {
  // Starts in one go the three servers the cases use, so the calls in the loop find them already
  // running.
  test::StartSharedSmtpServers({{}, {.form = SmtpForm::Plain}, {.strangerCertificate = true}});
  TempDir files;
  struct Case {
    const char* what;
    test::SmtpServerOptions server;
    std::string to;
    std::string password;
    std::vector<std::string> attachments;
    int port;  // 0: the server's
    std::int32_t number;
  };
  // The numbers are libcurl's CURLcode for each failure, and kE_INVALIDARG for recipient lists the
  // mail layer refuses. A CR LF inside the recipients must be refused rather than written into the
  // headers.
  const Case cases[] = {
      {"server without STARTTLS", {.form = SmtpForm::Plain}, "a@x.test", test::kSmtpPassword, {}, 0,
       CURLE_USE_SSL_FAILED},
      {"untrusted certificate", {.strangerCertificate = true}, "a@x.test", test::kSmtpPassword, {}, 0,
       CURLE_PEER_FAILED_VERIFICATION},
      {"535 at AUTH", {}, "a@x.test", "wrong", {}, 0, CURLE_LOGIN_DENIED},
      {"550 at RCPT", {}, "a@x.test; refuse550@x.test", test::kSmtpPassword, {}, 0, CURLE_SEND_ERROR},
      {"554 at DATA", {}, "refuse554@x.test", test::kSmtpPassword, {}, 0, CURLE_WEIRD_SERVER_REPLY},
      {"dropped connection", {}, "drop@x.test", test::kSmtpPassword, {}, 0, CURLE_RECV_ERROR},
      {"missing attachment", {}, "a@x.test", test::kSmtpPassword, {files / "missing.xml"}, 0, CURLE_READ_ERROR},
      {"port above 65535", {}, "a@x.test", test::kSmtpPassword, {}, 70000, CURLE_URL_MALFORMAT},
      {"no recipient", {}, " ; ", test::kSmtpPassword, {}, 0, kE_INVALIDARG},
      {"line break in the recipients", {}, "a@x.test\r\nBcc: z@x.test", test::kSmtpPassword, {}, 0, kE_INVALIDARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpTestServer& server = test::SharedSmtpServer(c.server);
    const std::size_t before = server.Events().size();
    MailContent content = Note(c.to);
    content.attachments = c.attachments;
    // A case port of 0 takes the server's. 70000 is passed on unchanged so it reaches the URL
    // check.
    SmtpServer account = Account(c.port ? c.port : server.Port());
    account.password = c.password;
    try {
      SendMail(account, content);
      // Reaching here means SendMail returned. The failure is recorded and the loop goes on to the
      // next case.
      ADD_FAILURE() << "sent";
    } catch (const MailError& e) {
      EXPECT_EQ(e.Number(), c.number) << e.Description();
      EXPECT_FALSE(e.Description().empty());
    }
    const auto events = server.Events();
    // Whatever the failure, no message may be recorded, and any AUTH attempt must have come after
    // TLS.
    for (std::size_t i = before; i < events.size(); ++i) {
      EXPECT_NE(events[i].kind, "message");
      if (events[i].kind == "auth") {
        EXPECT_TRUE(events[i].tls) << "credentials sent in clear";
      }
    }
  }
}

}  // namespace
}  // namespace flnx
