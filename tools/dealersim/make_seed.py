#!/usr/bin/python3
"""Writes seed.json, the demo data of the local dealer server.

The output is deterministic: run it again after changing the tables below and
commit the result.  Usage: /usr/bin/python3 make_seed.py [output]
"""

import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Agent numbers of the two demo dealers: ten digits, as the sign-in window asks.
NORTH = "1000001001"
STEPPE = "2000002002"

DEALERS = [
    {
        "Iden": NORTH,
        "Title": "Демо-дилер «Корвейн Север»",
        "AgentName": "ООО «Корвейн Север»",
        "IsPinVerification": False,
        "AddressSupported": True,
    },
    {
        "Iden": STEPPE,
        "Title": "Demo dealer Steppe",
        "AgentName": "ТОО «Степной агент»",
        "IsPinVerification": True,
        "AddressSupported": False,
    },
]

# Demo operators. Passwords are demo values, published in the README.
OPERATORS = [
    {
        "Iden": NORTH,
        "Login": "oper1",
        "Password": "demo-oper1",
        "Name": "Смирнова Анна",
        "Active": True,
        "Confirm": "key",
        "PublicKeyFile": "demo-operator.public.key",
        "Phone": "+7 900 111-22-33",
        "Verification": "none",
        "ReadOnly": False,
    },
    {
        "Iden": NORTH,
        "Login": "smsoper",
        "Password": "demo-sms",
        "Name": "Петров Олег",
        "Active": True,
        "Confirm": "sms",
        "Phone": "+7 900 111-22-44",
        "Verification": "signin",
        "ReadOnly": False,
    },
    {
        "Iden": NORTH,
        "Login": "viewer",
        "Password": "demo-viewer",
        "Name": "Кузнецова Мария",
        "Active": True,
        "Confirm": "sms",
        "Phone": "+7 900 111-22-55",
        "Verification": "none",
        "ReadOnly": True,
    },
    {
        "Iden": NORTH,
        "Login": "blocked",
        "Password": "demo-blocked",
        "Name": "Орлов Игорь",
        "Active": False,
        "Confirm": "sms",
        "Phone": "+7 900 111-22-66",
        "Verification": "none",
        "ReadOnly": False,
    },
    {
        "Iden": STEPPE,
        "Login": "steppe",
        "Password": "demo-steppe",
        "Name": "Ахметов Ерлан",
        "Active": True,
        "Confirm": "sms",
        "Phone": "+7 701 222-33-44",
        "Verification": "none",
        "ReadOnly": False,
    },
]

LOCATION_TYPES = [
    {"Id": "1", "Title": "Магазин"},
    {"Id": "2", "Title": "Торговый центр"},
    {"Id": "3", "Title": "Вокзал"},
    {"Id": "4", "Title": "Офис"},
    {"Id": "5", "Title": "Аптека"},
]

SIGNATURE_TYPES = [
    {"Id": "capi", "Title": "Ключ CryptoAPI"},
    {"Id": "rsa_sha512", "Title": "RSA SHA-512"},
    {"Id": "md5", "Title": "Пароль MD5"},
    {"Id": "sha512", "Title": "Пароль SHA-512"},
    {"Id": "pwd", "Title": "Пароль"},
]

# Server type id, description, users at most, device link, authorization
# kinds. Each description names the kind the program shows for the id: 1 is
# its "Fen client" (АРМ), 2 has no kind of the program's, 3 to 18 keep their
# number ("Java mobile", "Android", "POS", "Gate", "Cashin", ..., 12 "Admin").
POINT_TYPES = [
    (1, "АРМ кассира", 1, True, ["capi", "md5"]),
    (2, "Старый терминал", 1, False, ["md5"]),
    (3, "Мобильный клиент на Java", 2, True, ["md5", "pwd"]),
    (4, "Android-клиент", 3, True, ["rsa_sha512", "pwd"]),
    (5, "POS-терминал", 5, False, ["capi", "md5", "sha512", "pwd"]),
    (6, "Платёжный шлюз", 1, False, ["sha512"]),
    (7, "Терминал приёма наличных", 10, False, ["pwd", "sha512"]),
    (12, "Точка администратора", 1, False, ["pwd"]),
]

