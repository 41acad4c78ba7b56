// FLNX_SendEmail / Utils_SendEmail against the SMTP stand-in: the message a mail reader sees, the
// session log line by line, every refusal and failure, and the password kept out of every log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

#include "flnx/mail.h"
#include "mail/smtp_test_server.h"
#include "platform/text.h"

namespace flnx {
namespace {

using test::SmtpForm;
using test::SmtpTestServer;
using test::TempDir;

// What a call passes, in UTF-8; the narrow call converts to Windows-1252, the wide one to UTF-16.
struct Call {
  // The defaults form a call that passes every check against the default server, so each test
  // changes only the fields it is about.
  std::string server = "127.0.0.1";
  // Tests must set this to the server's port; 0 itself is refused with SmtpPort.Zero.
  std::int32_t port = 0;
  std::string user = test::kSmtpUser;
  std::string password = test::kSmtpPassword;
  std::string to = "a@x.test";
  std::string from = "facturas@x.test";
  std::string subject = "Aviso";
  std::string body = "Hola";
  // Empty attachments are passed as empty strings, not null, and the worker skips them.
  std::string attachment1, attachment2, attachment3;
  std::string logPath;
  std::string security = "tls";
};

// Wide and UtilsWide call the UTF-16 exports; the other three call the Windows-1252 exports.
enum class Form { Narrow, NarrowSc, Wide, UtilsNarrow, UtilsWide };

// Converts the twelve texts in the exports' parameter order, with the port placed between server
// and user. The converted strings live in local arrays until the call returns, so the c_str
// pointers stay valid.
std::int32_t Send(const Call& c, Form form = Form::Narrow) {
  if (form == Form::Wide || form == Form::UtilsWide) {
    std::u16string w[12];
    const std::string* texts[12] = {&c.server, &c.user,        &c.password,    &c.to,          &c.from,    &c.subject,
                                    &c.body,   &c.attachment1, &c.attachment2, &c.attachment3, &c.logPath, &c.security};
    for (int i = 0; i < 12; ++i) w[i] = Utf8ToUtf16(*texts[i]);
    // Both wide exports share one signature, so one function pointer can hold either.
    auto* send = form == Form::Wide ? &FLNX_SendEmailW : &Utils_SendEmailW;
    return send(w[0].c_str(), c.port, w[1].c_str(), w[2].c_str(), w[3].c_str(), w[4].c_str(), w[5].c_str(),
                w[6].c_str(), w[7].c_str(), w[8].c_str(), w[9].c_str(), w[10].c_str(), w[11].c_str());
  }
  std::string a[12];
  const std::string* texts[12] = {&c.server, &c.user,        &c.password,    &c.to,          &c.from,    &c.subject,
                                  &c.body,   &c.attachment1, &c.attachment2, &c.attachment3, &c.logPath, &c.security};
  for (int i = 0; i < 12; ++i) a[i] = Utf8ToAnsi(*texts[i]);
  auto* send = form == Form::Narrow ? &FLNX_SendEmail : form == Form::NarrowSc ? &FLNX_SendEmail_sc : &Utils_SendEmail;
  return send(a[0].c_str(), c.port, a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str(),
              a[6].c_str(), a[7].c_str(), a[8].c_str(), a[9].c_str(), a[10].c_str(), a[11].c_str());
}

// The log's lines (UTF-8, without the CR LF).
std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  // Logs are written in the narrow code page and converted to UTF-8 here, so the expectations can
  // be written in UTF-8.
  std::istringstream in(AnsiToUtf8(test::ReadBytes(path)));
  std::string line;
  while (std::getline(in, line)) {
    // Every line, including the last, must end in CR LF. getline strips the LF, and the CR is
    // checked and then removed.
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line without CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The worker's lines after its call line, as their fields after "FLNX|SendEmail|".
std::vector<std::string> WorkerSteps(const std::vector<std::string>& lines) {
  // The first SendEmail line echoes the arguments and is skipped. Each later line loses the
  // 18-character prefix and the 3-character "|*|" suffix: "|*|FLNX|SendEmail|Ready|*|" has 26
  // characters, and substr(18, 26-21) gives "Ready".
  std::vector<std::string> steps;
  bool seenCall = false;
  for (const auto& line : lines) {
    if (line.rfind("|*|FLNX|SendEmail|", 0) != 0) continue;
    if (!seenCall) {
      seenCall = true;
      continue;
    }
    steps.push_back(line.substr(18, line.size() - 21));
  }
  return steps;
}

// The lines of a call that passes its checks, up to the send.
std::vector<std::string> StepsToSend(std::int32_t port, std::string_view sslLine, bool html = false) {
  // For port 2525 with "Set.NOSSL" this yields Fields.Init.OK, "Set.NOSSL (Port 2525)",
  // "Set.STARTTLS (Port 2525)", the two Fields steps, the HTML step, Ready and the body step.
  // Callers append the outcome.
  const std::string suffix = " (Port " + std::to_string(port) + ")";
  std::vector<std::string> steps = {"Fields.Init.OK", std::string(sslLine) + suffix};
  // Port 465 uses implicit TLS, so it gets no STARTTLS step.
  if (port != 465) steps.push_back("Set.STARTTLS" + suffix);
  steps.insert(steps.end(), {"Fields.Set.OK", "Fields.Update.OK", html ? "HTML.TAGS.Found" : "HTML.TAGS.NotFound",
                             "Ready", html ? "Body.HTML" : "Body.PlainText"});
  return steps;
}

class SendEmailTest : public ::testing::Test {
 protected:
  // Makes the library trust the test CA. The 1 overwrites any inherited value, and TearDown
  // removes it so later tests start without it.
  void SetUp() override { setenv("FLNX_CA_FILE", test::TestPki::Shared().CaCert().c_str(), 1); }
  void TearDown() override { unsetenv("FLNX_CA_FILE"); }

  // Every log the test wrote is free of the SMTP password.
  void ExpectNoPasswordIn(const std::string& logPath) {
    // Reads the raw bytes, before any conversion, so a password in any form of the log would be
    // found.
    const std::string text = test::ReadBytes(logPath);
    EXPECT_EQ(text.find(test::kSmtpPassword), std::string::npos) << logPath;
    // Also catches the wrong password used in the AUTH-refusal case.
    EXPECT_EQ(text.find("wrong-password"), std::string::npos) << logPath;
  }

  // Holds each test's attachments and log files.
  TempDir dir_;
};

TEST_F(SendEmailTest, HtmlMessageWithAttachmentsOneAndThreeReadsBackNarrowAndWide) {
  SmtpTestServer& server = test::SharedSmtpServer({});
  std::string binary;
  // 5000 bytes of a pattern covering every byte value, so the attachment's checksum tests binary
  // transfer.
  for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 131 + i / 7) & 0xFF);
  test::WriteBytes(dir_ / "sello.bin", binary);
  test::WriteBytes(dir_ / "factura.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante Total=\"1160.00\"/>\n");

