"""The forms in which a careless server writes a request's secrets back into
its error text, for the "echoforms" fault."""

import base64
import html
import json
from urllib.parse import quote_plus

import wire

CREDENTIAL_MEMBERS = ("Password", "NewPassword")


def byte_escaped(text):
    """UTF-8 bytes as a C or Python literal writes them: printable ASCII as it
    is (a backslash doubled), every other byte as \\xNN."""
    out = []
    for byte in text.encode("utf-8"):
        if byte == 0x5C:
            out.append("\\\\")
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append("\\x%02x" % byte)
    return "".join(out)


def unicode_escaped(text):
    """Every character but ASCII letters and digits as a JSON \\uXXXX escape,
    as writers meant for web pages do ('"' as \\u0022)."""
    units = text.encode("utf-16-be")
    out = []
    for index in range(0, len(units), 2):
        unit = int.from_bytes(units[index : index + 2], "big")
        out.append(chr(unit) if chr(unit).isascii() and chr(unit).isalnum() else "\\u%04X" % unit)
    return "".join(out)


def forms(secret):
    """(name, form) pairs of one secret."""
    return [
        ("html", html.escape(secret, quote=True)),
        ("entities", "".join("&#%d;" % ord(char) for char in secret)),
        ("form", quote_plus(secret)),
        ("base64", base64.b64encode(secret.encode("utf-8")).decode("ascii")),
        ("bytes", byte_escaped(secret)),
        ("spaced", " ".join(secret)),
        ("json", unicode_escaped(secret)),
    ]


def request_secrets(exchange):
    """The passwords of the request's JSON body and the one-time code of its
    Authorization header."""
    found = []
    try:
        body = json.loads(exchange.body.decode("utf-8")) if exchange.body else None
    except (UnicodeDecodeError, ValueError):
        body = None
    if isinstance(body, dict):
        found += [body[name] for name in CREDENTIAL_MEMBERS if isinstance(body.get(name), str)]
    auth = wire.Authorization.parse(exchange.header("Authorization"))
    if auth is not None and auth.otp is not None:
        found.append(auth.otp)
    return found


def message(exchange):
    """The error text: each secret of the request in each of its forms."""
    parts = ["%s %s" % pair for secret in request_secrets(exchange) for pair in forms(secret)]
    return "Cannot accept " + "; ".join(parts)
