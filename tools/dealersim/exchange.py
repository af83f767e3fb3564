"""One request to the dealer API and its reply."""

import json

import wire
from errors import ApiError

JSON_TYPE = "application/json"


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
