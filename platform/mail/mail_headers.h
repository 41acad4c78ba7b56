// Header texts of an outgoing message: mailbox lists as callers write them ("Name <a@b>; c@d"),
// RFC 2047 encoded words for anything that is not plain ASCII, folding to short lines, the
// attachment's Content-Disposition and the Date. Input is UTF-8; output is 7-bit header text.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace flnx::mail {

struct Mailbox {
  std::string displayName;  // unquoted; empty when the caller gave a bare address
  std::string address;      // addr-spec, as the envelope carries it
};

// True when the text holds a CR or an LF: such a value would start a header of its own.
bool HasLineBreak(std::string_view text);

// Splits on "," and ";" outside double quotes and angle brackets; blank entries are dropped.
std::vector<Mailbox> ParseMailboxList(std::string_view list);
// One mailbox: "Name <addr>", "\"Name, Jr.\" <addr>", "<addr>" or a bare "addr".
Mailbox ParseMailbox(std::string_view text);

// "Name: value" lines ready for the message head, folded with CR LF + blank below 78 columns
// where the value allows it. Non-ASCII display names and subjects become encoded words.
std::string FromHeader(const Mailbox& from);
std::string ToHeader(const std::vector<Mailbox>& to);
std::string SubjectHeader(std::string_view subject);
// RFC 5322 date in local time with its offset, day and month names in English whatever the locale.
std::string DateHeader(std::time_t when);
// "Content-Disposition: attachment; filename=..." quoted for ASCII names, RFC 2231 otherwise.
std::string AttachmentDisposition(std::string_view fileName);

// "=?UTF-8?B?...?=" words of at most 75 characters, split between whole characters.
std::vector<std::string> EncodedWords(std::string_view utf8);

// Text bodies travel in canonical form: every line break as CR LF.
std::string CanonicalLineBreaks(std::string_view text);

}  // namespace flnx::mail
