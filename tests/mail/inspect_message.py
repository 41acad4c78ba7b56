#!/usr/bin/python3
"""Reads one recorded message with Python's email package and prints what a mail reader sees, as
JSON: decoded headers, the text part and each attachment (name, type, SHA-256 of its bytes), and
any defect the parser found."""

import email
import email.policy
import hashlib
import json
import sys


def longest_folded_line(raw, names):
    """The longest physical line of the named header fields, as they were folded."""
    head = raw.split(b"\r\n\r\n", 1)[0].split(b"\r\n")
    longest, current = 0, None
    for line in head:
        if line[:1] not in (b" ", b"\t"):
            current = line.split(b":", 1)[0].decode("ascii", "replace").lower()
        if current in names:
            longest = max(longest, len(line))
    return longest


def main(path):
    with open(path, "rb") as f:
        raw = f.read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    out = {
        "subject": str(msg["subject"]) if msg["subject"] is not None else None,
        "from": str(msg["from"]) if msg["from"] is not None else None,
        "from_name": msg["from"].addresses[0].display_name if msg["from"] is not None else None,
        "to": [a.addr_spec for a in msg["to"].addresses] if msg["to"] is not None else [],
        "to_names": [a.display_name for a in msg["to"].addresses] if msg["to"] is not None else [],
        "has_date": msg["date"] is not None and msg["date"].datetime is not None,
        "content_type": msg.get_content_type(),
        "header_count": {k.lower(): len(msg.get_all(k)) for k in set(msg.keys())},
        "longest_line": max(len(line) for line in raw.split(b"\r\n")),
        "longest_address_or_subject_line": longest_folded_line(raw, {"subject", "from", "to"}),
        "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
        "parts": [],
        "defects": [type(d).__name__ for d in msg.defects],
    }
    for part in msg.iter_parts() if msg.is_multipart() else [msg]:
        entry = {
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "filename": part.get_filename(),
            "disposition": part.get_content_disposition(),
            "encoding": part.get("content-transfer-encoding"),
            "defects": [type(d).__name__ for d in part.defects],
        }
        payload = part.get_payload(decode=True) or b""
        entry["sha256"] = hashlib.sha256(payload).hexdigest()
        if part.get_content_maintype() == "text" and part.get_filename() is None:
            entry["text"] = payload.decode(part.get_content_charset() or "ascii")
        out["parts"].append(entry)
    json.dump(out, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main(sys.argv[1])
