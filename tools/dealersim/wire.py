"""What a dealer API request carries on the wire: the Authorization header,
the signed bytes, the query and the JSON body."""

import base64
import binascii
import json
import re
from urllib.parse import unquote, unquote_plus

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding

from errors import ApiError

AUTHORIZATION = re.compile(
    r"^Korvane (?P<key>[^\s,]*)"
    r"(?:, signature=(?P<signature>[A-Za-z0-9+/]+={0,2})|, otp=(?P<otp>[^\s,]+))?$"
)


class Authorization:
    """The parts of one "Korvane" Authorization header."""

    def __init__(self, session_key="", signature=None, otp=None):
        self.session_key = session_key
        self.signature = signature
        self.otp = otp

    @staticmethod
    def parse(value):
        """None when the header is absent; ApiError when it is malformed."""
        if value is None:
            return None
        match = AUTHORIZATION.match(value)
        if not match:
            raise ApiError("Unauthorized", "Malformed Authorization header")
        return Authorization(match["key"], match["signature"], match["otp"])

    def masked(self):
        text = "Korvane " + ("***" if self.session_key else "")
        if self.signature is not None:
            text += ", signature=***"
        if self.otp is not None:
            text += ", otp=***"
        return text


def split_target(target):
    path, _, query = target.partition("?")
    return path, query


def lower_each(text):
    """Lower-cased character by character, as the client does: str.lower()
    would also turn a word-final capital sigma into the final form."""
    return "".join(char.lower() for char in text)


def signed_prefix(path, query):
    """The path decoded and the query as sent, both lower-cased, as signed."""
    text = lower_each(unquote(path, errors="replace")[1:])
    if query:
        text += "?" + query.lower()
    return text


def verify_signature(public_key, signature_text, data):
    """RSASSA-PKCS1-v1_5 over MD5; the signature travels byte-reversed."""
    try:
        signature = base64.b64decode(signature_text, validate=True)[::-1]
        public_key.verify(signature, data, padding.PKCS1v15(), hashes.MD5())
        return True
    except (InvalidSignature, binascii.Error, ValueError):
        return False


def path_segments(path):
    """The raw path split at "/" before decoding, so an encoded "/" stays
    inside its segment; each segment then percent-decoded as UTF-8."""
    segments = []
    for raw in path.split("/")[1:]:
        try:
            segments.append(unquote(raw, errors="strict"))
        except UnicodeDecodeError:
            raise ApiError.field("path", "Path is not UTF-8")
    return segments


def parse_query(query):
    """The query items in order; "+" is a space, percent-escapes are UTF-8."""
    items = []
    if not query:
        return items
    for item in query.split("&"):
        key, equals, value = item.partition("=")
        if not equals:
            raise ApiError.field(key or "query", "Query item without a value")
        try:
            items.append((unquote_plus(key, errors="strict"), unquote_plus(value, errors="strict")))
        except UnicodeDecodeError:
            raise ApiError.field(key, "Query item is not UTF-8")
    return items


def query_values(items, expected):
    """Checks the query keys against a map of key to required flag."""
    values = {}
    for key, value in items:
        if key not in expected:
            raise ApiError.field(key, "Unknown query parameter")
        if key in values:
            raise ApiError.field(key, "Query parameter repeated")
        values[key] = value
    for key, required in expected.items():
        if required and key not in values:
            raise ApiError.field(key, "Query parameter is required")
    return values


def query_int(values, key, low, high):
    text = values[key]
    if not re.fullmatch(r"-?[0-9]+", text) or not low <= int(text) <= high:
        raise ApiError.field(key, "Must be a whole number from %d to %d" % (low, high))
    return int(text)


def query_bool(values, key):
    text = values.get(key, "false")
    if text not in ("true", "false"):
        raise ApiError.field(key, "Must be true or false")
    return text == "true"


def is_compact(text):
    """No white space between the tokens of a JSON text."""
    inside = escaped = False
    for char in text:
        if inside:
            if escaped:
                escaped = False
            elif char == "\\":
                escaped = True
            elif char == '"':
                inside = False
        elif char == '"':
            inside = True
        elif char in " \t\r\n":
            return False
    return True


def _check_sorted(pairs):
    keys = [key for key, _ in pairs]
    if keys != sorted(keys):
        raise ApiError.field("body", "Members are not in ascending order of their keys")
    if len(set(keys)) != len(keys):
        raise ApiError.field("body", "A member is repeated")
    return dict(pairs)


def _type_ok(value, kind):
    if kind is int:
        return isinstance(value, int) and not isinstance(value, bool)
    return isinstance(value, kind)


class Optional:
    """A schema member that may be left out."""

    def __init__(self, kind):
        self.kind = kind


def check_members(value, schema, prefix=""):
    """Every member of the schema present with its type, nothing else."""
    for key, kind in schema.items():
        name = prefix + key
        if isinstance(kind, Optional):
            if key not in value:
                continue
            kind = kind.kind
        if key not in value:
            raise ApiError.field(name, "Required")
        if isinstance(kind, dict):
            if not isinstance(value[key], dict):
                raise ApiError.field(name, "Must be an object")
            check_members(value[key], kind, name + ".")
        elif not _type_ok(value[key], kind):
            raise ApiError.field(name, "Must be of type " + kind.__name__)
    for key in value:
        if key not in schema:
            raise ApiError.field(prefix + key, "Unknown member")


def parse_body(body, schema):
    """A compact JSON object with sorted keys, matching the schema."""
    try:
        text = body.decode("utf-8")
        value = json.loads(text, object_pairs_hook=_check_sorted)
    except (UnicodeDecodeError, ValueError):
        raise ApiError.field("body", "Body is not JSON")
    if not is_compact(text):
        raise ApiError.field("body", "Body is not written compactly")
    if not isinstance(value, dict):
        raise ApiError.field("body", "Body is not a JSON object")
    check_members(value, schema)
    return value
