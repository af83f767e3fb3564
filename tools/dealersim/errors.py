"""Error replies of the dealer API and their texts."""

import itertools
import json

# The status a named error code is answered with unless a fault says otherwise.
STATUS_BY_CODE = {
    "InvalidRequest": 400,
    "UnsupportedByCountry": 400,
    "Unauthorized": 401,
    "InvalidCredentials": 401,
    "SessionInvalid": 401,
    "SessionExpired": 401,
    "SignatureInvalid": 401,
    "Verification": 403,
    "UserInactive": 403,
    "Permissions": 403,
    "NotFound": 404,
    "MethodNotAllowed": 405,
    "UnsupportedMediaType": 415,
    "Internal": 500,
}

MESSAGES = {
    "InvalidRequest": ("The request is invalid", "Неверный запрос"),
    "UnsupportedByCountry": (
        "Addresses are not supported in the dealer's country",
        "Адреса не поддерживаются в стране дилера",
    ),
    "Unauthorized": ("Authorization is required", "Требуется авторизация"),
    "InvalidCredentials": (
        "Invalid agent number, login or password",
        "Неверный номер агента, логин или пароль",
    ),
    "SessionInvalid": ("The session is not valid", "Недействительная сессия"),
    "SessionExpired": ("The session has expired", "Срок действия сессии истёк"),
    "SignatureInvalid": ("The request signature is not valid", "Неверная подпись запроса"),
    "Verification": (
        "The operation must be confirmed with a one-time code",
        "Операцию нужно подтвердить одноразовым паролем",
    ),
    "UserInactive": ("The operator is blocked", "Оператор заблокирован"),
    "Permissions": (
        "The operator may not perform this operation",
        "Оператору запрещена эта операция",
    ),
    "NotFound": ("Not found", "Не найдено"),
    "MethodNotAllowed": ("Method not allowed", "Метод не поддерживается"),
    "UnsupportedMediaType": ("Unsupported content type", "Неподдерживаемый тип содержимого"),
    "Internal": ("Internal server error", "Внутренняя ошибка сервера"),
}

_error_ids = itertools.count(1)


class ApiError(Exception):
    """An error reply: status, code, message and per-field messages."""

    def __init__(self, code, message=None, fields=None, status=None):
        super().__init__(code)
        self.code = code
        self.status = status if status is not None else STATUS_BY_CODE.get(code, 400)
        self.message = message
        self.fields = fields or {}

    @staticmethod
    def field(name, text):
        return ApiError("InvalidRequest", fields={name: [text]})

    def body(self, russian=False):
        message = self.message
        if message is None:
            texts = MESSAGES.get(self.code)
            message = texts[1 if russian else 0] if texts else ""
        error = {"Code": self.code, "Id": "E%06d" % next(_error_ids), "Message": message}
        if self.fields:
            error["Fields"] = self.fields
        return json.dumps({"Error": error}, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
