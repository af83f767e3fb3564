"""The request log: one JSON line per request, secrets masked, and the
console log for people watching the server."""

import base64
import datetime
import hashlib
import hmac
import json
import os
import re
import secrets
import sys
import threading

from errors import ApiError
from wire import Authorization

SECRET_MEMBERS = re.compile(r'("(?:Password|NewPassword)"\s*:\s*)"(?:[^"\\]|\\.)*"')


def console(text):
    stamp = datetime.datetime.now().strftime("%H:%M:%S.%f")[:-3]
    sys.stderr.write("%s %s\n" % (stamp, text))
    sys.stderr.flush()


def mask_body(body):
    """The body as text with password values replaced, or None when it is not UTF-8."""
    try:
        text = body.decode("utf-8")
    except UnicodeDecodeError:
        return None
    return SECRET_MEMBERS.sub(r'\1"***"', text)


def mask_authorization(value):
    """The header's form with its secrets replaced; all of it when malformed."""
    try:
        return Authorization.parse(value).masked()
    except ApiError:
        return "***"


def mask_headers(headers):
    masked = []
    for name, value in headers:
        if name.lower() == "authorization":
            value = mask_authorization(value)
        elif name.lower() in ("cookie", "proxy-authorization"):
            value = "***"
        masked.append([name, value])
    return masked


class RequestLog:
    """Writes entries to a file (owner-only) and keeps them for the control endpoint."""

    def __init__(self, path):
        self.lock = threading.Lock()
        self.entries = []
        self.digest_key = secrets.token_bytes(32)
        descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
        self.stream = os.fdopen(descriptor, "a", encoding="utf-8")

    def body_fields(self, body):
        """Body text (secrets masked), its length and a per-run digest of its
        exact bytes, so that tests can compare bodies without seeing them."""
        fields = {
            "bodyLength": len(body),
            "bodyDigest": hmac.new(self.digest_key, body, hashlib.sha256).hexdigest() if body else None,
        }
        text = mask_body(body)
        if text is None:
            fields["bodyBase64"] = base64.b64encode(body).decode("ascii")
        fields["body"] = text
        return fields

    def write(self, entry):
        with self.lock:
            entry["seq"] = len(self.entries) + 1
            self.entries.append(entry)
            self.stream.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.stream.flush()

    def since(self, seq):
        with self.lock:
            return self.entries[seq:]
