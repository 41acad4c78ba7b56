// The e-mail sender: one message through an authenticated SMTP server, run inside a one-shot
// service session, with the session's log as its only record (it writes no result file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx::misc {

class StaticOperations;

// The worker: checks the arguments, logs each step and sends. Sets `result` to 0 only when the
// message was sent; otherwise leaves it as it was. Texts are UTF-8; never throws.
void SendEmail(StaticOperations& session, std::string_view server, std::int32_t port, std::string_view user,
               std::string_view password, std::string_view to, std::string_view from, std::string_view subject,
               std::string_view body, std::string_view attachment1, std::string_view attachment2,
               std::string_view attachment3, std::string_view security, std::int32_t& result);

// What FLNX_SendEmail (brand 2) and Utils_SendEmail (brand 1) run: a session logging to `logPath`,
// the worker, the session's release. 0 when sent, 1 otherwise.
std::int32_t SendEmailCall(std::int32_t brandCode, const std::string& server, std::int32_t port,
                           const std::string& user, const std::string& password, const std::string& to,
                           const std::string& from, const std::string& subject, const std::string& body,
                           const std::string& attachment1, const std::string& attachment2,
                           const std::string& attachment3, const std::string& logPath,
                           const std::string& security);

}  // namespace flnx::misc
