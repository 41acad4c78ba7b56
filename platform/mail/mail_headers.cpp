/*
 * Builds mail header lines and parses address lists. Display names and subjects that are not plain
 * printable ASCII become base64 UTF-8 encoded words. MailboxTokens and EncodedWords produce
 * tokens, and Fold joins them onto lines of at most 76 characters where each token allows.
 * Addresses are split at commas or semicolons outside quotes and angle brackets. The file also
 * writes local-time Date lines with a numeric offset and RFC 2231 filenames for attachments, and
 * turns every line break into CR LF.
 */
#include "platform/mail/mail_headers.h"

#include <openssl/evp.h>

#include <cstdio>

namespace flnx::mail {
namespace {

// Lines that hold encoded words must stay within 76 characters; 39 bytes give 52 base64
// characters, so "Subject: " plus one whole word still fits on the first line.
constexpr std::size_t kMaxLine = 76;
// Each word is 10 characters of "=?UTF-8?B?", 52 of base64 and 2 of "?=", 64 in all, so "Subject:
// " plus one word is 73.
constexpr std::size_t kBytesPerWord = 39;

// Tab and DEL count as not plain, as do all bytes above 0x7E.
bool IsPlainAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// Plain ASCII that no reader could take for an encoded word.
bool CanStayLiteral(std::string_view text) {
  return IsPlainAscii(text) && text.find("=?") == std::string_view::npos;
}

std::string_view TrimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// EVP_EncodeBlock writes a terminating NUL, hence the extra byte, and returns the length without
// it; 39 input bytes give 52 characters.
std::string Base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A malformed lead byte, a sequence cut off by the end, or a bad continuation byte all count as
// one byte, so callers always advance. A lead byte of 0xE2 gives 3 when two continuation bytes
// follow.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (at + n > text.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return n;
}

// "Name: t1 t2 ..." with a fold (CR LF and a blank) before any token that would pass kMaxLine.
std::string Fold(std::string_view name, const std::vector<std::string>& tokens) {
  std::string out(name);
  out += ':';
  std::size_t lineLength = out.size();
  bool lineHasToken = false;
  for (const auto& token : tokens) {
    // The first token always joins the header line, and no token is split, so a single token
    // longer than the limit still makes a long line.
    if (lineHasToken && lineLength + 1 + token.size() > kMaxLine) {
      out += "\r\n";
      // The blank that follows the CR LF is added by the next step, and it counts toward the new
      // line's length.
      lineLength = 0;
    }
    out += ' ';
    out += token;
    lineLength += 1 + token.size();
    lineHasToken = true;
  }
  return out;
}

std::string QuotedString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Any of these specials, including '.', forces a quoted-string.
bool NeedsQuoting(std::string_view phrase) {
  return phrase.find_first_of("()<>[]:;@\\,.\"") != std::string_view::npos;
}

// A mailbox as header tokens: the display name (literal, quoted or encoded) and "<address>".
std::vector<std::string> MailboxTokens(const Mailbox& box) {
  // Without a display name the address is written bare, without angle brackets.
  if (box.displayName.empty()) return {box.address};
  std::vector<std::string> tokens;
  if (CanStayLiteral(box.displayName))
    tokens.push_back(NeedsQuoting(box.displayName) ? QuotedString(box.displayName) : box.displayName);
  else
    tokens = EncodedWords(box.displayName);
  tokens.push_back("<" + box.address + ">");
  return tokens;
}

}  // namespace

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// A backslash escapes only inside quotes, and empty entries are skipped. "\"Doe, J\" <j@x>, k@y"
// yields two mailboxes, because the first comma is quoted.
std::vector<Mailbox> ParseMailboxList(std::string_view list) {
  std::vector<Mailbox> out;
  bool quoted = false, escaped = false, angle = false;
  std::size_t start = 0;
  auto take = [&](std::size_t end) {
    const auto entry = TrimBlanks(list.substr(start, end - start));
    if (!entry.empty()) out.push_back(ParseMailbox(entry));
    start = end + 1;
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (escaped) {
      escaped = false;
    } else if (quoted) {
      if (c == '\\') escaped = true;
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '<') {
      angle = true;
    } else if (c == '>') {
      angle = false;
    } else if ((c == ',' || c == ';') && !angle) {
      take(i);
    }
  }
  // Takes the text after the last separator, or the whole list when there is none.
  take(list.size());
  return out;
}