  struct Case {
    Form form;
    std::string security;
    std::string sslLine;
    std::string client;  // the session's "Client" line names the brand
  };
  // Security is compared without regard to case: "SSL" and "ssl" give Set.SSL, while "tls", "" and
  // "anything" give Set.NOSSL. FLNX_ exports log the ProUpgraded client, Utils_ exports Legacy.
  const Case cases[] = {
      {Form::Narrow, "tls", "Set.NOSSL", "ProUpgraded"},
      {Form::Wide, "", "Set.NOSSL", "ProUpgraded"},
      {Form::NarrowSc, "SSL", "Set.SSL", "ProUpgraded"},
      {Form::UtilsNarrow, "anything", "Set.NOSSL", "Legacy"},
      {Form::UtilsWide, "ssl", "Set.SSL", "Legacy"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.security + " form " + std::to_string(static_cast<int>(c.form)));
    const std::size_t before = server.Events().size();
    Call call;
    call.port = server.Port();
    call.to = "a@x.test; b@x.test";
    call.subject = "Facturaci\xC3\xB3n \xC3\xB1 \xE2\x82\xAC";
    call.body = "<html><body><p>Factura \xE2\x82\xAC 1,160.00 \xE2\x80\x94 ma\xC3\xB1" "ana</p></body></html>";
    call.attachment1 = dir_ / "sello.bin";
    call.attachment3 = dir_ / "factura.xml";
    call.security = c.security;
    call.logPath = dir_ / ("send" + std::to_string(++n) + ".log");
    ASSERT_EQ(Send(call, c.form), 0);

    const auto events = server.Events();
    // Each send adds exactly two events, an AUTH and then the message.
    ASSERT_EQ(events.size(), before + 2);
    EXPECT_EQ(events[before].kind, "auth");
    EXPECT_TRUE(events[before].ok);
    // Even with NOSSL, AUTH must happen only after the STARTTLS upgrade.
    EXPECT_TRUE(events[before].tls) << "AUTH before STARTTLS";
    const auto& message = events[before + 1];
    EXPECT_EQ(message.mailFrom, "facturas@x.test");
    EXPECT_EQ(message.recipients, (std::vector<std::string>{"a@x.test", "b@x.test"}));
    const auto seen = server.Inspect(message);
    EXPECT_EQ(seen["subject"].GetString(), call.subject);
    const auto& parts = seen["parts"];
    // The body part plus attachments one and three; the empty second attachment adds no part.
    ASSERT_EQ(parts.Size(), 3u);
    EXPECT_EQ(parts[0]["content_type"].GetString(), std::string("text/html"));
    EXPECT_EQ(parts[0]["charset"].GetString(), std::string("utf-8"));
    EXPECT_EQ(parts[0]["text"].GetString(), call.body);
    EXPECT_EQ(parts[1]["filename"].GetString(), std::string("sello.bin"));
    EXPECT_EQ(parts[1]["sha256"].GetString(), test::FileSha256(call.attachment1));
    EXPECT_EQ(parts[2]["filename"].GetString(), std::string("factura.xml"));
    EXPECT_EQ(parts[2]["sha256"].GetString(), test::FileSha256(call.attachment3));

    const auto lines = LogLines(call.logPath);
    auto expected = StepsToSend(call.port, c.sslLine, true);
    expected.push_back("Success");
    EXPECT_EQ(WorkerSteps(lines), expected);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "|*|FLNX|Client|" + c.client + "|*|"), lines.end());
    // The Protocol line reads HTTPS only with Set.SSL.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        std::string("|*|FLNX|Protocol|") + (c.sslLine == "Set.SSL" ? "HTTPS" : "HTTP") + "|*|"),
              lines.end());
    ExpectNoPasswordIn(call.logPath);
  }
}

