// One e-mail sent through an authenticated SMTP server: the platform's stand-in for the mail
// component of the original platform. The message is multipart/mixed in UTF-8 (a plain-text or
// HTML part, then base64 attachments); the credentials only ever travel inside TLS.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace flnx::mail {

// A failed send: libcurl's code and error text, or one of our own codes for a message that
// cannot be composed.
class MailError : public std::exception {
 public:
  MailError(std::int32_t number, std::string description)
      : number_(number), description_(std::move(description)) {}
  std::int32_t Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  std::int32_t number_;
  std::string description_;
};

enum class TransportSecurity {
  ImplicitTls,       // TLS from the first byte (smtps, port 465)
  StartTlsRequired,  // plain connect, then STARTTLS before anything else; refused when not offered
};

struct SmtpServer {
  std::string host;
  std::int32_t port = 0;  // 1..65535, anything else fails the send
  TransportSecurity security = TransportSecurity::StartTlsRequired;
  std::string user;
  std::string password;
};

struct MailContent {
  std::string from;     // one mailbox; its address is the envelope sender
  std::string to;       // mailboxes separated by "," or ";"
  std::string subject;
  std::string body;     // may be empty
  bool html = false;
  std::vector<std::string> attachments;  // file paths, attached in this order under their base names
};

inline constexpr long kConnectTimeoutSeconds = 30;
inline constexpr long kExchangeTimeoutSeconds = 300;

// Sends the message or throws MailError. TLS peer and host name are always verified against the
// system's CAs plus FLNX_CA_FILE when set. Text is UTF-8.
void SendMail(const SmtpServer& server, const MailContent& content);

}  // namespace flnx::mail
