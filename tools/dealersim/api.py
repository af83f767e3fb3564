"""The dealer API: routes, request checks and answers over the store."""

import base64
import binascii
import json
import re
import secrets
import time

import wire
from errors import ApiError
from keyblob import KeyBlobError, public_key_from_blob, public_key_from_bytes
from store import OTP_LIFETIME, hash_password

JSON_TYPE = "application/json"
KEY_BLOB_SIZE = 148

SIGNIN_SCHEMA = {"Iden": str, "Login": str, "Password": str}
LOCATION_SCHEMA = {"House": str, "Locality": str, "Street": str, "TypeId": str}
POINT_SCHEMA = {"Title": str, "TypeId": int, "UseSerial": bool}
POINT_WITH_LOCATION_SCHEMA = dict(POINT_SCHEMA, Location=LOCATION_SCHEMA)
POINT_CHANGE_SCHEMA = {"IsActive": bool, "Title": str}
USER_SCHEMA = {
    "Login": str,
    "Name": str,
    "Password": str,
    "Signature": {"PublicKey": str, "SignatureType": str},
}
USER_CHANGE_SCHEMA = {"IsActive": bool, "Name": str}
PASSWORD_SCHEMA = {"NewPassword": str}
KEY_SCHEMA = {"PublicKey": str, "SignatureType": str}


class Exchange:
    """One request to the dealer API and what the checks found out about it."""

    def __init__(self, method, target, headers, body):
        self.method = method
        self.target = target
        self.path, self.query = wire.split_target(target)
        self.headers = headers
        self.body = body
        self.operator = None
        self.session = None
        self.verdicts = {}
        self.fault = None
        languages = [value for key, value in headers if key.lower() == "accept-language"]
        self.russian = bool(languages) and languages[0].lower().startswith("ru")

    def header(self, name):
        values = [value for key, value in self.headers if key.lower() == name.lower()]
        if len(values) > 1:
            raise ApiError.field(name, "Header repeated")
        return values[0] if values else None

    def carries_code(self):
        return ", otp=" in (self.header("Authorization") or "")


