#!/usr/bin/python3
"""Drives the local dealer server as a real process over loopback HTTPS."""

import base64
import contextlib
import http.client
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
SERVER_FOLDER = os.path.join(ROOT, "tools", "dealersim")
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, SERVER_FOLDER)

from keyblob import public_key_to_blob  # noqa: E402
from make_seed import NORTH, STEPPE  # noqa: E402
from certs import ensure_certificates  # noqa: E402

PYTHON = "/usr/bin/python3"


def sign(private_key, data):
    signature = private_key.sign(data, padding.PKCS1v15(), hashes.MD5())
    return base64.b64encode(signature[::-1]).decode("ascii")


class DealerServer:
    """The server as a child process; stopped by its process id."""

    def __init__(self, folder, *options):
        self.console_path = os.path.join(folder, "console.log")
        self.console = open(self.console_path, "w")
        self.process = subprocess.Popen(
            [PYTHON, os.path.join(SERVER_FOLDER, "dealersim.py"), "--state", folder, "--watch-stdin", *options],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=self.console,
            text=True,
        )
        self.info = json.loads(self.process.stdout.readline())
        self.tls = ssl.create_default_context(cafile=self.info["caFile"])

    def stop(self):
        os.kill(self.process.pid, signal.SIGTERM)
        self.process.wait()
        self.process.stdin.close()
        self.process.stdout.close()
        self.console.close()

    def dealer(self, method, target, body=b"", headers=None, timeout=None):
        connection = http.client.HTTPSConnection(
            "127.0.0.1", self.info["port"], context=self.tls, timeout=timeout
        )
        return self.exchange(connection, method, target, body, headers)

    def control(self, method, target, value=None, raw=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.info["controlPort"])
        body = raw if raw is not None else (json.dumps(value).encode() if value is not None else b"")
        status, reply = self.exchange(connection, method, target, body, {})
        return status, json.loads(reply)

    def update(self, name, timeout=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.info["updatePort"], timeout=timeout)
        return self.exchange(connection, "GET", "/cashin_files/install/Stallwick/" + name, b"", {})

    def update_reason(self, name):
        """The status and reason phrase of an update file's answer."""
        connection = http.client.HTTPConnection("127.0.0.1", self.info["updatePort"])
        try:
            connection.request("GET", "/cashin_files/install/Stallwick/" + name)
            reply = connection.getresponse()
            reply.read()
            return reply.status, reply.reason
        finally:
            connection.close()

    @staticmethod
    def exchange(connection, method, target, body, headers):
        try:
            connection.request(method, target, body=body or None, headers=headers or {})
            reply = connection.getresponse()
            return reply.status, reply.read()
        finally:
            connection.close()

    def requests(self):
        return self.control("GET", "/requests")[1]["requests"]


class TestDealerServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="dealersim-test-")
        cls.server = DealerServer(cls.folder)
        pem = subprocess.run(
            ["openssl", "rsa", "-inform", "MSBLOB", "-in", os.path.join(SERVER_FOLDER, "demo-operator.private.key")],
            check=True,
            capture_output=True,
        ).stdout
        cls.operator_key = serialization.load_pem_private_key(pem, None)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.folder)

    def setUp(self):
        self.server.control("POST", "/reset")

    def sign_in(self, login="oper1", password="demo-oper1", otp=None):
        body = json.dumps({"Iden": NORTH, "Login": login, "Password": password}, separators=(",", ":"))
        headers = {"Content-Type": "application/json"}
        if otp is not None:
            headers["Authorization"] = "Korvane , otp=" + otp
        return self.server.dealer("POST", "/api/v2/session", body.encode(), headers)

    def session_key(self):
        status, reply = self.sign_in()
        self.assertEqual(status, 200, reply)
        return json.loads(reply)["SessionKey"]

    def signed(self, session_key, method, target, body=b"", key=None, signed_text=None):
        """A request signed over the decoded lower-cased path, the query as sent and the body."""
        path, _, query = target.partition("?")
        text = signed_text or (path[1:].lower() + ("?" + query.lower() if query else ""))
        signature = sign(key or self.operator_key, text.encode() + body)
        headers = {"Authorization": "Korvane %s, signature=%s" % (session_key, signature)}
        if body:
            headers["Content-Type"] = "application/json"
        return self.server.dealer(method, target, body, headers)

    def test_signature_checked_and_logged_with_secrets_masked(self):
        key = self.session_key()
        target = "/api/v2/Points?q=Abc&includeUsers=true&skip=0&take=25"
        status, reply = self.signed(key, "GET", target)
        self.assertEqual(status, 200, reply)
        self.assertEqual(json.loads(reply)["Take"], 25)

        other = "api/v2/points?q=abd&includeusers=true&skip=0&take=25"
        status, reply = self.signed(key, "GET", target, signed_text=other)
        self.assertEqual(status, 401)
        self.assertEqual(json.loads(reply)["Error"]["Code"], "SignatureInvalid")

        good, bad = self.server.requests()[-2:]
        self.assertEqual(good["method"] + " " + good["path"] + "?" + good["query"], "GET " + target)
        self.assertEqual(good["signedPrefix"], "api/v2/points?q=abc&includeusers=true&skip=0&take=25")
        self.assertEqual((good["signature"], bad["signature"]), ("ok", "bad"))
        self.assertIn(["Authorization", "Korvane ***, signature=***"], good["headers"])
        with open(os.path.join(self.folder, "requests.jsonl"), encoding="utf-8") as stream:
            log = stream.read()
        self.assertNotIn(key, log)
        self.assertNotIn("demo-oper1", log)
        self.assertIn('"Password\\":\\"***\\"', log)

    def test_one_time_code_sign_in(self):
        status, reply = self.sign_in("smsoper", "demo-sms")
        self.assertEqual((status, json.loads(reply)["Error"]["Code"]), (403, "Verification"))
        status, reply = self.server.dealer("POST", "/api/v2/otp", b"", {"Authorization": "Korvane "})
        self.assertEqual((status, json.loads(reply)), (200, {"Phone": "+7 900 111-22-44"}))
        code = self.server.control("GET", "/otp?login=smsoper")[1]["code"]
        with open(self.server.console_path) as stream:
            self.assertIn("one-time code %s for %s/smsoper" % (code, NORTH), stream.read())

        wrong = "%06d" % ((int(code) + 1) % 1000000)
        status, reply = self.sign_in("smsoper", "demo-sms", otp=wrong)
        self.assertEqual((status, json.loads(reply)["Error"]["Code"]), (403, "Verification"))
        status, reply = self.sign_in("smsoper", "demo-sms", otp=code)
        self.assertEqual(status, 200, reply)
        self.assertEqual(self.server.requests()[-1]["otp"], "valid")
        with open(os.path.join(self.folder, "requests.jsonl"), encoding="utf-8") as stream:
            self.assertNotIn(code, stream.read())

    def test_key_upload_replaces_the_operator_key(self):
        key = self.session_key()
        new_key = rsa.generate_private_key(65537, 1024)
        blob = public_key_to_blob(new_key.public_key())
        self.assertEqual(len(blob), 148)
        plain = {"Authorization": "Korvane " + key}
        status, reply = self.server.dealer("PUT", "/api/v2/Me/PublicKey", blob, plain)
        self.assertEqual((status, json.loads(reply)["Error"]["Code"]), (403, "Verification"))

        self.server.dealer("POST", "/api/v2/otp", b"", plain)
        code = self.server.control("GET", "/otp?login=oper1")[1]["code"]
        headers = {"Authorization": "Korvane %s, otp=%s" % (key, code)}
        status, reply = self.server.dealer("PUT", "/api/v2/Me/PublicKey", blob, headers)
        self.assertEqual(status, 200, reply)

        self.assertEqual(self.signed(key, "GET", "/api/v2/Me")[0], 401)
        status, reply = self.signed(key, "GET", "/api/v2/Me", key=new_key)
        self.assertEqual(status, 200, reply)
        self.assertEqual(json.loads(reply)["AgentName"], "ООО «Корвейн Север»")

    def test_answer_lost_after_the_key_was_taken(self):
        """stall and reset leave the upload undone; with done the key is taken, then the answer is
        withheld or the connection reset."""
        for kind in ("stall", "reset"):
            for done in (False, True):
                with self.subTest(kind=kind, done=done):
                    self.server.control("POST", "/reset")
                    key = self.session_key()
                    new_key = rsa.generate_private_key(65537, 1024)
                    plain = {"Authorization": "Korvane " + key}
                    self.server.dealer("POST", "/api/v2/otp", b"", plain)
                    code = self.server.control("GET", "/otp?login=oper1")[1]["code"]
                    action = {"type": kind, "done": True} if done else {"type": kind}
                    self.server.control("POST", "/faults", {"path": "me/publickey", "action": action})
                    headers = {"Authorization": "Korvane %s, otp=%s" % (key, code)}
                    blob = public_key_to_blob(new_key.public_key())
                    with self.assertRaises(OSError):
                        self.server.dealer("PUT", "/api/v2/Me/PublicKey", blob, headers, timeout=2)

                    upload = [entry for entry in self.server.requests() if entry["method"] == "PUT"][-1]
                    self.assertEqual((upload["status"], upload["fault"]["type"]), (200 if done else None, kind))
                    taken, kept = (new_key, None) if done else (None, new_key)
                    self.assertEqual(self.signed(key, "GET", "/api/v2/PointTypes", key=taken)[0], 200)
                    self.assertEqual(self.signed(key, "GET", "/api/v2/PointTypes", key=kept)[0], 401)

    def test_error_after_the_key_was_taken(self):
        """An error answers in the server's place; with done the key is taken first."""
        for done in (False, True):
            with self.subTest(done=done):
                self.server.control("POST", "/reset")
                key = self.session_key()
                new_key = rsa.generate_private_key(65537, 1024)
                plain = {"Authorization": "Korvane " + key}
                self.server.dealer("POST", "/api/v2/otp", b"", plain)
                code = self.server.control("GET", "/otp?login=oper1")[1]["code"]
                action = {"type": "error", "status": 500, "code": "Internal", "done": done}
                self.server.control("POST", "/faults", {"path": "me/publickey", "action": action})
                headers = {"Authorization": "Korvane %s, otp=%s" % (key, code)}
                blob = public_key_to_blob(new_key.public_key())
                status, reply = self.server.dealer("PUT", "/api/v2/Me/PublicKey", blob, headers)
                self.assertEqual((status, json.loads(reply)["Error"]["Code"]), (500, "Internal"))
                taken, kept = (new_key, None) if done else (None, new_key)
                self.assertEqual(self.signed(key, "GET", "/api/v2/PointTypes", key=taken)[0], 200)
                self.assertEqual(self.signed(key, "GET", "/api/v2/PointTypes", key=kept)[0], 401)

    def test_bodies_and_path_segments_are_checked(self):
        key = self.session_key()
        unsorted = '{"TypeId":5,"Title":"Новая точка","UseSerial":false}'.encode()
        status, reply = self.signed(key, "POST", "/api/v2/Points", unsorted)
        self.assertEqual((status, json.loads(reply)["Error"]["Code"]), (400, "InvalidRequest"))
        created = '{"Title":"Новая точка","TypeId":5,"UseSerial":false}'.encode()
        status, reply = self.signed(key, "POST", "/api/v2/Points", created)
        self.assertEqual(status, 200, reply)
        point = json.loads(reply)["Id"]
        status, reply = self.signed(key, "GET", "/api/v2/Points/%d?includeUsers=true" % point)
        self.assertEqual(json.loads(reply)["Title"], "Новая точка")

        body = b'{"IsActive":true,"Name":"x"}'
        target = "/api/v2/Points/%d/Users/..%%2FMe" % point
        decoded = "api/v2/points/%d/users/../me" % point
        status, reply = self.signed(key, "PUT", target, body, signed_text=decoded)
        self.assertEqual(status, 404)
        self.assertEqual(json.loads(reply)["Error"]["Message"], "User ../Me not found")
        self.assertEqual(self.server.requests()[-1]["signature"], "ok")

    def test_only_key_kinds_need_a_key(self):
        key = self.session_key()
        created = '{"Title":"Клиент","TypeId":5,"UseSerial":false}'.encode()
        point = json.loads(self.signed(key, "POST", "/api/v2/Points", created)[1])["Id"]
        for kind, status in (("md5", 200), ("sha512", 200), ("pwd", 200), ("capi", 400)):
            body = json.dumps(
                {"Login": "u_" + kind, "Name": "U", "Password": "p",
                 "Signature": {"PublicKey": "", "SignatureType": kind}},
                separators=(",", ":"), sort_keys=True).encode()
            reply = self.signed(key, "POST", "/api/v2/Points/%d/Users" % point, body)
            self.assertEqual(reply[0], status, (kind, reply[1]))

    def test_location_type_is_required(self):
        key = self.session_key()
        target = "/api/v2/Points/17/Location"
        for type_id, status, fields in (
            ("", 400, {"Location.TypeId": ["Required"]}),
            (" ", 400, {"Location.TypeId": ["Required"]}),
            ("99", 400, {"Location.TypeId": ["Unknown location type"]}),
            ("2", 200, None),
        ):
            with self.subTest(type_id=type_id):
                body = json.dumps(
                    {"House": "7", "Locality": "77000000000", "Street": "Арбат", "TypeId": type_id},
                    ensure_ascii=False, separators=(",", ":"), sort_keys=True).encode()
                reply_status, reply = self.signed(key, "PUT", target, body)
                self.assertEqual(reply_status, status, reply)
                if fields:
                    self.assertEqual(json.loads(reply)["Error"]["Fields"], fields)

    def test_injected_fault_answers_once(self):
        key = self.session_key()
        action = {"type": "error", "status": 500, "code": "SessionExpired"}
        rule = {"method": "GET", "path": "me", "action": action}
        self.server.control("POST", "/faults", rule)
        status, reply = self.signed(key, "GET", "/api/v2/Me")
        self.assertEqual((status, json.loads(reply)["Error"]["Code"]), (500, "SessionExpired"))
        self.assertEqual(self.signed(key, "GET", "/api/v2/Me")[0], 200)

    def test_held_answer_comes_when_its_rule_goes(self):
        key = self.session_key()
        rule = {"method": "GET", "path": "me", "action": {"type": "hold"}}
        fault_id = self.server.control("POST", "/faults", rule)[1]["ids"][0]
        answers = []
        asking = threading.Thread(target=lambda: answers.append(self.signed(key, "GET", "/api/v2/Me")[0]))
        asking.start()
        deadline = time.monotonic() + 30
        while self.server.control("GET", "/faults")[1]["faults"][0]["fired"] == 0:
            self.assertLess(time.monotonic(), deadline, "the request never reached the server")
            time.sleep(0.01)
        self.assertTrue(asking.is_alive())
        self.assertNotIn("/api/v2/Me", [entry["path"] for entry in self.server.requests()])
        self.assertEqual(self.server.control("DELETE", "/faults/%d" % fault_id)[1], {"removed": 1})
        asking.join(30)
        self.assertEqual(answers, [200])

    def test_update_files_over_plain_http(self):
        status, reply = self.server.update("versions.xml")
        self.assertEqual(status, 200)
        self.assertIn(b'<program version="3.15"', reply)
        self.server.control("PUT", "/update/versions.xml", raw=b"<versions/>")
        self.assertEqual(self.server.update("versions.xml"), (200, b"<versions/>"))
        self.assertEqual(self.server.update("other.xml")[0], 404)
        self.assertEqual(self.server.control("DELETE", "/update/versions.xml")[0], 200)
        self.assertEqual(self.server.update("versions.xml")[0], 404)
        self.assertEqual(self.server.control("DELETE", "/update/other.xml")[0], 404)
        self.server.control("POST", "/reset")
        self.assertEqual(self.server.update("versions.xml")[0], 200)

    def test_update_faults(self):
        status_rule = {"listener": "update", "path": "versions.xml",
                       "action": {"type": "body", "status": 503, "reason": "<b>Busy</b>", "body": "later"}}
        self.server.control("POST", "/faults", status_rule)
        self.assertEqual(self.server.update_reason("versions.xml"), (503, "<b>Busy</b>"))
        self.assertEqual(self.server.update("versions.xml")[0], 200)
        self.server.control("POST", "/faults", {"listener": "update", "action": {"type": "stall"}})
        with self.assertRaises(OSError):
            self.server.update("versions.xml", timeout=0.5)
        self.server.control("POST", "/faults", {"listener": "update", "action": {"type": "delay", "seconds": 0.3}})
        self.assertEqual(self.server.update("versions.xml")[0], 200)
        faults = [(e["fault"] or {}).get("type") for e in self.server.requests()[-4:]]
        self.assertEqual(faults, ["body", None, "stall", "delay"])
        dealer_rule = {"action": {"type": "error", "code": "NotFound"}}
        self.server.control("POST", "/faults", dealer_rule)
        self.assertEqual(self.server.update("versions.xml")[0], 200)
        refused = {"listener": "update", "action": {"type": "reset"}}
        self.assertEqual(self.server.control("POST", "/faults", refused)[0], 400)

    def test_hostile_answers(self):
        echo = {"path": "session", "action": {"type": "echo"}}
        self.server.control("POST", "/faults", echo)
        status, reply = self.sign_in()
        message = json.loads(reply)["Error"]["Message"]
        self.assertEqual(status, 400)
        self.assertIn("POST /api/v2/session", message)
        self.assertIn('"Password":"demo-oper1"', message)
        raw = {"path": "me", "action": {"type": "echo", "status": 500, "body": "You sent: {request}"}}
        self.server.control("POST", "/faults", raw)
        status, reply = self.server.dealer("GET", "/api/v2/Me", b"", {"Authorization": "Korvane k1, signature=s2"})
        self.assertEqual(status, 500)
        self.assertTrue(reply.startswith(b"You sent: GET /api/v2/Me\n"))
        self.assertIn(b"Authorization: Korvane k1, signature=s2", reply)

        huge = {"path": "me", "action": {"type": "huge", "size": 3000000, "body": '{"A":"{filler}"}'}}
        self.server.control("POST", "/faults", huge)
        status, reply = self.server.dealer("GET", "/api/v2/Me")
        self.assertEqual((status, len(reply)), (200, 3000000 + 8))
        self.assertEqual(json.loads(reply)["A"], "x" * 3000000)
        unmeasured = {"path": "me", "action": {"type": "huge", "size": 100000, "fill": "yz ", "length": False}}
        self.server.control("POST", "/faults", unmeasured)
        self.assertEqual(self.server.dealer("GET", "/api/v2/Me"), (200, (b"yz " * 40000)[:100000]))

        bomb = {"path": "me", "action": {"type": "huge", "size": 50000000, "fill": "0", "gzip": True}}
        self.server.control("POST", "/faults", bomb)
        status, reply = self.server.dealer("GET", "/api/v2/Me")
        self.assertEqual(status, 200)
        self.assertLess(len(reply), 1000000)
        self.assertEqual(zlib.decompress(reply, 31), b"0" * 50000000)

        self.server.control("POST", "/faults", {"path": "me", "action": {"type": "deep", "depth": 5}})
        self.assertEqual(self.server.dealer("GET", "/api/v2/Me"), (200, b"[[[[[]]]]]"))

        self.server.control("POST", "/faults", {"path": "session", "action": {"type": "drip", "seconds": 0.001}})
        status, reply = self.sign_in()
        self.assertEqual(status, 200, reply)
        self.assertIn("SessionKey", json.loads(reply))
        self.server.control("POST", "/faults", {"path": "me", "action": {"type": "drip", "seconds": 1}})
        with self.assertRaises(OSError):
            connection = http.client.HTTPSConnection(
                "127.0.0.1", self.server.info["port"], context=self.server.tls, timeout=0.3)
            self.server.exchange(connection, "GET", "/api/v2/Me", b"", {})
        faults = [(e["fault"] or {}).get("type") for e in self.server.requests()[-8:]]
        self.assertEqual(faults, ["echo", "echo", "huge", "huge", "huge", "deep", "drip", "drip"])
        for bad in ({"type": "huge", "size": -1}, {"type": "huge", "fill": ""}, {"type": "huge", "fill": "ё"}):
            self.assertEqual(self.server.control("POST", "/faults", {"action": bad})[0], 400)

    def test_oversized_point_pages(self):
        key = self.session_key()
        page = "/api/v2/Points?includeUsers=true&skip=0&take=3"
        crowd = {"method": "GET", "path": "points", "action": {"type": "crowd", "count": 1000}}
        self.server.control("POST", "/faults", crowd)
        crowded = json.loads(self.signed(key, "GET", page)[1])["Values"]
        self.assertEqual(len(crowded[0]["Users"]), 1000)
        self.assertEqual(crowded[0]["Users"][999]["Login"], "crowd1000")
        normal = json.loads(self.signed(key, "GET", page)[1])["Values"]
        self.assertEqual([p["Users"] for p in crowded[1:]], [p["Users"] for p in normal[1:]])

        long_texts = {"method": "GET", "path": "points*", "times": 0, "action": {"type": "longtexts", "size": 5000, "fill": "ab"}}
        self.server.control("POST", "/faults", long_texts)
        for point in json.loads(self.signed(key, "GET", page)[1])["Values"]:
            self.assertEqual(len(point["Title"]), 5000)
            self.assertTrue(all(len(user["Name"]) == 5000 for user in point["Users"]))
        one = self.signed(key, "GET", "/api/v2/Points/%d?includeUsers=true" % normal[0]["Id"])
        self.assertEqual(len(json.loads(one[1])["Title"]), 5000, one)
        self.assertEqual(self.server.control("POST", "/faults", {"action": {"type": "crowd", "count": -1}})[0], 400)

    def test_session_keys_of_a_fault(self):
        for action, key in (
            ({"type": "sessionkey", "key": "k1\r\nX-Injected: yes"}, "k1\r\nX-Injected: yes"),
            ({"type": "sessionkey", "size": 7, "fill": "ab"}, "abababa"),
        ):
            self.server.control("POST", "/faults", {"path": "session", "action": action})
            self.assertEqual(self.session_key(), key)
        usable = {"path": "session", "action": {"type": "sessionkey", "key": "k1=+/"}}
        self.server.control("POST", "/faults", usable)
        status, _ = self.signed(self.session_key(), "GET", "/api/v2/Me")
        self.assertEqual(status, 200)
        self.assertEqual(self.server.requests()[-1]["session"], "valid")

    def test_password_echoed_in_every_encoding(self):
        self.server.control("POST", "/faults", {"path": "session", "action": {"type": "echoforms"}})
        status, reply = self.sign_in(password='P"é+ x')
        self.assertEqual(status, 400)
        self.assertEqual(
            json.loads(reply)["Error"]["Message"],
            "Cannot accept html P&quot;é+ x; entities &#80;&#34;&#233;&#43;&#32;&#120;; "
            "form P%22%C3%A9%2B+x; base64 UCLDqSsgeA==; bytes P\"\\xc3\\xa9+ x; "
            "spaced P \" é +   x; json P\\u0022\\u00E9\\u002B\\u0020x",
        )

    def test_hostile_update_files(self):
        def update_fault(action):
            self.server.control("POST", "/faults", {"listener": "update", "action": action})

        update_fault({"type": "deep", "depth": 3})
        self.assertEqual(self.server.update("versions.xml"), (200, b"<versions><a><a><a></a></a></a></versions>"))
        update_fault({"type": "huge", "size": 2000000, "body": '<versions note="{filler}"/>'})
        status, reply = self.server.update("versions.xml")
        self.assertEqual((status, len(reply)), (200, 2000000 + len('<versions note=""/>')))
        self.assertTrue(reply.startswith(b'<versions note="xxx'))
        update_fault({"type": "drip", "seconds": 0.001})
        self.assertEqual(self.server.update("versions.xml")[1], self.server.update("versions.xml")[1])
        update_fault({"type": "drip", "seconds": 1})
        with self.assertRaises(OSError):
            self.server.update("versions.xml", timeout=0.3)

        update_fault({"type": "bodydrip", "seconds": 0.05})
        self.assertEqual(self.server.update("versions.xml")[1], self.server.update("versions.xml")[1])
        update_fault({"type": "bodydrip", "seconds": 1000})
        with self.update_reply("versions.xml", timeout=0.3) as reply:
            self.assertEqual(reply.status, 200)
            with self.assertRaises(OSError):
                reply.read()
        update_fault({"type": "headers", "count": 3})
        with self.update_reply("versions.xml") as reply:
            names = [name for name, _ in reply.getheaders()]
            self.assertEqual(names[:3], ["X-Filler-0", "X-Filler-1", "X-Filler-2"])
            self.assertEqual(reply.read(), self.server.update("versions.xml")[1])

    @contextlib.contextmanager
    def update_reply(self, name, timeout=None):
        """The answer to a request for an update file, its status and headers read."""
        connection = http.client.HTTPConnection("127.0.0.1", self.server.info["updatePort"], timeout=timeout)
        try:
            connection.request("GET", "/cashin_files/install/Stallwick/" + name)
            yield connection.getresponse()
        finally:
            connection.close()


