"""The dealer's data behind the API: dealer info, type lists, localities,
points and their users. Every handler runs with the store's lock held."""

import base64
import binascii
import re
import secrets

import wire
from errors import ApiError
from keyblob import KeyBlobError, public_key_from_bytes
from exchange import Reply
from store import hash_password

LOCATION_SCHEMA = {"House": str, "Locality": str, "Street": str, "TypeId": str}
POINT_SCHEMA = {"Location": wire.Optional(LOCATION_SCHEMA), "Title": str, "TypeId": int, "UseSerial": bool}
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
# Authorization kinds that need no key: a pass phrase or a password.
PASSPHRASE_TYPES = ("md5", "sha512", "pwd")
USER_MEMBERS = ("Login", "Name", "Active", "SignatureType")


class DealerResources:
    def __init__(self, store):
        self.store = store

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
            "Users": [DealerResources.user_json(user) for user in users],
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
        """A location type is required while there are any to choose from."""
        self.require_addresses(exchange)
        if not values["TypeId"].strip():
            if self.store.location_types:
                raise ApiError.field("Location.TypeId", "Required")
        elif not any(row["Id"] == values["TypeId"] for row in self.store.location_types):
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
        values = wire.parse_body(body, POINT_SCHEMA)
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
            "Location": None,
            "Serial": self.initial_serial(point_type, values["UseSerial"]),
            "Active": True,
            "Users": [],
        }
        if "Location" in values:
            point["Location"] = self.checked_location(exchange, values["Location"])
        self.store.points[point["Id"]] = point
        return Reply.json(self.point_json(point, True))

    @staticmethod
    def initial_serial(point_type, use_serial):
        """A new point waits for its device ("unset") or has none ("ignored")."""
        if not point_type["SupportSerial"]:
            return ""
        return "unset" if use_serial else "ignored"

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
        if signature_type in PASSPHRASE_TYPES and not key_text:
            return ""
        try:
            public_key_from_bytes(base64.b64decode(key_text, validate=True))
        except (binascii.Error, KeyBlobError) as error:
            text = "Not the Base64 text of an RSA public key (%s)" % error
            raise ApiError.field(name + "PublicKey", text)
        return key_text

    @staticmethod
    def user_json(user):
        return {key: user[key] for key in USER_MEMBERS}

    @staticmethod
    def password_fields(password, name):
        """The stored form of a user's password: a salted hash, never the text."""
        if not password:
            raise ApiError.field(name, "Required")
        salt = secrets.token_bytes(16)
        return {"Salt": salt.hex(), "PasswordHash": hash_password(password, salt)}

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
        password = self.password_fields(values["Password"], "Password")
        user = {
            "Login": login,
            "Name": values["Name"].strip(),
            "Active": True,
            "SignatureType": signature["SignatureType"],
            "PublicKey": key,
            **password,
        }
        point["Users"].append(user)
        return Reply.json(self.user_json(user))

    def change_user(self, exchange, point_id, login, query, body):
        _, user = self.find_user(exchange, point_id, login)
        values = wire.parse_body(body, USER_CHANGE_SCHEMA)
        user["Name"] = values["Name"].strip()
        user["Active"] = values["IsActive"]
        return Reply.json({})

    def change_password(self, exchange, point_id, login, query, body):
        _, user = self.find_user(exchange, point_id, login)
        values = wire.parse_body(body, PASSWORD_SCHEMA)
        user.update(self.password_fields(values["NewPassword"], "NewPassword"))
        return Reply.json({})

    def change_user_key(self, exchange, point_id, login, query, body):
        point, user = self.find_user(exchange, point_id, login)
        values = wire.parse_body(body, KEY_SCHEMA)
        user["PublicKey"] = self.checked_key(point, values["SignatureType"], values["PublicKey"], "")
        user["SignatureType"] = values["SignatureType"]
        return Reply.json({})