class Reply:
    def __init__(self, status=200, body=b"", content_type=JSON_TYPE + "; charset=utf-8"):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.code = None

    @staticmethod
    def json(value):
        return Reply(body=json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8"))

    @staticmethod
    def error(error, russian):
        reply = Reply(error.status, error.body(russian))
        reply.code = error.code
        return reply


class Route:
    def __init__(self, method, pattern, handler, auth="signed", body=None, query=None, write=False):
        self.method = method
        self.pattern = pattern.lower().split("/")
        self.handler = handler
        self.auth = auth
        self.body = body
        self.query = query
        self.write = write

    def match(self, segments):
        """The values of the {...} segments, or None."""
        if len(segments) != len(self.pattern):
            return None
        values = []
        for pattern, segment in zip(self.pattern, segments):
            if pattern.startswith("{"):
                values.append(segment)
            elif pattern != segment.lower():
                return None
        return values


class DealerApi:
    def __init__(self, store, faults, console, base_path="/api/v2", on_write=None):
        self.store = store
        self.faults = faults
        self.console = console
        self.base = base_path.strip("/").lower().split("/")
        self.on_write = on_write or (lambda: None)
        self.routes = [
            Route("POST", "session", self.sign_in, auth="none", body="json"),
            Route("POST", "otp", self.send_code, auth="none"),
            Route("PUT", "Me/PublicKey", self.change_public_key, auth="code", body="key"),
            Route("GET", "Me", self.dealer_info),
            Route("GET", "PointTypes", self.point_types),
            Route("GET", "PointSignatureTypes", self.signature_types),
            Route("GET", "Points/LocationTypes", self.location_types),
            Route("GET", "Localities", self.localities, query={"search": True, "take": True}),
            Route(
                "GET",
                "Points",
                self.points,
                query={"q": False, "includeUsers": True, "skip": True, "take": True},
            ),
            Route("POST", "Points", self.create_point, body="json", write=True),
            Route("GET", "Points/{id}", self.point, query={"includeUsers": True}),
            Route("PUT", "Points/{id}", self.change_point, body="json", write=True),
            Route("PUT", "Points/{id}/Location", self.change_location, body="json", write=True),
            Route("PUT", "Points/{id}/Serial", self.unset_serial, write=True),
            Route("DELETE", "Points/{id}/Serial", self.ignore_serial, write=True),
            Route("POST", "Points/{id}/Users", self.create_user, body="json", write=True),
            Route("PUT", "Points/{id}/Users/{login}", self.change_user, body="json", write=True),
            Route(
                "PUT", "Points/{id}/Users/{login}/Password", self.change_password, body="json", write=True
            ),
            Route("PUT", "Points/{id}/Users/{login}/Key", self.change_user_key, body="json", write=True),
        ]

    # The request pipeline

    def handle(self, exchange):
        """The reply to one request; a fault that the HTTP layer must act out
        is left in exchange.fault."""
        try:
            route, values = self.find_route(exchange)
            relative = "/".join(exchange.path.split("/")[len(self.base) + 1 :])
            exchange.fault = self.faults.pick(exchange.method, relative, exchange.carries_code())
            canned = self.canned_reply(exchange)
            if canned is not None:
                return canned
            with self.store.lock:
                return self.run(route, values, exchange)
        except ApiError as error:
            return Reply.error(error, exchange.russian)

    def find_route(self, exchange):
        segments = wire.path_segments(exchange.path)
        if [s.lower() for s in segments[: len(self.base)]] != self.base:
            raise ApiError("NotFound")
        segments = segments[len(self.base) :]
        allowed = False
        for route in self.routes:
            values = route.match(segments)
            if values is None:
                continue
            if route.method == exchange.method:
                return route, values
            allowed = True
        raise ApiError("MethodNotAllowed" if allowed else "NotFound")

    def canned_reply(self, exchange):
        fault = exchange.fault
        if fault is None:
            return None
        action = fault.action
        kind = action["type"]
        if kind == "error":
            code = action.get("code", "")
            error = ApiError(code, action.get("message"), action.get("fields"), action.get("status"))
            if "body" in action:
                return Reply(error.status, action["body"].encode("utf-8"), action.get("contentType", JSON_TYPE))
            return Reply.error(error, exchange.russian)
        if kind == "body":
            return Reply(
                action.get("status", 200),
                action.get("body", "").encode("utf-8"),
                action.get("contentType", JSON_TYPE),
            )
        if kind == "delay":
            time.sleep(float(action.get("seconds", 1)))
        if kind in ("stall", "reset"):
            return Reply(0)
        return None

    def run(self, route, values, exchange):
        if route.auth == "signed":
            self.authenticate(exchange)
        self.check_content(route, exchange)
        query = wire.query_values(wire.parse_query(exchange.query), route.query or {})
        if route.write and exchange.operator.read_only:
            raise ApiError("Permissions")
        body = None
        if route.body == "json":
            body = exchange.body
        reply = route.handler(exchange, *values, query=query, body=body)
        if route.write or route.auth == "code":
            self.on_write()
        return reply

    def check_content(self, route, exchange):
        content_type = exchange.header("Content-Type")
        if route.body == "json":
            if content_type is None or content_type.split(";")[0].strip().lower() != JSON_TYPE:
                raise ApiError("UnsupportedMediaType", "A JSON body needs Content-Type application/json")
            if not exchange.body:
                raise ApiError.field("body", "Body is required")
        elif route.body == "key":
            if content_type not in (None, "application/octet-stream"):
                raise ApiError("UnsupportedMediaType", "A key upload carries the key bytes only")
        else:
            if exchange.body:
                raise ApiError.field("body", "This request takes no body")
            if content_type is not None:
                raise ApiError.field("Content-Type", "A request without body has no Content-Type")

    # Authorization

    def authorization(self, exchange):
        auth = wire.Authorization.parse(exchange.header("Authorization"))
        exchange.verdicts["authorization"] = auth.masked() if auth else None
        return auth

    def open_session(self, exchange, auth):
        if auth is None:
            raise ApiError("Unauthorized")
        session = self.store.sessions.get(auth.session_key)
        if session is None:
            exchange.verdicts["session"] = "unknown"
            raise ApiError("SessionInvalid")
        exchange.session = session
        exchange.operator = session.operator
        if session.expired():
            exchange.verdicts["session"] = "expired"
            raise ApiError("SessionExpired")
        exchange.verdicts["session"] = "valid"
        if not session.operator.active:
            raise ApiError("UserInactive")
        return session

    def take_code(self, exchange, operator, code):
        if not re.fullmatch(r"[0-9A-Za-z]+", code) or not self.store.take_code(operator, code):
            exchange.verdicts["otp"] = "wrong"
            raise ApiError("Verification")
        exchange.verdicts["otp"] = "valid"

    def authenticate(self, exchange):
        auth = self.authorization(exchange)
        session = self.open_session(exchange, auth)
        operator = session.operator
        if auth.otp is not None:
            self.take_code(exchange, operator, auth.otp)
            return
        self.check_signature(exchange, operator, auth.signature)
        if self.fault_asks_code(exchange) or operator.verification == "always":
            raise ApiError("Verification")

    @staticmethod
    def fault_asks_code(exchange):
        return exchange.fault is not None and exchange.fault.action["type"] == "verification"

    def check_signature(self, exchange, operator, signature):
        prefix = wire.signed_prefix(exchange.path, exchange.query)
        exchange.verdicts["signedPrefix"] = prefix
        if signature is None:
            exchange.verdicts["signature"] = "absent"
            if operator.confirm == "key":
                raise ApiError("SignatureInvalid", "The request is not signed")
            return
        data = prefix.encode("utf-8") + exchange.body
        if operator.key is None or not wire.verify_signature(operator.key, signature, data):
            exchange.verdicts["signature"] = "bad"
            raise ApiError("SignatureInvalid")
        exchange.verdicts["signature"] = "ok"

    # Sign-in, one-time codes and the operator key

    def sign_in(self, exchange, query, body):
        auth = self.authorization(exchange)
        if auth is not None and (auth.session_key or auth.signature is not None):
            raise ApiError.field("Authorization", "A sign-in carries no session")
        values = wire.parse_body(body, SIGNIN_SCHEMA)
        operator = self.store.find_operator(values["Iden"], values["Login"])
        if operator is None or not operator.password_matches(values["Password"]):
            raise ApiError("InvalidCredentials")
        exchange.operator = operator
        if not operator.active:
            raise ApiError("UserInactive")
        if auth is not None and auth.otp is not None:
            self.store.pending_signin = (operator, time.time())
            self.take_code(exchange, operator, auth.otp)
        elif self.fault_asks_code(exchange) or operator.verification in ("signin", "always"):
            self.store.pending_signin = (operator, time.time())
            raise ApiError("Verification")
        self.store.pending_signin = None
        session = self.store.open_session(operator)
        self.console("%s/%s signed in" % (operator.iden, operator.login))
        return Reply.json(session.reply())

    def send_code(self, exchange, query, body):
        auth = self.authorization(exchange)
        if auth is None or auth.signature is not None or auth.otp is not None:
            raise ApiError.field("Authorization", "The code request carries the plain form")
        if auth.session_key:
            operator = self.open_session(exchange, auth).operator
        else:
            operator = self.pending_signin_operator()
            exchange.operator = operator
        if not operator.phone:
            raise ApiError.field("Phone", "The operator has no phone")
        if self.fault_asks_code(exchange):
            raise ApiError("Verification")
        code = self.store.issue_code(operator)
        self.console(
            "one-time code %s for %s/%s sent to %s" % (code.code, operator.iden, operator.login, operator.phone)
        )
        return Reply.json({"Phone": operator.phone})

    def pending_signin_operator(self):
        pending = self.store.pending_signin
        if pending is None or time.time() > pending[1] + OTP_LIFETIME:
            raise ApiError("SessionInvalid", "No sign-in waits for a code")
        return pending[0]

    def change_public_key(self, exchange, query, body):
        auth = self.authorization(exchange)
        operator = self.open_session(exchange, auth).operator
        if operator.read_only:
            raise ApiError("Permissions")
        if auth.otp is None:
            raise ApiError("Verification")
        self.take_code(exchange, operator, auth.otp)
        if len(exchange.body) != KEY_BLOB_SIZE:
            raise ApiError.field("PublicKey", "A 1024-bit PUBLICKEYBLOB of 148 bytes is expected")
        try:
            if exchange.body[0] != 0x06:
                raise KeyBlobError("not a public key blob")
            operator.key = public_key_from_blob(exchange.body, exact_bits=1024)
        except KeyBlobError as error:
            raise ApiError.field("PublicKey", str(error))
        operator.confirm = "key"
        self.console("%s/%s uploaded a new public key" % (operator.iden, operator.login))
        return Reply.json({})

    # Dealer data

    def dealer(self, exchange):
        return self.store.dealers[exchange.operator.iden]

    def dealer_info(self, exchange, query, body):
        dealer = self.dealer(exchange)
        return Reply.json(
            {
                "Title": dealer["Title"],
                "AgentName": dealer["AgentName"],
                "IsPinVerification": dealer["IsPinVerification"],
            }
        )

    def point_types(self, exchange, query, body):
        return Reply.json(self.store.point_types)

    def signature_types(self, exchange, query, body):
        return Reply.json(self.store.signature_types)

    def require_addresses(self, exchange):
        if not self.dealer(exchange).get("AddressSupported", True):
            raise ApiError("UnsupportedByCountry")

    def location_types(self, exchange, query, body):
        self.require_addresses(exchange)
        return Reply.json(self.store.location_types)

    def localities(self, exchange, query, body):
        self.require_addresses(exchange)
        take = wire.query_int(query, "take", 1, 100)
        search = query["search"].strip().casefold()
        found = [
            row
            for row in self.store.localities
            if search in row["Locality"].casefold()
            or search in row["Region"].casefold()
            or row["Code"].startswith(search)
        ]
        return Reply.json({"Total": len(found), "Skip": 0, "Take": take, "Values": found[:take]})

    # Points

    @staticmethod
    def point_json(point, include_users):
        users = point["Users"] if include_users else []
        return {
            "Id": point["Id"],
            "TypeId": point["TypeId"],
            "Title": point["Title"],
            "Location": point["Location"],
            "Serial": point["Serial"],
            "Active": point["Active"],
            "Users": [
                {key: user[key] for key in ("Login", "Name", "Active", "SignatureType")} for user in users
            ],
        }

    @staticmethod
    def matches(point, search):
        if not search:
            return True
        if search == str(point["Id"]) or search in point["Title"].casefold():
            return True
        return any(search in user["Login"].casefold() for user in point["Users"])

    def points(self, exchange, query, body):
        skip = wire.query_int(query, "skip", 0, 1000000)
        take = wire.query_int(query, "take", 1, 100)
        include = wire.query_bool(query, "includeUsers")
        search = query.get("q", "").strip().casefold()
        found = [p for p in self.store.dealer_points(exchange.operator.iden) if self.matches(p, search)]
        values = [self.point_json(p, include) for p in found[skip : skip + take]]
        return Reply.json({"Total": len(found), "Skip": skip, "Take": take, "Values": values})

    def find_point(self, exchange, text):
        if not re.fullmatch(r"[0-9]{1,9}", text):
            raise ApiError.field("id", "A point id is a number")
        point = self.store.points.get(int(text))
        if point is None or point["Dealer"] != exchange.operator.iden:
            raise ApiError("NotFound", "Point %s not found" % text)
        return point

    def point(self, exchange, point_id, query, body):
        point = self.find_point(exchange, point_id)
        return Reply.json(self.point_json(point, wire.query_bool(query, "includeUsers")))

    def checked_title(self, text):
        title = text.strip()
        if not title or len(title) > 100:
            raise ApiError.field("Title", "A title has 1 to 100 characters")
        return title

    def checked_location(self, exchange, values):
        self.require_addresses(exchange)
        if not any(row["Id"] == values["TypeId"] for row in self.store.location_types):
            raise ApiError.field("Location.TypeId", "Unknown location type")
        locality = self.store.locality(values["Locality"])
        if locality is None:
            raise ApiError.field("Location.Locality", "Unknown locality")
        for key in ("Street", "House"):
            if not values[key].strip():
                raise ApiError.field("Location." + key, "Required")
        return {
            "TypeId": values["TypeId"],
            "Locality": dict(locality),
            "Street": values["Street"].strip(),
            "House": values["House"].strip(),
        }

    def create_point(self, exchange, query, body):
        text = body.decode("utf-8", errors="replace")
        schema = POINT_WITH_LOCATION_SCHEMA if '"Location":' in text else POINT_SCHEMA
        values = wire.parse_body(body, schema)
        point_type = self.store.point_type(values["TypeId"])
        if point_type is None:
            raise ApiError.field("TypeId", "Unknown point type")
        if values["UseSerial"] and not point_type["SupportSerial"]:
            raise ApiError.field("UseSerial", "This point type has no device link")
        point = {
            "Id": self.store.next_point_id(),
            "Dealer": exchange.operator.iden,
            "TypeId": values["TypeId"],
            "Title": self.checked_title(values["Title"]),
            "Location": self.checked_location(exchange, values["Location"]) if "Location" in values else None,
            "Serial": ("unset" if values["UseSerial"] else "ignored") if point_type["SupportSerial"] else "",
            "Active": True,
            "Users": [],
        }
        self.store.points[point["Id"]] = point
        return Reply.json(self.point_json(point, True))

    def change_point(self, exchange, point_id, query, body):
        point = self.find_point(exchange, point_id)
        values = wire.parse_body(body, POINT_CHANGE_SCHEMA)
        point["Title"] = self.checked_title(values["Title"])
        point["Active"] = values["IsActive"]
        return Reply.json(self.point_json(point, True))

    def change_location(self, exchange, point_id, query, body):
        point = self.find_point(exchange, point_id)
        point["Location"] = self.checked_location(exchange, wire.parse_body(body, LOCATION_SCHEMA))
        return Reply.json({})

    def linkable_point(self, exchange, point_id):
        point = self.find_point(exchange, point_id)
        if not self.store.point_type(point["TypeId"])["SupportSerial"]:
            raise ApiError.field("Serial", "This point type has no device link")
        return point

    def unset_serial(self, exchange, point_id, query, body):
        self.linkable_point(exchange, point_id)["Serial"] = "unset"
        return Reply.json({})

    def ignore_serial(self, exchange, point_id, query, body):
        self.linkable_point(exchange, point_id)["Serial"] = "ignored"
        return Reply.json({})

    # Users

    def find_user(self, exchange, point_id, login):
        point = self.find_point(exchange, point_id)
        wanted = login.strip().casefold()
        for user in point["Users"]:
            if user["Login"].strip().casefold() == wanted:
                return point, user
        raise ApiError("NotFound", "User %s not found" % login)

    def checked_key(self, point, signature_type, key_text, name):
        point_type = self.store.point_type(point["TypeId"])
        if signature_type not in point_type["SignatureTypes"]:
            raise ApiError.field(name + "SignatureType", "Not allowed for this point type")
        if signature_type in ("pwd", "sha512") and not key_text:
            return ""
        try:
            public_key_from_bytes(base64.b64decode(key_text, validate=True))
        except (binascii.Error, KeyBlobError) as error:
            raise ApiError.field(name + "PublicKey", "Not the Base64 text of an RSA public key (%s)" % error)
        return key_text

    def set_user_password(self, point, login, password, name):
        if not password:
            raise ApiError.field(name, "Required")
        salt = secrets.token_bytes(16)
        self.store.user_passwords[(point["Id"], login.casefold())] = (salt, hash_password(password, salt))

    def create_user(self, exchange, point_id, query, body):
        point = self.find_point(exchange, point_id)
        values = wire.parse_body(body, USER_SCHEMA)
        login = values["Login"].strip()
        if not login or len(login) > 50 or "/" in login:
            raise ApiError.field("Login", "A login has 1 to 50 characters and no slash")
        if any(user["Login"].strip().casefold() == login.casefold() for user in point["Users"]):
            raise ApiError.field("Login", "The login is taken on this point")
        if len(point["Users"]) >= self.store.point_type(point["TypeId"])["MaxUsersCount"]:
            raise ApiError.field("Login", "The point has its maximum number of users")
        signature = values["Signature"]
        key = self.checked_key(point, signature["SignatureType"], signature["PublicKey"], "Signature.")
        self.set_user_password(point, login, values["Password"], "Password")
        user = {
            "Login": login,
            "Name": values["Name"].strip(),
            "Active": True,
            "SignatureType": signature["SignatureType"],
            "PublicKey": key,
        }
        point["Users"].append(user)
        return Reply.json({key: user[key] for key in ("Login", "Name", "Active", "SignatureType")})

    def change_user(self, exchange, point_id, login, query, body):
        _, user = self.find_user(exchange, point_id, login)
        values = wire.parse_body(body, USER_CHANGE_SCHEMA)
        user["Name"] = values["Name"].strip()
        user["Active"] = values["IsActive"]
        return Reply.json({})

    def change_password(self, exchange, point_id, login, query, body):
        point, user = self.find_user(exchange, point_id, login)
        values = wire.parse_body(body, PASSWORD_SCHEMA)
        self.set_user_password(point, user["Login"], values["NewPassword"], "NewPassword")
        return Reply.json({})

    def change_user_key(self, exchange, point_id, login, query, body):
        point, user = self.find_user(exchange, point_id, login)
        values = wire.parse_body(body, KEY_SCHEMA)
        user["PublicKey"] = self.checked_key(point, values["SignatureType"], values["PublicKey"], "")
        user["SignatureType"] = values["SignatureType"]
        return Reply.json({})