class TestKeptStore(unittest.TestCase):
    """The store that --persist keeps in the state folder: read at the start,
    written again after every change."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dealersim-store-")
        self.store_path = os.path.join(self.folder, "store.json")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def start_and_stop(self):
        """Starts the server over the folder and lets it stop at once."""
        return subprocess.run(
            [PYTHON, os.path.join(SERVER_FOLDER, "dealersim.py"), "--state", self.folder, "--persist", "--watch-stdin"],
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            timeout=60,
        )

    def test_an_unusable_store_is_named_at_the_start(self):
        with open(os.path.join(SERVER_FOLDER, "seed.json"), encoding="utf-8") as stream:
            seed = json.load(stream)
        without_operators = {name: value for name, value in seed.items() if name != "Operators"}
        nameless_operator = json.loads(json.dumps(seed))
        del nameless_operator["Operators"][0]["Login"]
        stores = {
            "cut off": json.dumps(seed)[:1000].encode(),
            "not JSON": b"store",
            "not an object": b"[]",
            "a list missing": json.dumps(without_operators).encode(),
            "a record incomplete": json.dumps(nameless_operator).encode(),
            "not UTF-8": b'{"Dealers": ["\xff"]}',
            "a folder": None,
        }
        for name, content in stores.items():
            with self.subTest(name):
                if os.path.isdir(self.store_path):
                    os.rmdir(self.store_path)
                elif os.path.lexists(self.store_path):
                    os.unlink(self.store_path)
                if content is None:
                    os.mkdir(self.store_path)
                else:
                    with open(self.store_path, "wb") as stream:
                        stream.write(content)
                result = self.start_and_stop()
                self.assertEqual(result.returncode, 3, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertNotIn("Traceback", result.stderr)
                self.assertIn("the kept store %s cannot be used: " % self.store_path, result.stderr)
                self.assertIn("Delete it, or move it away, to start afresh", result.stderr)

    def test_a_save_writes_through_no_link(self):
        victim = os.path.join(self.folder, "victim")
        temporary = self.store_path + ".tmp"
        in_the_way = {
            "a link to a file": lambda: os.symlink(victim, temporary),
            "a link to a missing file": lambda: os.symlink(os.path.join(self.folder, "made"), temporary),
            "a file left by an earlier save": lambda: open(temporary, "w").close(),
        }
        server = DealerServer(self.folder, "--persist")
        try:
            for number, (name, put_in_the_way) in enumerate(in_the_way.items()):
                with self.subTest(name):
                    with open(victim, "w") as stream:
                        stream.write("the victim\n")
                    put_in_the_way()
                    title = "Kept %d" % number
                    self.change_title(server, title)
                    self.assertEqual(read_bytes(victim), b"the victim\n")
                    self.assertFalse(os.path.lexists(os.path.join(self.folder, "made")))
                    self.assertFalse(os.path.lexists(temporary))
                    self.assertFalse(os.path.islink(self.store_path))
                    self.assertEqual(os.stat(self.store_path).st_mode & 0o777, 0o600)
                    with open(self.store_path, encoding="utf-8") as stream:
                        points = json.load(stream)["Points"]
                    self.assertEqual(next(point for point in points if point["Id"] == 301)["Title"], title)
        finally:
            server.stop()

    def change_title(self, server, title):
        """Changes the title of point 301 as the operator of a dealer who signs nothing."""
        body = json.dumps({"Iden": STEPPE, "Login": "steppe", "Password": "demo-steppe"}, separators=(",", ":")).encode()
        status, reply = server.dealer("POST", "/api/v2/session", body, {"Content-Type": "application/json"})
        self.assertEqual(status, 200, reply)
        headers = {"Authorization": "Korvane " + json.loads(reply)["SessionKey"], "Content-Type": "application/json"}
        body = json.dumps({"IsActive": True, "Title": title}, separators=(",", ":")).encode()
        status, reply = server.dealer("PUT", "/api/v2/Points/301", body, headers)
        self.assertEqual(status, 200, reply)


def read_bytes(path):
    with open(path, "rb") as stream:
        return stream.read()


class TestCertificates(unittest.TestCase):
    def san_of(self, path):
        from cryptography import x509

        with open(path, "rb") as stream:
            certificate = x509.load_pem_x509_certificate(stream.read())
        names = certificate.extensions.get_extension_for_class(x509.SubjectAlternativeName).value
        return sorted(str(name.value) for name in names)

    def test_further_names_are_in_the_server_certificate(self):
        with tempfile.TemporaryDirectory() as folder:
            _, server, _ = ensure_certificates(folder)
            self.assertEqual(self.san_of(server), ["127.0.0.1", "localhost"])
            first = read_bytes(server)
            ensure_certificates(folder, [])
            self.assertEqual(read_bytes(server), first)
            ensure_certificates(folder, ["0.0.0.0", "dealer.test"])
            self.assertEqual(self.san_of(server), ["0.0.0.0", "127.0.0.1", "dealer.test", "localhost"])
            second = read_bytes(server)
            ensure_certificates(folder, ["0.0.0.0"])
            self.assertEqual(read_bytes(server), second)


if __name__ == "__main__":
    unittest.main()
