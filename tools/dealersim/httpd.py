"""The three listeners: the dealer API over HTTPS, the control endpoint and
the update files over plain HTTP. All of them bind 127.0.0.1 only."""

import http.server
import json
import socket
import ssl
import struct
import threading
import time
import zlib

from exchange import Exchange
from requestlog import console, mask_headers

LOOPBACK = "127.0.0.1"
UPDATE_FOLDER = "/cashin_files/install/Stallwick/"
TEXT_TYPE = "text/plain; charset=utf-8"
UPDATE_TYPES = {
    "versions.xml": "text/xml; charset=utf-8",
    "changelog.txt": "text/plain; charset=utf-8",
}


def huge_parts(action):
    """The head and tail around the filler of a huge answer's body."""
    template = action.get("body", "{filler}").encode("utf-8")
    head, found, tail = template.partition(b"{filler}")
    return (head, tail) if found else (b"", template)


def huge_size(action):
    head, tail = huge_parts(action)
    return len(head) + action.get("size", 0) + len(tail)


def huge_pieces(action):
    """The body of a huge answer piece by piece, never held whole."""
    head, tail = huge_parts(action)
    yield head
    fill = action.get("fill", "x").encode("ascii")
    piece = fill * max(1, 65536 // len(fill))
    size = action.get("size", 0)
    while size > 0:
        yield piece[: min(size, len(piece))]
        size -= min(size, len(piece))
    yield tail


def gzipped(pieces):
    """The pieces as one gzip stream, made as fast as zlib can."""
    compressor = zlib.compressobj(1, zlib.DEFLATED, 31)
    return b"".join(compressor.compress(piece) for piece in pieces) + compressor.flush()


def deep_versions(depth):
    """A versions file whose root holds `depth` elements, each inside the one before."""
    return b"<versions>" + b"<a>" * depth + b"</a>" * depth + b"</versions>"


class Listener(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port, handler, **context):
        super().__init__((LOOPBACK, port), handler)
        self.context = context
        self.stopping = threading.Event()

    @property
    def port(self):
        return self.server_address[1]

    def get_request(self):
        """A reply is written as a status and header block, then a body: with
        Nagle's algorithm on, the body would wait for the client to acknowledge
        the header block, which a client that delays its acknowledgements does
        only some 40 ms later."""
        connection, address = super().get_request()
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return connection, address

    def start(self):
        thread = threading.Thread(target=self.serve_forever, daemon=True)
        thread.start()
        return thread

    def stop(self):
        self.stopping.set()
        self.shutdown()
        self.server_close()


class BaseHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "dealersim"
    sys_version = ""
    timeout = 120

    def log_message(self, format, *args):
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding"):
            self.close_connection = True
            return None
        length = self.headers.get("Content-Length", "0")
        return self.rfile.read(int(length)) if length.isdigit() else None

    def send_body(self, status, body, content_type, declared=None):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if declared is None else declared))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def stall(self):
        """Answers nothing and keeps the connection until the client gives up."""
        self.close_connection = True
        self.connection.settimeout(0.2)
        while not self.server.stopping.is_set():
            try:
                if not self.connection.recv(4096):
                    return
            except (socket.timeout, ssl.SSLWantReadError):
                continue
            except OSError:
                return

    def answer_bytes(self, status, body, content_type, reason=None):
        """A whole answer as it goes on the wire: status line, headers and body."""
        phrase = reason if reason is not None else self.responses.get(status, ("",))[0]
        head = ["%s %d %s" % (self.protocol_version, status, phrase)]
        if content_type:
            head.append("Content-Type: " + content_type)
        head.append("Content-Length: %d" % len(body))
        return ("\r\n".join(head) + "\r\n\r\n").encode("latin-1") + body

    def drip(self, answer, action):
        """Sends the answer one byte at a time, `seconds` apart, until it is
        out or the client has gone: a transfer that never goes quiet."""
        self.close_connection = True
        self.write_slowly(answer, float(action.get("seconds", 1)))

    def drip_body(self, status, body, content_type, action):
        """Sends the status line and headers at once, then the body one byte
        at a time, spread evenly over `seconds`: an answer that begins at once
        and then takes its time."""
        self.close_connection = True
        answer = self.answer_bytes(status, body, content_type)
        try:
            self.wfile.write(answer[: len(answer) - len(body)])
            self.wfile.flush()
        except OSError:
            return
        self.write_slowly(body, float(action.get("seconds", 1)) / max(1, len(body)))

    def write_slowly(self, data, pause):
        """Writes the data a byte at a time, `pause` seconds before each, until
        it is out or the client has gone."""
        for index in range(len(data)):
            if self.server.stopping.wait(pause):
                return
            try:
                self.wfile.write(data[index : index + 1])
                self.wfile.flush()
            except OSError:
                return

    def send_crowded(self, status, body, content_type, action):
        """The answer at once, with `count` header lines of its own between the
        status line and the usual headers."""
        self.close_connection = True
        status_line, _, rest = self.answer_bytes(status, body, content_type).partition(b"\r\n")
        crowd = b"".join(b"X-Filler-%d: x\r\n" % number for number in range(action.get("count", 0)))
        try:
            self.wfile.write(status_line + b"\r\n" + crowd + rest)
            self.wfile.flush()
        except OSError:
            pass

    def send_huge(self, action, content_type):
        """An answer whose body is the action's `body` with "{filler}" replaced
        by `size` bytes of `fill` over and over (the body is all filler without
        one), written in pieces so that the server never holds it whole.
        Without `length` it carries no Content-Length and ends when the
        connection closes; with `gzip` the body goes compressed, whatever the
        request accepts."""
        pieces = huge_pieces(action)
        compressed = action.get("gzip", False)
        if compressed:
            pieces = [gzipped(pieces)]
        self.close_connection = True
        self.send_response(action.get("status", 200))
        self.send_header("Content-Type", action.get("contentType", content_type))
        if compressed:
            self.send_header("Content-Encoding", "gzip")
        if action.get("length", True):
            self.send_header("Content-Length", str(len(pieces[0]) if compressed else huge_size(action)))
        self.end_headers()
        try:
            for piece in pieces:
                if self.server.stopping.is_set():
                    return
                self.wfile.write(piece)
            self.wfile.flush()
        except OSError:
            pass

    def send_json(self, status, value):
        self.send_body(status, json.dumps(value, ensure_ascii=False).encode("utf-8"), "application/json")

    def log_entry(self, listener, body):
        entry = {
            "time": time.time(),
            "listener": listener,
            "method": self.command,
            "target": self.path,
            "path": self.path.partition("?")[0],
            "query": self.path.partition("?")[2],
            "headers": mask_headers(self.headers.items()),
        }
        entry.update(self.server.context["log"].body_fields(body))
        return entry


