"""The in-memory store of the dealer server: dealers, operators, points,
users, type lists and localities, plus sessions and one-time codes."""

import base64
import contextlib
import copy
import datetime
import hashlib
import hmac
import json
import os
import secrets
import threading
import time

from keyblob import public_key_from_blob, public_key_to_blob

OTP_LIFETIME = 300.0

# The lists a seed or a kept store holds.
SEED_LISTS = ("Dealers", "Operators", "LocationTypes", "SignatureTypes", "PointTypes", "Localities", "Points")


class StoreFileError(Exception):
    """A seed or kept store file that cannot be used: its path and what is wrong with it."""

    def __init__(self, path, reason):
        super().__init__("%s: %s" % (path, reason))
        self.path = path
        self.reason = reason


def read_seed(path):
    """The seed data in the JSON file at path; StoreFileError when it cannot be
    read or lacks one of the lists."""
    try:
        with open(path, encoding="utf-8") as stream:
            seed = json.load(stream)
    except (OSError, ValueError) as error:
        raise StoreFileError(path, str(error)) from None
    if not isinstance(seed, dict):
        raise StoreFileError(path, "it holds no JSON object")
    missing = [name for name in SEED_LISTS if not isinstance(seed.get(name), list)]
    if missing:
        raise StoreFileError(path, "it has no list %s" % ", ".join(missing))
    return seed


def hash_password(password, salt):
    return hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, 10000).hex()


def local_time_text(seconds):
    """A local date-time the way the dealer server writes it, with 7 decimals."""
    moment = datetime.datetime.fromtimestamp(seconds)
    return moment.strftime("%Y-%m-%dT%H:%M:%S.") + "%07d" % (moment.microsecond * 10)


class Operator:
    """One operator account of a dealer, as the sign-in knows it."""

    def __init__(self, record, key_folder):
        self.iden = record["Iden"]
        self.login = record["Login"]
        self.name = record.get("Name", "")
        self.active = record.get("Active", True)
        self.confirm = record.get("Confirm", "key")
        self.phone = record.get("Phone", "")
        self.verification = record.get("Verification", "none")
        self.read_only = record.get("ReadOnly", False)
        if "PasswordHash" in record:
            self.salt = bytes.fromhex(record["Salt"])
            self.password_hash = record["PasswordHash"]
        else:
            self.set_password(record["Password"])
        self.key = None
        if "PublicKey" in record:
            self.key = public_key_from_blob(base64.b64decode(record["PublicKey"]))
        elif "PublicKeyFile" in record:
            with open(os.path.join(key_folder, record["PublicKeyFile"]), "rb") as stream:
                self.key = public_key_from_blob(stream.read())

    @property
    def name_key(self):
        return (self.iden, self.login)

    def set_password(self, password):
        self.salt = secrets.token_bytes(16)
        self.password_hash = hash_password(password, self.salt)

    def password_matches(self, password):
        return hmac.compare_digest(hash_password(password, self.salt), self.password_hash)

    def to_record(self):
        record = {
            "Iden": self.iden,
            "Login": self.login,
            "Name": self.name,
            "Active": self.active,
            "Confirm": self.confirm,
            "Phone": self.phone,
            "Verification": self.verification,
            "ReadOnly": self.read_only,
            "Salt": self.salt.hex(),
            "PasswordHash": self.password_hash,
        }
        if self.key is not None:
            record["PublicKey"] = base64.b64encode(public_key_to_blob(self.key)).decode("ascii")
        return record


class Session:
    def __init__(self, operator, lifetime, key=None):
        self.key = secrets.token_hex(16) if key is None else key
        self.operator = operator
        self.created = time.time()
        self.expires = self.created + lifetime

    def expired(self):
        return time.time() >= self.expires

    def reply(self):
        return {
            "SessionKey": self.key,
            "Create": local_time_text(self.created),
            "Expire": local_time_text(self.expires),
        }


class OneTimeCode:
    def __init__(self, operator):
        self.operator = operator
        self.code = "%06d" % secrets.randbelow(1000000)
        self.issued = time.time()

    def valid(self):
        return time.time() < self.issued + OTP_LIFETIME

    def describe(self):
        return {
            "iden": self.operator.iden,
            "login": self.operator.login,
            "phone": self.operator.phone,
            "code": self.code,
            "issued": self.issued,
        }


