"""The dealer API: routes, the request checks, sign-in, one-time codes and
the operator key."""

import re
import time

import echoforms
import wire
from errors import ApiError
from exchange import JSON_TYPE, Reply
from keyblob import KeyBlobError, public_key_from_blob
from reshape import lengthened, reshaped
from resources import DealerResources
from store import OTP_LIFETIME

KEY_BLOB_SIZE = 148
# The longest a "hold" keeps an answer when its rule is never removed.
HOLD_LIMIT = 60
SIGNIN_SCHEMA = {"Iden": str, "Login": str, "Password": str}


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
        data = DealerResources(store)
        self.routes = [
            Route("POST", "session", self.sign_in, auth="none", body="json"),
            Route("POST", "otp", self.send_code, auth="none"),
            Route("PUT", "Me/PublicKey", self.change_public_key, auth="code", body="key"),
            Route("GET", "Me", data.dealer_info),
            Route("GET", "PointTypes", data.point_types),
            Route("GET", "PointSignatureTypes", data.signature_types),
            Route("GET", "Points/LocationTypes", data.location_types),
            Route("GET", "Localities", data.localities, query={"search": True, "take": True}),
            Route(
                "GET",
                "Points",
                data.points,
                query={"q": False, "includeUsers": True, "skip": True, "take": True},
            ),
            Route("POST", "Points", data.create_point, body="json", write=True),
            Route("GET", "Points/{id}", data.point, query={"includeUsers": True}),
            Route("PUT", "Points/{id}", data.change_point, body="json", write=True),
            Route("PUT", "Points/{id}/Location", data.change_location, body="json", write=True),
            Route("PUT", "Points/{id}/Serial", data.unset_serial, write=True),
            Route("DELETE", "Points/{id}/Serial", data.ignore_serial, write=True),
            Route("POST", "Points/{id}/Users", data.create_user, body="json", write=True),
            Route("PUT", "Points/{id}/Users/{login}", data.change_user, body="json", write=True),
            Route(
                "PUT", "Points/{id}/Users/{login}/Password", data.change_password, body="json", write=True
            ),
            Route("PUT", "Points/{id}/Users/{login}/Key", data.change_user_key, body="json", write=True),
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
                reply = reshaped(exchange.fault, self.run(route, values, exchange))
            return self.error_after_done(exchange) or reply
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
        if kind == "error" and not action.get("done", False):
            return self.error_reply(exchange)
        if kind == "body":
            return Reply(
                action.get("status", 200),
                action.get("body", "").encode("utf-8"),
                action.get("contentType", JSON_TYPE),
            )
        if kind == "echo":
            return self.echo(exchange, action)
        if kind == "echoforms":
            error = ApiError(action.get("code", "InvalidRequest"), echoforms.message(exchange),
                             status=action.get("status", 400))
            return Reply.error(error, exchange.russian)
        if kind == "huge":
            return Reply(action.get("status", 200))
        if kind == "deep":
            depth = action.get("depth", 0)
            return Reply(action.get("status", 200), b"[" * depth + b"]" * depth)
        if kind == "delay":
            time.sleep(float(action.get("seconds", 1)))
        if kind == "hold":
            fault.released.wait(float(action.get("seconds", HOLD_LIMIT)))
        if kind in ("stall", "reset") and not action.get("done", False):
            return Reply(0)
        return None

    @staticmethod
    def error_reply(exchange):
        action = exchange.fault.action
        error = ApiError(action.get("code", ""), action.get("message"), action.get("fields"), action.get("status"))
        if "body" in action:
            raw = action["body"].encode("utf-8")
            return Reply(error.status, raw, action.get("contentType", JSON_TYPE))
        return Reply.error(error, exchange.russian)

    def error_after_done(self, exchange):
        """The error of an `error` rule with `done`, once the request was
        carried out: a server that fails after its change was made."""
        fault = exchange.fault
        if fault is None or fault.action["type"] != "error":
            return None
        return self.error_reply(exchange)

    @staticmethod
    def echo(exchange, action):
        """An error whose body repeats the request as it came: request line,
        headers (the Authorization value too) and body. The request goes into
        "{request}" of the action's `body`, or else into the error's message."""
        lines = ["%s %s" % (exchange.method, exchange.target)]
        lines += ["%s: %s" % (name, value) for name, value in exchange.headers]
        request = "\n".join(lines) + "\n\n" + exchange.body.decode("utf-8", "replace")
        status = action.get("status", 400)
        if "body" in action:
            body = action["body"].replace("{request}", request).encode("utf-8")
            return Reply(status, body, action.get("contentType", JSON_TYPE))
        error = ApiError(action.get("code", "InvalidRequest"), "Cannot process " + request, status=status)
        return Reply.error(error, exchange.russian)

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
        session = self.store.open_session(operator, self.fault_session_key(exchange))
        self.console("%s/%s signed in" % (operator.iden, operator.login))
        return Reply.json(session.reply())

    @staticmethod
    def fault_session_key(exchange):
        """The session key that a "sessionkey" fault hands out: its `key`, or
        `size` characters of `fill`; None for a key of the server's own."""
        fault = exchange.fault
        if fault is None or fault.action["type"] != "sessionkey":
            return None
        action = fault.action
        if "key" in action:
            return action["key"]
        return lengthened("", action)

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
        who = "%s/%s" % operator.name_key
        self.console("one-time code %s for %s sent to %s" % (code.code, who, operator.phone))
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
