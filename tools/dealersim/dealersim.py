#!/usr/bin/python3
"""Stallwick's local dealer server: the dealer REST API over HTTPS with a
test CA, a control endpoint for fault injection, and the update server's
files over plain HTTP. Everything listens on 127.0.0.1 only.

Start: /usr/bin/python3 tools/dealersim/dealersim.py --state /tmp/dealersim
The first line on standard output is a JSON object with the ports and files;
the console log (including one-time codes) goes to standard error.
"""

import argparse
import json
import os
import signal
import ssl
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, HERE)

from api import DealerApi  # noqa: E402
from certs import ensure_certificates  # noqa: E402
from control import ControlHandler  # noqa: E402
from faults import FaultBook  # noqa: E402
from httpd import DealerHandler, Listener, UpdateHandler  # noqa: E402
from requestlog import RequestLog, console  # noqa: E402
from store import Store, StoreFileError, read_seed  # noqa: E402

STORE_FILE = "store.json"
# The exit status when the kept store or the seed cannot be used.
EXIT_BROKEN_STORE = 3

DEFAULT_VERSIONS = """<?xml version="1.0" encoding="UTF-8"?>
<versions>
  <program version="3.15" required="0">
    <url platform="windows" arch="32">http://127.0.0.1/cashin_files/install/Stallwick/Stallwick-3.15.exe</url>
  </program>
</versions>
"""

DEFAULT_CHANGELOG = """Stallwick 3.15
- Points and users of the dealer, operator keys, smart cards.
"""


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="Stallwick local dealer server (loopback only).")
    parser.add_argument("--port", type=int, default=0, help="HTTPS port of the dealer API; 0 picks one")
    parser.add_argument("--control-port", type=int, default=0, help="control endpoint port; 0 picks one")
    parser.add_argument("--update-port", type=int, default=0, help="update files port; 0 picks one")
    parser.add_argument(
        "--state",
        default=os.path.join(os.path.expanduser("~"), ".local", "state", "stallwick-dealersim"),
        help="folder for the CA, server certificate, request log and saved store",
    )
    parser.add_argument("--seed", default=os.path.join(HERE, "seed.json"), help="seed data (JSON)")
    parser.add_argument("--persist", action="store_true", help="load and save the store in the state folder")
    parser.add_argument("--log", help="request log file (JSON lines); default STATE/requests.jsonl")
    parser.add_argument("--session-lifetime", type=float, default=1800.0, help="seconds a session lives")
    parser.add_argument("--base-path", default="/api/v2", help="base path of the dealer API")
    parser.add_argument("--faults", help="JSON file with a list of fault rules to start with")
    parser.add_argument("--versions", help="file served as versions.xml")
    parser.add_argument("--changelog", help="file served as changelog.txt")
    parser.add_argument(
        "--cert-name",
        action="append",
        default=[],
        help="a further DNS name or IP address in the server certificate (repeatable)",
    )
    parser.add_argument("--watch-stdin", action="store_true", help="stop when standard input closes")
    return parser.parse_args(argv)


def read_file(path, default):
    if not path:
        return default.encode("utf-8")
    with open(path, "rb") as stream:
        return stream.read()


class DealerServer:
    def __init__(self, options):
        self.options = options
        os.makedirs(options.state, mode=0o700, exist_ok=True)
        os.chmod(options.state, 0o700)
        self.store_path = os.path.join(options.state, STORE_FILE)
        self.store = Store.from_file(self.initial_seed_path(), HERE, options.session_lifetime)
        self.faults = FaultBook()
        self.log_path = options.log or os.path.join(options.state, "requests.jsonl")
        self.log = RequestLog(self.log_path)
        self.initial_update_files = {
            "versions.xml": read_file(options.versions, DEFAULT_VERSIONS),
            "changelog.txt": read_file(options.changelog, DEFAULT_CHANGELOG),
        }
        self.update_files = dict(self.initial_update_files)
        if options.faults:
            with open(options.faults, encoding="utf-8") as stream:
                for rule in json.load(stream):
                    self.faults.add(rule)
        self.ca_file, certificate, key = ensure_certificates(options.state, options.cert_name)
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.minimum_version = ssl.TLSVersion.TLSv1_2
        tls.load_cert_chain(certificate, key)
        api = DealerApi(self.store, self.faults, console, options.base_path, self.save)
        self.listeners = [
            Listener(options.port, DealerHandler, tls=tls, api=api, log=self.log),
            Listener(options.control_port, ControlHandler, server=self, log=self.log),
            Listener(options.update_port, UpdateHandler, files=self.update_files, faults=self.faults, log=self.log),
        ]

    def initial_seed_path(self):
        """The kept store when there is one to load, else the seed."""
        if self.options.persist and os.path.lexists(self.store_path):
            return self.store_path
        return self.options.seed

    def save(self):
        """Keeps the store; a store that cannot be written is reported on the
        console, and the server goes on with what it holds in memory."""
        if not self.options.persist:
            return
        try:
            self.store.save(self.store_path)
        except OSError as error:
            console("the store was not saved to %s: %s" % (self.store_path, error))

    def reset(self):
        with self.store.lock:
            self.store.load(read_seed(self.options.seed))
            self.save()
        self.faults.remove()
        self.update_files.update(self.initial_update_files)

    def status(self):
        dealer, control, update = (listener.port for listener in self.listeners)
        return {
            "port": dealer,
            "controlPort": control,
            "updatePort": update,
            "caFile": self.ca_file,
            "requestLog": self.log_path,
            "pid": os.getpid(),
        }

    def run(self):
        for listener in self.listeners:
            listener.start()
        stop = threading.Event()
        signal.signal(signal.SIGTERM, lambda *_: stop.set())
        signal.signal(signal.SIGINT, lambda *_: stop.set())
        if self.options.watch_stdin:
            threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
        sys.stdout.write(json.dumps(self.status()) + "\n")
        sys.stdout.flush()
        address = "https://127.0.0.1:%d%s" % (self.listeners[0].port, self.options.base_path)
        console("dealer API on %s, CA %s" % (address, self.ca_file))
        while not stop.wait(0.5):
            pass
        for listener in self.listeners:
            listener.stop()
        console("stopped")


def broken_store_message(error, options):
    if error.path != os.path.join(options.state, STORE_FILE):
        return "dealersim: the seed data %s cannot be used: %s" % (error.path, error.reason)
    return (
        "dealersim: the kept store %s cannot be used: %s. Delete it, or move it away, to start "
        "afresh from the seed data; what was kept in it (points, users, renewed operator keys) "
        "is then gone." % (error.path, error.reason)
    )


def main(argv=None):
    options = parse_arguments(argv)
    try:
        server = DealerServer(options)
    except StoreFileError as error:
        sys.stderr.write(broken_store_message(error, options) + "\n")
        sys.exit(EXIT_BROKEN_STORE)
    server.run()


if __name__ == "__main__":
    main()