class Store:
    """Everything the server knows. Callers hold `lock` while they use it."""

    def __init__(self, seed, key_folder, session_lifetime):
        self.lock = threading.RLock()
        self.key_folder = key_folder
        self.session_lifetime = session_lifetime
        self.load(seed)

    @classmethod
    def from_file(cls, path, key_folder, session_lifetime):
        """The store with the data of the JSON file at path; StoreFileError
        names the file and what is wrong with it."""
        seed = read_seed(path)
        try:
            return cls(seed, key_folder, session_lifetime)
        except (KeyError, TypeError, ValueError, AttributeError, OSError) as error:
            reason = "a record in it is incomplete or malformed (%s: %s)" % (type(error).__name__, error)
            raise StoreFileError(path, reason) from None

    def load(self, seed):
        self.dealers = {dealer["Iden"]: dict(dealer) for dealer in seed["Dealers"]}
        self.operators = {}
        for record in seed["Operators"]:
            operator = Operator(record, self.key_folder)
            self.operators[operator.name_key] = operator
        self.location_types = copy.deepcopy(seed["LocationTypes"])
        self.signature_types = copy.deepcopy(seed["SignatureTypes"])
        self.point_types = copy.deepcopy(seed["PointTypes"])
        self.localities = copy.deepcopy(seed["Localities"])
        self.points = {point["Id"]: copy.deepcopy(point) for point in seed["Points"]}
        self.sessions = {}
        self.codes = {}
        self.code_history = []
        self.pending_signin = None

    def to_seed(self):
        return {
            "Dealers": list(self.dealers.values()),
            "Operators": [operator.to_record() for operator in self.operators.values()],
            "LocationTypes": self.location_types,
            "SignatureTypes": self.signature_types,
            "PointTypes": self.point_types,
            "Localities": self.localities,
            "Points": [self.points[point_id] for point_id in sorted(self.points)],
        }

    def save(self, path):
        """Writes the store owner-only, replacing the file in one step; OSError
        when it cannot, the file at path then left as it was. The temporary
        file is made anew: a leftover of an earlier save, or a link put in its
        place, is removed first (a link, not what it names), and the file is
        opened only when nothing is there, never through a link."""
        temporary = path + ".tmp"
        with contextlib.suppress(FileNotFoundError):
            os.unlink(temporary)
        flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW
        descriptor = os.open(temporary, flags, 0o600)
        try:
            with os.fdopen(descriptor, "w", encoding="utf-8") as stream:
                json.dump(self.to_seed(), stream, ensure_ascii=False, indent=1)
                stream.flush()
                os.fsync(stream.fileno())
            os.replace(temporary, path)
        except BaseException:
            with contextlib.suppress(OSError):
                os.unlink(temporary)
            raise

    # Sign-in, sessions and one-time codes

    def find_operator(self, iden, login):
        return self.operators.get((iden, login))

    def open_session(self, operator, key=None):
        session = Session(operator, self.session_lifetime, key)
        self.sessions[session.key] = session
        return session

    def expire_sessions(self, login=None):
        count = 0
        for session in self.sessions.values():
            if login is None or session.operator.login == login:
                session.expires = time.time()
                count += 1
        return count

    def issue_code(self, operator):
        code = OneTimeCode(operator)
        self.codes[operator.name_key] = code
        self.code_history.append(code)
        return code

    def take_code(self, operator, text):
        """True when text is the operator's current code; a code is used once."""
        code = self.codes.get(operator.name_key)
        if code is None or not code.valid() or not hmac.compare_digest(code.code, text):
            return False
        del self.codes[operator.name_key]
        return True

    # Dealer data

    def point_type(self, type_id):
        return next((row for row in self.point_types if row["Id"] == type_id), None)

    def locality(self, code):
        return next((row for row in self.localities if row["Code"] == code), None)

    def next_point_id(self):
        return max(self.points, default=0) + 1

    def dealer_points(self, iden):
        return [self.points[key] for key in sorted(self.points) if self.points[key]["Dealer"] == iden]
