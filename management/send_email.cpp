/*
 * Sends one mail over SMTP within a logging session. SendEmail logs its arguments with the
 * password masked, refuses the first empty or header-breaking argument and notes any missing
 * attachment files. It then fills an SmtpServer and a MailContent and hands both to SendMail. The
 * result is written only on success, as 0; every refusal or failure leaves it as the caller set it
 * and shows only in the log. SendEmailCall wraps all this in a session, starts the result at 1 and
 * frees the session afterwards.
 */
#include "management/send_email.h"

#include <array>
#include <exception>
#include <filesystem>

#include "foundation/logger.h"
#include "foundation/text_ops.h"
#include "platform/com_error.h"
#include "platform/mail/mail_headers.h"
#include "platform/mail/smtp_mail.h"
#include "platform/text.h"
#include "services/static_operations.h"

namespace flnx::misc {
namespace {

// Port 465 switches to implicit TLS; every other port keeps the required STARTTLS.
constexpr std::int32_t kImplicitTlsPort = 465;

// The tag of the first argument the worker refuses, or empty when all pass.
std::string_view RefusedArgument(std::string_view server, std::int32_t port, std::string_view user,
                                 std::string_view password, std::string_view to, std::string_view from,
                                 std::string_view subject, const std::array<std::string_view, 3>& attachments) {
  // Checks run in this order and only the first failure is reported, so an empty user together
  // with an empty to gives just "SmtpUsername.Empty".
  if (server.empty()) return "SmtpServer.Empty";
  // Zero and negative ports are both refused under the one tag.
  if (port < 1) return "SmtpPort.Zero";
  if (user.empty()) return "SmtpUsername.Empty";
  if (password.empty()) return "SmtpPassword.Empty";
  if (to.empty()) return "mailTo.Empty";
  if (from.empty()) return "mailFrom.Empty";
  if (subject.empty()) return "mailSubject.Empty";
  // A line break in a value that becomes a header would let the caller write headers of its own.
  bool lineBreak = mail::HasLineBreak(to) || mail::HasLineBreak(from) || mail::HasLineBreak(subject);
  for (const auto path : attachments)
    lineBreak = lineBreak || mail::HasLineBreak(std::filesystem::path(path).filename().string());
  if (lineBreak) return "mailHeader.Invalid";
  return {};
}

}  // namespace

void SendEmail(StaticOperations& session, std::string_view server, std::int32_t port, std::string_view user,
               std::string_view password, std::string_view to, std::string_view from, std::string_view subject,
               std::string_view body, std::string_view attachment1, std::string_view attachment2,
               std::string_view attachment3, std::string_view security, std::int32_t& result) {
  session.OperationName = "SendEmail";
  Logger& log = session.Log;
  const std::string portText = FormatNumber(port, "%i");
  log.Log14("FLNX", "SendEmail", server, portText, user, kMasked, to, from, subject, body, attachment1, attachment2,
            attachment3, security);

  const std::array<std::string_view, 3> attachments = {attachment1, attachment2, attachment3};
  if (const auto tag = RefusedArgument(server, port, user, password, to, from, subject, attachments); !tag.empty()) {
    log.Log3("FLNX", "SendEmail", tag);
    return;
  }
  static constexpr std::array<std::string_view, 3> kInvalidTags = {
      "Attachment1.File.Invalid", "Attachment2.File.Invalid", "Attachment3.File.Invalid"};
  // A missing attachment is only logged: sending goes on and the path is still added to the mail.
  for (std::size_t i = 0; i < attachments.size(); ++i)
    if (!attachments[i].empty() && !FileExists(attachments[i]))
      log.Log4("FLNX", "SendEmail", kInvalidTags[i], attachments[i]);

  try {
    // STARTTLS is required from the start; security only changes a logged label, never this
    // setting.
    mail::SmtpServer smtp{std::string(server), port, mail::TransportSecurity::StartTlsRequired, std::string(user),
                          std::string(password)};
    log.Log3("FLNX", "SendEmail", "Fields.Init.OK");
    const std::string portSuffix = " (Port " + portText + ")";
    if (port == kImplicitTlsPort) {
      smtp.security = mail::TransportSecurity::ImplicitTls;
      log.Log3("FLNX", "SendEmail", "Set.SSL" + portSuffix);
    } else {
      // "Set.SSL" here is a log label only, since this branch keeps STARTTLS whatever security
      // says.
      log.Log3("FLNX", "SendEmail", (EqualsNoCase(Utf8ToAnsi(security), "ssl") ? "Set.SSL" : "Set.NOSSL") + portSuffix);
      // The credentials never travel in clear: every other port upgrades with STARTTLS first.
      log.Log3("FLNX", "SendEmail", "Set.STARTTLS" + portSuffix);
    }
    log.Log3("FLNX", "SendEmail", "Fields.Set.OK");
    log.Log3("FLNX", "SendEmail", "Fields.Update.OK");

    mail::MailContent content;
    // A body counts as HTML only when both "<html" and "</html>" appear, in any case; either one
    // alone sends plain text.
    content.html = FindNoCase(body, "<html") != kNotFound && FindNoCase(body, "</html>") != kNotFound;
    log.Log3("FLNX", "SendEmail", content.html ? "HTML.TAGS.Found" : "HTML.TAGS.NotFound");
    log.Log3("FLNX", "SendEmail", "Ready");
    content.to = std::string(to);
    content.from = std::string(from);
    content.subject = std::string(subject);
    log.Log3("FLNX", "SendEmail", content.html ? "Body.HTML" : "Body.PlainText");
    content.body = std::string(body);
    for (const auto path : attachments)
      if (!path.empty()) content.attachments.emplace_back(path);

    // Only an exception marks the send as failed; a normal return counts as success.
    mail::SendMail(smtp, content);
  } catch (const mail::MailError& e) {
    log.Log5("FLNX", "SendEmail", "Error", "0x" + FormatNumber(e.Number(), "%lX"), e.Description());
    log.Log3("FLNX", "SendEmail", "Failed");
    return;
  } catch (const std::exception& e) {
    // Any other standard exception is logged under kE_FAIL's code with its what() text.
    log.Log5("FLNX", "SendEmail", "Error", "0x" + FormatNumber(kE_FAIL, "%lX"), e.what());
    log.Log3("FLNX", "SendEmail", "Failed");
    return;
  }
  log.Log3("FLNX", "SendEmail", "Success");
  // Every earlier return leaves result untouched, so the caller's initial value stands for
  // failure.
  result = 0;
}

std::int32_t SendEmailCall(std::int32_t brandCode, const std::string& server, std::int32_t port,
                           const std::string& user, const std::string& password, const std::string& to,
                           const std::string& from, const std::string& subject, const std::string& body,
                           const std::string& attachment1, const std::string& attachment2,
                           const std::string& attachment3, const std::string& logPath,
                           const std::string& security) {
  // The HTTPS switch only shows in the session's "Protocol" line; debug comes from a ".debug" log name.
  StaticOperations session(brandCode, logPath, EqualsNoCase(Utf8ToAnsi(security), "ssl"), false, true);
  // 1 is the failure result, kept unless SendEmail reaches its success line.
  std::int32_t result = 1;
  SendEmail(session, server, port, user, password, to, from, subject, body, attachment1, attachment2, attachment3,
            security, result);
  // The session is freed once SendEmail returns; the result is read from the local variable, not
  // from the session.
  session.Free();
  return result;
}

}  // namespace flnx::misc