// The address comes from the last '<' up to a closing '>'. Text without that shape becomes the
// address as a whole, with no display name. A quoted name is unquoted and unescaped; an unquoted
// one is kept as written.
Mailbox ParseMailbox(std::string_view text) {
  text = TrimBlanks(text);
  Mailbox box;
  const auto open = text.rfind('<');
  if (open == std::string_view::npos || text.back() != '>') {
    box.address = std::string(text);
    return box;
  }
  box.address = std::string(TrimBlanks(text.substr(open + 1, text.size() - open - 2)));
  std::string_view name = TrimBlanks(text.substr(0, open));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
    for (std::size_t i = 0; i < name.size(); ++i) {
      // A backslash at the very end is kept as a literal character.
      if (name[i] == '\\' && i + 1 < name.size()) ++i;
      box.displayName += name[i];
    }
  } else {
    box.displayName = std::string(name);
  }
  return box;
}

// Words hold at most 39 bytes and never split a UTF-8 sequence. The first sequence is always taken
// so each word holds something. 40 ASCII bytes become words of 39 and 1 bytes, and fourteen 3-byte
// characters become 13 and 1. Empty text gives no words.
std::vector<std::string> EncodedWords(std::string_view utf8) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t end = at;
    while (end < utf8.size()) {
      const std::size_t n = Utf8SequenceLength(utf8, end);
      if (end + n - at > kBytesPerWord && end > at) break;
      end += n;
    }
    words.push_back("=?UTF-8?B?" + Base64(utf8.substr(at, end - at)) + "?=");
    at = end;
  }
  return words;
}

std::string FromHeader(const Mailbox& from) { return Fold("From", MailboxTokens(from)); }

std::string ToHeader(const std::vector<Mailbox>& to) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < to.size(); ++i) {
    auto box = MailboxTokens(to[i]);
    // The comma goes on each mailbox's last token except the final one's, so folds can fall after
    // a comma.
    if (i + 1 < to.size()) box.back() += ',';
    tokens.insert(tokens.end(), box.begin(), box.end());
  }
  return Fold("To", tokens);
}

std::string SubjectHeader(std::string_view subject) {
  // RFC 5322 allows 998 characters per line; a longer literal subject is encoded so it can fold.
  if (CanStayLiteral(subject) && subject.size() <= 900) return "Subject: " + std::string(subject);
  return Fold("Subject", EncodedWords(subject));
}

std::string DateHeader(std::time_t when) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  localtime_r(&when, &t);
  // tm_gmtoff is seconds east of UTC; an offset of -330 minutes prints as "-0530" (330/60 = 5,
  // 330%60 = 30).
  const long offset = t.tm_gmtoff / 60;
  const long magnitude = offset < 0 ? -offset : offset;
  char buf[64];
  // The % 7 and % 12 keep the table indexes in range.
  std::snprintf(buf, sizeof buf, "Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[t.tm_wday % 7],
                t.tm_mday, kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return buf;
}

std::string AttachmentDisposition(std::string_view fileName) {
  std::string out = "Content-Disposition: attachment; ";
  // A printable-ASCII name is quoted with backslash escapes. Any other name is taken to be UTF-8.
  if (IsPlainAscii(fileName)) return out + "filename=" + QuotedString(fileName);
  // RFC 2231 extended value: UTF-8, every byte outside attr-char percent-encoded.
  static constexpr std::string_view kAttrChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$&+-.^_`|~";
  out += "filename*=UTF-8''";
  for (unsigned char c : fileName) {
    if (kAttrChars.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      // Each byte outside the set becomes uppercase %XX: a space gives %20, and UTF-8 "é" (C3 A9)
      // gives %C3%A9.
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// A lone CR, a lone LF and CR LF each become one CR LF, so "\r\r\n" becomes two line breaks.
std::string CanonicalLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace flnx::mail
