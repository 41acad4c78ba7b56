/*
 * Sends one message over SMTP through libcurl. SendMail checks the caller's texts for line breaks
 * and parses the sender and recipients. It then fills one easy handle with the server URL from
 * ServerUrl, required TLS with peer and host verification, the credentials, the envelope addresses
 * and the head lines built in mail_headers. Last it attaches a MIME tree holding the body part and
 * then one AddAttachment part per file. Every libcurl object lives in a CurlPtr or SlistBuilder
 * inside one Transfer, so a thrown MailError frees whatever was already built. Check turns libcurl
 * failures into MailError, and the server's reply code is added when it explains a refusal.
 */
#include "platform/mail/smtp_mail.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "platform/com_error.h"
#include "platform/mail/mail_headers.h"
#include "platform/settings.h"
#include "platform/system_info.h"

namespace flnx::mail {
namespace {

// One deleter serves every libcurl type used here; the overload is picked by the pointer type.
struct CurlDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
template <class T> using CurlPtr = std::unique_ptr<T, CurlDeleter>;

class SlistBuilder {
 public:
  // curl_slist_append returns the list head, or null with the old list left intact. Ownership
  // passes to the returned head by release before reset, so the unique_ptr never frees the list it
  // is about to hold again.
  void Append(const std::string& line) {
    curl_slist* grown = curl_slist_append(list_.get(), line.c_str());
    if (!grown) throw MailError(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
    list_.release();
    list_.reset(grown);
  }
  curl_slist* get() const { return list_.get(); }
  curl_slist* release() { return list_.release(); }

 private:
  CurlPtr<curl_slist> list_;
};

// Keeps libcurl's own code and text in the MailError.
void Check(CURLcode code) {
  if (code != CURLE_OK) throw MailError(code, curl_easy_strerror(code));
}

// The extra CA joins the store libcurl has already filled with the system's CAs.
CURLcode AddExtraCa(CURL*, void* sslContext, void* path) {
  // libcurl calls this with the connection's SSL_CTX and the CURLOPT_SSL_CTX_DATA pointer, which
  // here is the path text. An unreadable file fails the connection with CURLE_SSL_CACERT_BADFILE
  // instead of falling back to the system's CAs alone.
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  if (!store || X509_STORE_load_file(store, static_cast<const char*>(path)) != 1)
    return CURLE_SSL_CACERT_BADFILE;
  return CURLE_OK;
}

CurlPtr<CURLU> ServerUrl(const SmtpServer& server) {
  // The port text is made before the range check so the message can quote it; the default port 0
  // is refused here.
  const std::string port = std::to_string(server.port);
  if (server.port < 1 || server.port > 65535)
    throw MailError(CURLE_URL_MALFORMAT, "Invalid SMTP server address: port " + port + " is out of range");
  CurlPtr<CURLU> url(curl_url());
  if (!url) throw MailError(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
  std::string host = server.host;
  // An IPv6 literal needs brackets inside a URL, so "::1" becomes "[::1]" and an already bracketed
  // host is left as is. An empty host never reaches front() because find sees no colon.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  // StartTlsRequired uses plain smtp and relies on CURLOPT_USE_SSL below to force STARTTLS.
  const char* scheme = server.security == TransportSecurity::ImplicitTls ? "smtps" : "smtp";
  for (const auto& [part, value] : {std::pair{CURLUPART_SCHEME, scheme}, std::pair{CURLUPART_HOST, host.c_str()},
                                    std::pair{CURLUPART_PORT, port.c_str()}}) {
    const CURLUcode rc = curl_url_set(url.get(), part, value, 0);
    if (rc != CURLUE_OK)
      throw MailError(CURLE_URL_MALFORMAT, std::string("Invalid SMTP server address: ") + curl_url_strerror(rc));
  }
  return url;
}

void RefuseLineBreak(std::string_view field, std::string_view value) {
  if (HasLineBreak(value))
    throw MailError(kE_INVALIDARG, "Line break in the " + std::string(field) + " of the message");
}

void AddAttachment(curl_mime* mime, const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  RefuseLineBreak("attachment name", name);
  // stat also rejects directories and other non-regular files, so a bad path fails here with a
  // message naming it rather than during the transfer.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw MailError(CURLE_READ_ERROR, "Attachment file cannot be read: " + path);
  curl_mimepart* part = curl_mime_addpart(mime);
  if (!part) throw MailError(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
  // libcurl names the part after the file's base name, which also picks its content type.
  const CURLcode rc = curl_mime_filedata(part, path.c_str());
  if (rc != CURLE_OK) throw MailError(rc, std::string(curl_easy_strerror(rc)) + ": " + path);
  SlistBuilder headers;
  headers.Append(AttachmentDisposition(name));
  // With ownership passed (last argument 1) the part frees the list, so the builder lets go of it
  // only after the call succeeds.
  Check(curl_mime_headers(part, headers.get(), 1));
  headers.release();
  Check(curl_mime_encoder(part, "base64"));
}

}  // namespace

void SendMail(const SmtpServer& server, const MailContent& content) {
  // Line breaks are refused in the raw texts before any parsing, so no value can add a header line
  // of its own.
  RefuseLineBreak("sender", content.from);
  RefuseLineBreak("recipients", content.to);
  RefuseLineBreak("subject", content.subject);
  const Mailbox from = ParseMailbox(content.from);
  const std::vector<Mailbox> to = ParseMailboxList(content.to);
  if (to.empty()) throw MailError(kE_INVALIDARG, "The message has no recipient");
  // An entry such as "Name <>" parses with an empty address and is refused here.
  for (const auto& box : to)
    if (box.address.empty()) throw MailError(kE_INVALIDARG, "A recipient has no address");

  // The handle goes first: it refers to everything else until it is cleaned up.
  struct Transfer {
    CurlPtr<CURLU> url;
    SlistBuilder recipients, head;
    CurlPtr<curl_mime> mime;
    CurlPtr<CURL> curl;
  } t;
  t.url = ServerUrl(server);
  t.curl.reset(curl_easy_init());
  if (!t.curl) throw MailError(CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT));
  CURL* h = t.curl.get();
  Check(curl_easy_setopt(h, CURLOPT_CURLU, t.url.get()));
  // Only the SMTP schemes may be used, whatever the URL holds.
  Check(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps"));
  // CURLUSESSL_ALL fails the send when the server offers no STARTTLS, so the user name and
  // password never go in clear.
  Check(curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL)));
  Check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  Check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  // extraCa is a local of this function, so it outlives curl_easy_perform, as the pointer given
  // for CURLOPT_SSL_CTX_DATA requires.
  const std::string extraCa = ExtraCaFile();
  if (!extraCa.empty()) {
    Check(curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa));
    Check(curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, extraCa.c_str()));
  }
  Check(curl_easy_setopt(h, CURLOPT_USERNAME, server.user.c_str()));
  Check(curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.c_str()));
  Check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds));
  Check(curl_easy_setopt(h, CURLOPT_TIMEOUT, kExchangeTimeoutSeconds));
  // Keeps libcurl from raising signals for its timeouts inside the host process.
  Check(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  // libcurl writes a detailed message here on failure; starting empty lets the code after the
  // transfer tell whether it did.
  char errorText[CURL_ERROR_SIZE] = "";
  Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText));

  Check(curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.address.c_str()));
  for (const auto& box : to) t.recipients.Append(box.address);
  // The list stays owned by t.recipients, which lives until after the handle is cleaned up.
  Check(curl_easy_setopt(h, CURLOPT_MAIL_RCPT, t.recipients.get()));

  // For SMTP these lines form the message's top-level head, ahead of the MIME headers.
  t.head.Append(DateHeader(CurrentTime()));
  t.head.Append(FromHeader(from));
  t.head.Append(ToHeader(to));
  t.head.Append(SubjectHeader(content.subject));
  Check(curl_easy_setopt(h, CURLOPT_HTTPHEADER, t.head.get()));

  t.mime.reset(curl_mime_init(h));
  if (!t.mime) throw MailError(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
  curl_mimepart* text = curl_mime_addpart(t.mime.get());
  if (!text) throw MailError(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
  const std::string body = CanonicalLineBreaks(content.body);
  Check(curl_mime_data(text, body.data(), body.size()));
  Check(curl_mime_type(text, content.html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8"));
  // Quoted-printable keeps the UTF-8 text in 7-bit lines.
  Check(curl_mime_encoder(text, "quoted-printable"));
  for (const auto& path : content.attachments)
    if (!path.empty()) AddAttachment(t.mime.get(), path);
  Check(curl_easy_setopt(h, CURLOPT_MIMEPOST, t.mime.get()));

  const CURLcode rc = curl_easy_perform(h);
  if (rc == CURLE_OK) return;
  std::string description = errorText[0] ? errorText : curl_easy_strerror(rc);
  // The server's refusal code tells a refused recipient or message from a broken link.
  long reply = 0;
  // The code is appended only for a refusal (400 or above) that the text does not already quote.
  // For example, "Login denied" with reply 535 becomes "Login denied (server reply 535)".
  if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply) == CURLE_OK && reply >= 400 &&
      description.find(std::to_string(reply)) == std::string::npos)
    description += " (server reply " + std::to_string(reply) + ")";
  throw MailError(rc, description);
}

}  // namespace flnx::mail
