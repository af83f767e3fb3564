"""Injected faults: rules that replace the normal answer to chosen requests."""

import fnmatch
import itertools
import threading

ACTIONS = {
    "error",
    "body",
    "delay",
    "hold",
    "stall",
    "reset",
    "truncate",
    "verification",
    "echo",
    "drip",
    "bodydrip",
    "headers",
    "huge",
    "deep",
    "crowd",
    "longtexts",
    "sessionkey",
    "echoforms",
}
LISTENERS = {"dealer", "update"}
# The update files are plain downloads: they can come late, never, slowly,
# with another status (a "body" answer, optionally with its own reason
# phrase), huge, under a pile of header lines or nested deeper than any
# reader's stack.
UPDATE_ACTIONS = {"body", "delay", "stall", "drip", "bodydrip", "headers", "huge", "deep"}


class FaultError(ValueError):
    pass


def checked_action(action):
    if not isinstance(action, dict) or action.get("type") not in ACTIONS:
        raise FaultError("action.type must be one of " + ", ".join(sorted(ACTIONS)))
    status = action.get("status", 200)
    if not isinstance(status, int) or not 100 <= status <= 599:
        raise FaultError("action.status must be a number from 100 to 599")
    seconds = action.get("seconds", 0)
    if not isinstance(seconds, (int, float)) or seconds < 0:
        raise FaultError("action.seconds must be a number of seconds")
    for key in ("code", "message", "body", "contentType", "reason", "key"):
        if not isinstance(action.get(key, ""), str):
            raise FaultError("action.%s must be a string" % key)
    for key in ("size", "depth", "count"):
        count = action.get(key, 0)
        if not isinstance(count, int) or isinstance(count, bool) or count < 0:
            raise FaultError("action.%s must be a whole number" % key)
    fill = action.get("fill", "x")
    if not isinstance(fill, str) or not fill or not fill.isascii():
        raise FaultError("action.fill must be ASCII text")
    for key in ("length", "gzip", "done"):
        if not isinstance(action.get(key, True), bool):
            raise FaultError("action.%s must be true or false" % key)
    fields = action.get("fields", {})
    if not isinstance(fields, dict) or not all(isinstance(v, list) for v in fields.values()):
        raise FaultError('action.fields must be {"Name": ["text", ...]}')
    return action


class Fault:
    """One rule: which requests it takes (listener, method, path pattern
    relative to the API base path or, for the update files, their name, the
    first `after` matches let through), how many it takes (`times`, 0 for
    all) and what it does with them (`action`)."""

    def __init__(self, fault_id, rule):
        if not isinstance(rule, dict):
            raise FaultError("a fault is a JSON object")
        self.id = fault_id
        self.listener = rule.get("listener", "dealer")
        if self.listener not in LISTENERS:
            raise FaultError("listener must be one of " + ", ".join(sorted(LISTENERS)))
        self.method = (rule.get("method") or "").upper() or None
        self.path = (rule.get("path") or "").lower() or None
        self.after = int(rule.get("after", 0))
        self.times = int(rule.get("times", 1))
        self.action = checked_action(rule.get("action"))
        if self.listener == "update" and self.action["type"] not in UPDATE_ACTIONS:
            raise FaultError("the update listener takes only " + ", ".join(sorted(UPDATE_ACTIONS)))
        self.seen = 0
        self.fired = 0
        # Set when the rule goes: the requests that a "hold" keeps are answered.
        self.released = threading.Event()

    def applies_to(self, listener, method, relative_path):
        if self.listener != listener:
            return False
        if self.method is not None and self.method != method:
            return False
        return self.path is None or fnmatch.fnmatchcase(relative_path.lower(), self.path)

    def take(self):
        """Counts a matching request; true when the fault acts on it."""
        self.seen += 1
        if self.seen <= self.after or (self.times and self.fired >= self.times):
            return False
        self.fired += 1
        return True

    def describe(self):
        return {
            "id": self.id,
            "listener": self.listener,
            "method": self.method,
            "path": self.path,
            "after": self.after,
            "times": self.times,
            "action": self.action,
            "seen": self.seen,
            "fired": self.fired,
        }


class FaultBook:
    def __init__(self):
        self.lock = threading.Lock()
        self.faults = []
        self.ids = itertools.count(1)

    def add(self, rule):
        with self.lock:
            fault = Fault(next(self.ids), rule)
            self.faults.append(fault)
            return fault.id

    def remove(self, fault_id=None):
        with self.lock:
            removed = [f for f in self.faults if fault_id is None or f.id == fault_id]
            self.faults = [f for f in self.faults if f not in removed]
        for fault in removed:
            fault.released.set()
        return len(removed)

    def describe(self):
        with self.lock:
            return [fault.describe() for fault in self.faults]

    def pick(self, method, relative_path, carries_code=False, listener="dealer"):
        """The fault that acts on this request, or None. A request that carries
        a one-time code is not taken by a verification fault: it is the answer."""
        chosen = None
        with self.lock:
            for fault in self.faults:
                if not fault.applies_to(listener, method, relative_path):
                    continue
                if carries_code and fault.action["type"] == "verification":
                    continue
                if chosen is None:
                    chosen = fault if fault.take() else None
                else:
                    fault.seen += 1
        return chosen