TEST_F(SendEmailTest, PlainTextCallLogsEveryStepInOrder) {
  SmtpTestServer& server = test::SharedSmtpServer({});
  test::WriteBytes(dir_ / "uno.txt", "uno");
  test::WriteBytes(dir_ / "dos.pdf", "%PDF-1.4");
  Call call;
  call.port = server.Port();
  call.to = "Cliente <c@x.test>";
  call.from = "Facturas <facturas@x.test>";
  call.subject = "Su factura";
  // The body contains "<HTML" but no closing tag, so it is sent as text/plain.
  call.body = "Ver <HTML adjunto, sin cierre";  // "<html" alone is no HTML body
  call.attachment1 = dir_ / "uno.txt";
  call.attachment2 = dir_ / "dos.pdf";
  call.logPath = dir_ / "plain.log";
  ASSERT_EQ(Send(call), 0);

  const auto lines = LogLines(call.logPath);
  const std::string port = std::to_string(call.port);
  const std::vector<std::string> banner = {
      "FLNX",
      "flnx250215v2.0.0.2",
      "Plataforma: x64 (409600B)",
  };
  // Guards the slice below, which reads the first three lines.
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), banner);
  const auto call_line = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.rfind("|*|FLNX|SendEmail|", 0) == 0; });
  ASSERT_NE(call_line, lines.end());
  const std::vector<std::string> expected = {
      "|*|FLNX|SendEmail|127.0.0.1|" + port + "|mailer@x.test|*****|Cliente <c@x.test>|Facturas <facturas@x.test>|"
          "Su factura|Ver <HTML adjunto, sin cierre|" + call.attachment1 + "|" + call.attachment2 + "||tls|*|",
      "|*|FLNX|SendEmail|Fields.Init.OK|*|",
      "|*|FLNX|SendEmail|Set.NOSSL (Port " + port + ")|*|",
      "|*|FLNX|SendEmail|Set.STARTTLS (Port " + port + ")|*|",
      "|*|FLNX|SendEmail|Fields.Set.OK|*|",
      "|*|FLNX|SendEmail|Fields.Update.OK|*|",
      "|*|FLNX|SendEmail|HTML.TAGS.NotFound|*|",
      "|*|FLNX|SendEmail|Ready|*|",
      "|*|FLNX|SendEmail|Body.PlainText|*|",
      "|*|FLNX|SendEmail|Success|*|",
      "|*|Memory|Free|*|",
  };
  EXPECT_EQ(std::vector<std::string>(call_line, lines.end()), expected);
  const auto seen = server.Inspect(server.Messages().back());
  EXPECT_EQ(seen["parts"][0]["content_type"].GetString(), std::string("text/plain"));
  EXPECT_EQ(seen["parts"].Size(), 3u);
  ExpectNoPasswordIn(call.logPath);
}

