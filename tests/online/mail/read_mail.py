#!/usr/bin/python3
"""Prints what a recipient's mail program sees of one received mail, as JSON."""

import email
import email.header
import email.policy
import hashlib
import json
import sys


def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value))) if value is not None else None


with open(sys.argv[1], "rb") as f:
    raw = f.read()
mail = email.message_from_bytes(raw, policy=email.policy.compat32)
header_end = raw.find(b"\r\n\r\n")
result = {
    "headerNames": [name for name, _ in mail.items()],
    # Keyed by the lower-case name: header names are case-insensitive.
    "raw": {name.lower(): value for name, value in mail.items()},
    "decoded": {name.lower(): decoded(value) for name, value in mail.items()},
    "contentType": mail.get_content_type(),
    "rawHeaderLines": raw[:header_end].decode("ascii", "replace").split("\r\n"),
    "parts": [],
}
for part in mail.get_payload() if mail.is_multipart() else []:
    payload = part.get_payload(decode=True)
    result["parts"].append({
        "contentType": part.get_content_type(),
        "charset": part.get_content_charset(),
        "encoding": part.get("Content-Transfer-Encoding"),
        "disposition": part.get("Content-Disposition", "").split(";")[0].strip(),
        "description": part.get("Content-Description"),
        "fileName": part.get_filename(),
        "size": len(payload),
        "sha256": hashlib.sha256(payload).hexdigest(),
        "text": payload.decode("utf-8", "replace") if part.get_content_maintype() == "text" else None,
        "startsWithBom": payload.startswith(b"\xef\xbb\xbf"),
    })
json.dump(result, sys.stdout)