LOCALITIES = [
    ("77000000000", "Москва", "Москва"),
    ("78000000000", "Санкт-Петербург", "Санкт-Петербург"),
    ("50000001000", "Московская область", "Балашиха"),
    ("50000002000", "Московская область", "Подольск"),
    ("50000003000", "Московская область", "Химки"),
    ("50000004000", "Московская область", "Мытищи"),
    ("47000001000", "Ленинградская область", "Гатчина"),
    ("47000002000", "Ленинградская область", "Выборг"),
    ("66000001000", "Свердловская область", "Екатеринбург"),
    ("66000002000", "Свердловская область", "Нижний Тагил"),
    ("54000001000", "Новосибирская область", "Новосибирск"),
    ("16000001000", "Республика Татарстан", "Казань"),
    ("16000002000", "Республика Татарстан", "Набережные Челны"),
    ("52000001000", "Нижегородская область", "Нижний Новгород"),
    ("52000002000", "Нижегородская область", "Дзержинск"),
    ("61000001000", "Ростовская область", "Ростов-на-Дону"),
    ("61000002000", "Ростовская область", "Таганрог"),
    ("23000001000", "Краснодарский край", "Краснодар"),
    ("23000002000", "Краснодарский край", "Сочи"),
    ("23000003000", "Краснодарский край", "Новороссийск"),
    ("63000001000", "Самарская область", "Самара"),
    ("63000002000", "Самарская область", "Тольятти"),
    ("74000001000", "Челябинская область", "Челябинск"),
    ("74000002000", "Челябинская область", "Магнитогорск"),
    ("02000001000", "Республика Башкортостан", "Уфа"),
    ("55000001000", "Омская область", "Омск"),
    ("24000001000", "Красноярский край", "Красноярск"),
    ("59000001000", "Пермский край", "Пермь"),
    ("36000001000", "Воронежская область", "Воронеж"),
    ("34000001000", "Волгоградская область", "Волгоград"),
    ("50000005000", "Московская область", "Королёв"),
    ("50000006000", "Московская область", "Люберцы"),
    ("39000001000", "Калининградская область", "Калининград"),
    ("76000001000", "Ярославская область", "Ярославль"),
    ("70000001000", "Томская область", "Томск"),
    ("38000001000", "Иркутская область", "Иркутск"),
    ("25000001000", "Приморский край", "Владивосток"),
    ("27000001000", "Хабаровский край", "Хабаровск"),
    ("35000001000", "Вологодская область", "Вологда"),
    ("35000002000", "Вологодская область", "Череповец"),
]

STREETS = [
    "ул. Ленина", "пр. Мира", "ул. Садовая", "ул. Гагарина", "ул. Советская",
    "ул. Победы", "Центральная пл.", "ул. Молодёжная", "ул. Школьная", "наб. Реки",
]
PLACES = [
    "Магазин «Берёзка»", "ТЦ «Европа»", "Вокзал, зал ожидания", "Аптека №", "Офис",
    "Супермаркет «Лента»", "Киоск у метро", "Почта", "Кафе «Уют»", "Рынок",
]
SURNAMES = [
    "Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов", "Волков",
    "Соколов", "Лебедев", "Козлов", "Новиков", "Морозов",
]
FIRST_NAMES = ["Иван", "Пётр", "Алексей", "Сергей", "Дмитрий", "Андрей", "Николай", "Юрий"]


def point_type(type_id):
    return next(row for row in POINT_TYPES if row[0] == type_id)


def make_user(rng, point_id, index, signature_types):
    if index == 1 and point_id % 23 == 0:
        login = "Кассир %d" % point_id
    elif index == 1 and point_id == 40:
        login = " padded40 "
    else:
        login = "kassa%d_%d" % (point_id, index)
    return {
        "Login": login,
        "Name": "%s %s" % (rng.choice(SURNAMES), rng.choice(FIRST_NAMES)),
        "Active": rng.random() > 0.1,
        "SignatureType": rng.choice(signature_types),
    }


def make_location(rng, point_id):
    code, region, locality = LOCALITIES[point_id % len(LOCALITIES)]
    return {
        "TypeId": rng.choice(LOCATION_TYPES)["Id"],
        "Locality": {"Code": code, "Region": region, "Locality": locality},
        "Street": rng.choice(STREETS),
        "House": str(rng.randint(1, 150)),
    }


def make_point(rng, point_id, iden, with_address):
    type_id = rng.choice([1, 1, 3, 3, 4, 5, 5, 6, 7, 2, 12])
    _, _, max_users, serial, signature_types = point_type(type_id)
    place = rng.choice(PLACES)
    title = "%s %d" % (place, point_id) if place.endswith("№") else "%s, точка %d" % (place, point_id)
    count = rng.randint(0, max_users)
    if point_id % 23 == 0 or point_id == 40:
        count = max(count, 1)
    users = [make_user(rng, point_id, n, signature_types) for n in range(1, count + 1)]
    return {
        "Id": point_id,
        "Dealer": iden,
        "TypeId": type_id,
        "Title": title,
        "Location": make_location(rng, point_id) if with_address and rng.random() > 0.1 else None,
        "Serial": rng.choice(["set", "set", "unset", "ignored"]) if serial else "",
        "Active": rng.random() > 0.15,
        "Users": users,
    }


def make_seed():
    rng = random.Random(20261214)
    points = [make_point(rng, n, NORTH, True) for n in range(1, 301)]
    points += [make_point(rng, n, STEPPE, False) for n in range(301, 313)]
    return {
        "Dealers": DEALERS,
        "Operators": OPERATORS,
        "LocationTypes": LOCATION_TYPES,
        "SignatureTypes": SIGNATURE_TYPES,
        "PointTypes": [
            {
                "Id": type_id,
                "Description": description,
                "MaxUsersCount": max_users,
                "SupportSerial": serial,
                "SignatureTypes": words,
            }
            for type_id, description, max_users, serial, words in POINT_TYPES
        ],
        "Localities": [
            {"Code": code, "Region": region, "Locality": locality}
            for code, region, locality in LOCALITIES
        ],
        "Points": points,
    }


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "seed.json")
    with open(output, "w", encoding="utf-8") as stream:
        json.dump(make_seed(), stream, ensure_ascii=False, indent=1)
        stream.write("\n")


if __name__ == "__main__":
    main()
