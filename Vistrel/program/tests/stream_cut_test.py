#!/usr/bin/python3
"""A page whose event stream is cut under it keeps working: the browser
reaches the real vistrel through a small proxy of the test's own, which cuts
the page's stream; the host ends the page and its id, a call made before the
stream opens again is refused for that id, and the page's script sends it
once more with the id its new stream brings, so the call is answered.

Usage: stream_cut_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree>"""

import json
import socket
import sys
import threading
import time
import urllib.error
import urllib.request
from urllib.parse import urlsplit

from page_browser import wait_until
from vistrel_run import open_page, page_promise, vistrel_session


class Proxy:
    """An HTTP proxy for one host: one request per connection, passed on as it
    came; it keeps the event streams it carries, so that Cut can end them,
    and each call's page id with the status it was answered."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.streams = []
        self.calls = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.carry, args=(client,), daemon=True).start()

    @staticmethod
    def read_head(connection):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = connection.recv(65536)
            if not chunk:
                return None, b""
            data += chunk
        head, rest = data.split(b"\r\n\r\n", 1)
        return head.decode("latin-1").split("\r\n"), rest

    def carry(self, client):
        upstream = None
        try:
            lines, body = self.read_head(client)
            if not lines:
                return
            method, target, version = lines[0].split(" ")
            address = urlsplit(target)
            fields = [line for line in lines[1:] if line.split(":")[0].lower() not in ("connection", "proxy-connection")]
            length = next((int(f.split(":", 1)[1]) for f in fields if f.lower().startswith("content-length:")), 0)
            while len(body) < length:
                body += client.recv(65536)
            path = address.path + ("?" + address.query if address.query else "")
            request = "\r\n".join(["%s %s %s" % (method, path, version)] + fields + ["Connection: close", "", ""])
            upstream = socket.create_connection((address.hostname, address.port))
            upstream.sendall(request.encode("latin-1") + body)
            if address.path == "/events":
                with self.lock:
                    self.streams.append((client, upstream))
            page_id = next((f.split(":", 1)[1].strip() for f in fields if f.lower().startswith("x-page-id:")), "")
            first = True
            while True:
                chunk = upstream.recv(65536)
                if not chunk:
                    break
                if first and address.path == "/call":
                    with self.lock:
                        self.calls.append((json.loads(body or b"{}").get("method"), page_id, int(chunk[9:12])))
                first = False
                client.sendall(chunk)
        except OSError:
            pass
        finally:
            for connection in (client, upstream):
                if connection:
                    connection.close()

    def cut(self):
        """Ends every stream carried so far, at both ends."""
        with self.lock:
            streams, self.streams = self.streams, []
        for pair in streams:
            for connection in pair:
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def calls_of(self, method):
        with self.lock:
            return [(page_id, status) for name, page_id, status in self.calls if name == method]


def status_of_call(address, page_id):
    """What the host answers a call with `page_id`, sent by the test itself."""
    parts = urlsplit(address)
    token = dict(p.split("=", 1) for p in parts.query.split("&"))["token"]
    request = urllib.request.Request("http://%s/call" % parts.netloc, method="POST",
                                     data=json.dumps({"method": "getData", "args": ["this.zoom"]}).encode(),
                                     headers={"X-Host-Token": token, "X-Page-Id": page_id,
                                              "Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status
    except urllib.error.HTTPError as refused:
        return refused.code


def main():
    vistrel, machine, extension, art, source = sys.argv[1:6]
    proxy = Proxy()
    with vistrel_session(vistrel, machine, extension, art, source, size=(400, 300),
                         proxy="127.0.0.1:%d" % proxy.port) as (_, driver, address):
        open_page(driver, address, "monitor.html")
        old_id = driver.execute_script("return Vistrel.pageId();")
        assert old_id.isdigit(), old_id

        proxy.cut()
        # The host has ended the page: its id names no one now.
        deadline = time.monotonic() + 10
        while status_of_call(address, old_id) != 403:
            assert time.monotonic() < deadline, "the host still answers the cut page's id"
            time.sleep(0.05)
        # The browser opens the stream again only after its retry time: this call goes out with the old id.
        zoom = page_promise(driver, "Vistrel.getJson('this.zoom')")
        assert isinstance(zoom, dict) and zoom.get("name") == "this.zoom", zoom
        new_id = driver.execute_script("return Vistrel.pageId();")
        assert new_id.isdigit() and new_id != old_id, (old_id, new_id)
        calls = proxy.calls_of("getData")
        assert (old_id, 403) in calls and calls[-1] == (new_id, 200), calls
        # The page goes on under its new id.
        assert page_promise(driver, "Vistrel.setData('this.zoom', 150)") is True
        wait_until(driver, lambda d: page_promise(d, "Vistrel.getJson('this.zoom')")["value"] == 150,
                   "the zoom set under the new id")
    print("stream cut: ok")


if __name__ == "__main__":
    main()