TEST_F(SendEmailTest, ImplicitTlsOnPort465WhateverSecuritySays) {
  // 465 is a privileged port, so the test skips itself where it cannot bind it.
  if (!test::CanBindPrivilegedPorts()) GTEST_SKIP() << "binding 127.0.0.1:465 needs root (CI runs as root)";
  SmtpTestServer& server = test::SharedSmtpServer({.form = SmtpForm::Implicit, .port = 465, .mechanisms = "LOGIN"});
  Call call;
  call.port = 465;
  // "none" is ignored on port 465; the steps still say Set.SSL, with no STARTTLS.
  call.security = "none";
  call.logPath = dir_ / "465.log";
  ASSERT_EQ(Send(call), 0);
  auto expected = StepsToSend(465, "Set.SSL");
  expected.push_back("Success");
  EXPECT_EQ(WorkerSteps(LogLines(call.logPath)), expected);
  const auto events = server.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].mechanism, "LOGIN");
  EXPECT_TRUE(events[0].ok && events[0].tls);
  EXPECT_TRUE(events[1].tls);
  ExpectNoPasswordIn(call.logPath);
}

TEST_F(SendEmailTest, EveryRefusalAndFailureReturnsOneAndSendsNothing) {
  const test::SmtpServerOptions plain{.form = SmtpForm::Plain}, stranger{.strangerCertificate = true};
  // Starts the default, no-STARTTLS and foreign-certificate servers up front; cases pick one by
  // its options.
  test::StartSharedSmtpServers({{}, plain, stranger});
  const int port = test::SharedSmtpServer({}).Port();
  const std::string real = dir_ / "real.xml", missing = dir_ / "missing.xml";
  test::WriteBytes(real, "<a/>");
  // Failures after the checks log every step to the send, any head steps before them, then the
  // error and Failed. Missing attachment paths go first, ahead of Fields.Init.OK.
  auto failed = [](int sendPort, std::string error, std::vector<std::string> head = {}) {
    auto steps = StepsToSend(sendPort, "Set.NOSSL");
    steps.insert(steps.begin(), head.begin(), head.end());
    steps.push_back(std::move(error));
    steps.push_back("Failed");
    return steps;
  };
  struct Case {
    const char* what;
    std::function<void(Call&)> change;
    std::vector<std::string> steps;  // an "Error|0x.." step matches the start of the line
    test::SmtpServerOptions server = {};
  };
  const Case cases[] = {
      {"empty server", [](Call& c) { c.server.clear(); }, {"SmtpServer.Empty"}},
      {"port 0", [](Call& c) { c.port = 0; }, {"SmtpPort.Zero"}},
      {"negative port", [](Call& c) { c.port = -25; }, {"SmtpPort.Zero"}},
      {"empty user and password", [](Call& c) { c.user.clear(), c.password.clear(); }, {"SmtpUsername.Empty"}},
      {"empty password", [](Call& c) { c.password.clear(); }, {"SmtpPassword.Empty"}},
      {"empty to", [](Call& c) { c.to.clear(); }, {"mailTo.Empty"}},
      {"empty from", [](Call& c) { c.from.clear(); }, {"mailFrom.Empty"}},
      {"empty subject before a bad to", [](Call& c) { c.subject.clear(), c.to += "\n"; }, {"mailSubject.Empty"}},
      {"CR in to", [](Call& c) { c.to = "a@x.test\rBcc: z@x.test"; }, {"mailHeader.Invalid"}},
      {"LF in from", [](Call& c) { c.from = "f@x.test\nBcc: z@x.test"; }, {"mailHeader.Invalid"}},
      {"CR LF in subject", [](Call& c) { c.subject = "Hola\r\nBcc: z@x.test"; }, {"mailHeader.Invalid"}},
      {"LF in an attachment's name", [](Call& c) { c.attachment3 = "/tmp/a\nContent-Type: x.xml"; },
       {"mailHeader.Invalid"}},
      {"missing attachment", [&](Call& c) { c.attachment1 = real, c.attachment2 = missing; },
       failed(port, "Error|0x1A", {"Attachment2.File.Invalid|" + missing})},
      {"server without STARTTLS", [](Call&) {}, failed(test::SharedSmtpServer(plain).Port(), "Error|0x40"), plain},
      {"535 at AUTH", [](Call& c) { c.password = "wrong-password"; }, failed(port, "Error|0x43")},
      {"550 at RCPT", [](Call& c) { c.to = "a@x.test, refuse550@x.test"; }, failed(port, "Error|0x37")},
      {"554 at DATA", [](Call& c) { c.to = "refuse554@x.test"; }, failed(port, "Error|0x8")},
      {"dropped connection", [](Call& c) { c.to = "drop@x.test"; }, failed(port, "Error|0x38")},
      {"untrusted certificate", [](Call&) {}, failed(test::SharedSmtpServer(stranger).Port(), "Error|0x3C"), stranger},
      {"port above 65535", [](Call& c) { c.port = 70000; }, failed(70000, "Error|0x3")},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpTestServer& server = test::SharedSmtpServer(c.server);
    const std::size_t before = server.Events().size();
    Call call;
    call.port = server.Port();
    call.logPath = dir_ / ("fail" + std::to_string(++n) + ".log");
    c.change(call);
    EXPECT_EQ(Send(call), 1);
    const auto steps = WorkerSteps(LogLines(call.logPath));
    ASSERT_EQ(steps.size(), c.steps.size()) << ::testing::PrintToString(steps);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // Error steps carry detail after the code, so only the prefix plus "|" is compared. That
      // keeps "Error|0x3" from matching "Error|0x38|...".
      if (c.steps[i].rfind("Error|", 0) == 0)
        EXPECT_EQ(steps[i].rfind(c.steps[i] + "|", 0), 0u) << steps[i];
      else
        EXPECT_EQ(steps[i], c.steps[i]);
    }
    const auto events = server.Events();
    // No case may deliver a message, and any AUTH that happened must have been over TLS.
    for (std::size_t i = before; i < events.size(); ++i) {
      EXPECT_NE(events[i].kind, "message");
      EXPECT_TRUE(events[i].kind != "auth" || events[i].tls) << "credentials sent in clear";
    }
    ExpectNoPasswordIn(call.logPath);
  }
}