class DealerHandler(BaseHandler):
    """The dealer API. The TLS handshake runs here, on the connection's own
    thread, so a client that does not trust the certificate blocks nobody."""

    def setup(self):
        self.tls_ok = False
        try:
            self.request.settimeout(10)
            self.request = self.server.context["tls"].wrap_socket(self.request, server_side=True)
            self.tls_ok = True
        except (ssl.SSLError, OSError) as error:
            console("TLS handshake failed: %s" % error)
            return
        super().setup()

    def handle(self):
        if self.tls_ok:
            super().handle()

    def finish(self):
        if self.tls_ok:
            super().finish()

    def do_request(self):
        body = self.read_body()
        if body is None:
            self.send_body(411, b"", None)
            return
        exchange = Exchange(self.command, self.path, self.headers.items(), body)
        reply = self.server.context["api"].handle(exchange)
        action = exchange.fault.action["type"] if exchange.fault else None
        self.server.context["log"].write(self.dealer_entry(exchange, reply, body))
        acted = ("stall", "reset", "truncate", "drip", "bodydrip", "headers", "huge")
        outcome = action if action in acted else reply.status
        console("%s %s -> %s %s" % (self.command, self.path, outcome, reply.code or ""))
        if action == "stall":
            self.stall()
        elif action == "reset":
            self.reset()
        elif action == "truncate":
            self.truncate(reply)
        elif action == "drip":
            self.drip(self.answer_bytes(reply.status, reply.body, reply.content_type), exchange.fault.action)
        elif action == "bodydrip":
            self.drip_body(reply.status, reply.body, reply.content_type, exchange.fault.action)
        elif action == "headers":
            self.send_crowded(reply.status, reply.body, reply.content_type, exchange.fault.action)
        elif action == "huge":
            self.send_huge(exchange.fault.action, reply.content_type)
        else:
            self.send_body(reply.status, reply.body, reply.content_type)

    def dealer_entry(self, exchange, reply, body):
        entry = self.log_entry("dealer", body)
        entry.update(exchange.verdicts)
        operator = exchange.operator
        entry["operator"] = "%s/%s" % operator.name_key if operator else None
        entry["status"] = reply.status or None
        entry["code"] = reply.code
        fault = exchange.fault
        entry["fault"] = {"id": fault.id, "type": fault.action["type"]} if fault else None
        return entry

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_request

    def truncate(self, reply):
        """Promises the whole body and sends half of it, then closes."""
        half = reply.body[: len(reply.body) // 2]
        self.send_body(reply.status, half, reply.content_type, max(1, len(reply.body)))
        self.close_connection = True

    def reset(self):
        self.close_connection = True
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()


class UpdateHandler(BaseHandler):
    """The update server's versions file and change log, with the faults
    aimed at the update listener (the path of such a rule is the file name)."""

    def do_GET(self):
        name = self.path.partition("?")[0]
        files = self.server.context["files"]
        self.read_body()
        entry = self.log_entry("update", b"")
        content = None
        file_name = name[len(UPDATE_FOLDER) :] if name.startswith(UPDATE_FOLDER) else None
        if file_name is not None:
            content = files.get(file_name)
        fault = self.server.context["faults"].pick(self.command, file_name or name, listener="update")
        action = fault.action if fault else {}
        entry["fault"] = {"id": fault.id, "type": action["type"]} if fault else None
        if action.get("type") == "body":
            status, content = action.get("status", 200), action.get("body", "").encode("utf-8")
        else:
            status = 200 if content is not None else 404
        kind = action.get("type")
        if kind == "huge":
            status = action.get("status", 200)
        entry["status"] = None if kind == "stall" else status
        self.server.context["log"].write(entry)
        console("update %s -> %s" % (self.path, kind or status))
        if kind == "stall":
            self.stall()
        elif kind == "body":
            self.send_status(status, action.get("reason"), content, action.get("contentType", TEXT_TYPE))
        elif kind == "drip":
            self.drip(self.answer_bytes(*self.file_answer(file_name, content)), action)
        elif kind == "bodydrip":
            self.drip_body(*self.file_answer(file_name, content), action)
        elif kind == "headers":
            self.send_crowded(*self.file_answer(file_name, content), action)
        elif kind == "huge":
            self.send_huge(action, UPDATE_TYPES["versions.xml"])
        elif kind == "deep":
            self.send_body(200, deep_versions(action.get("depth", 0)), UPDATE_TYPES["versions.xml"])
        else:
            if kind == "delay":
                time.sleep(float(action.get("seconds", 1)))
            self.send_body(*self.file_answer(file_name, content))

    @staticmethod
    def file_answer(file_name, content):
        """Status, body and content type of an update file, or of its absence."""
        if content is None:
            return 404, b"Not found\n", TEXT_TYPE
        return 200, content, UPDATE_TYPES[file_name]

    def send_status(self, status, reason, body, content_type):
        """An answer with any status and, when given, a reason phrase of its own."""
        self.send_response(status, reason)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
