"""Faults that keep the normal answer of a point page or of one point and
make it bigger than any form would: a point with a crowd of users, titles
and names of any length."""

import json

from exchange import Reply

# The action types this module acts out, over the normal answer.
RESHAPING_ACTIONS = {"crowd", "longtexts"}


def listed_points(answer):
    """The point objects of a page answer, or the one point of a point answer."""
    if isinstance(answer, dict) and isinstance(answer.get("Values"), list):
        return [point for point in answer["Values"] if isinstance(point, dict)]
    if isinstance(answer, dict) and "Users" in answer:
        return [answer]
    return []


def crowd(points, action):
    """The first point lists `count` users of its own, whatever its kind allows."""
    if not points:
        return
    points[0]["Users"] = [
        {"Login": "crowd%d" % n, "Name": "Crowd %d" % n, "Active": True, "SignatureType": "md5"}
        for n in range(1, action.get("count", 0) + 1)
    ]


def lengthened(text, action):
    """text, then `fill` over and over up to `size` characters."""
    fill = action.get("fill", "x")
    size = action.get("size", 0)
    missing = max(size - len(text), 0)
    return text + (fill * (missing // len(fill) + 1))[:missing]


def longtexts(points, action):
    """Every point's title and every user's name `size` characters long."""
    for point in points:
        point["Title"] = lengthened(point.get("Title", ""), action)
        for user in point.get("Users", []):
            user["Name"] = lengthened(user.get("Name", ""), action)


def reshaped(fault, reply):
    """The normal reply, reshaped by a reshaping fault; any other as it is."""
    if fault is None or fault.action["type"] not in RESHAPING_ACTIONS or reply.status != 200:
        return reply
    answer = json.loads(reply.body.decode("utf-8"))
    points = listed_points(answer)
    (crowd if fault.action["type"] == "crowd" else longtexts)(points, fault.action)
    return Reply.json(answer)