TEST_F(SendEmailTest, CProgramSendsThroughTheSharedLibrary) {
  SmtpTestServer& server = test::SharedSmtpServer({});
  const std::size_t before = server.Messages().size();
  test::WriteBytes(dir_ / "adjunto.xml", "<a/>");
  // Runs the C program, which makes two sending calls and four refused ones. Its stderr is
  // captured so failure messages appear in the test output.
  const auto run = test::Run(std::string(SEND_EMAIL_ABI) + " " + std::to_string(server.Port()) + " " +
                             test::ShellQuote(test::kSmtpUser) + " " + test::ShellQuote(test::kSmtpPassword) + " " +
                             test::ShellQuote(dir_.path()) + " " + test::ShellQuote(dir_ / "adjunto.xml") + " 2>&1");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const auto messages = server.Messages();
  // Only the narrow and wide sends arrive; the refusals add nothing.
  ASSERT_EQ(messages.size(), before + 2);
  for (std::size_t i = before; i < messages.size(); ++i)
    EXPECT_EQ(server.Inspect(messages[i])["subject"].GetString(), std::string("Facturaci\xC3\xB3n \xC3\xB1 \xE2\x82\xAC"));
  // The first message is the narrow call, whose first attachment is the file given as the last
  // argument.
  EXPECT_EQ(server.Inspect(messages[before])["parts"][1]["filename"].GetString(), std::string("adjunto.xml"));
  for (const char* log : {"narrow.log", "wide.log"}) {
    const auto steps = WorkerSteps(LogLines(dir_ / log));
    ASSERT_FALSE(steps.empty()) << log;
    EXPECT_EQ(steps.back(), "Success") << log;
    ExpectNoPasswordIn(dir_ / log);
  }
}

}  // namespace
}  // namespace flnx
