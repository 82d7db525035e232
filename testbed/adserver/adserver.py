#!/usr/bin/env python3
"""The testbed's ad server: a stand-in for the service's ad server, on loopback.

It answers the shell's hand-written HTTP/1.0 GETs with HTML ad pages, banner
images (image/gif), a sponsor movie (application/x-vimbo-movie), redirects and
cookies, and records every request and every click-through in a log, one record a
line, its fields separated by tabs:
    request <TAB> path <TAB> Name: value <TAB> Name: value ...
    click <TAB> ad <TAB> cookie
Only Python's standard library is used.

    adserver.py [--port N] [--port-file FILE] [--log FILE] [--advertiser URL]

--port 0 (the default) takes a free port; the port is written to the port
file as "PORT n". The server binds 127.0.0.1 only and stops on SIGTERM.

Paths (any query is ignored unless said):
  /ads/banner        an ad page; banners 1, 2, 3 in turn (absolute links);
                     a request without the server's cookie gets one
  /ads/relative      an ad page whose link and image are paths on this server
  /ads/fixed         always banner 1 (a later page finds it in the cache)
  /ads/sponsor       a movie ad page (the link after "<a  href=")
  /ads/endless       a movie ad page whose movie never ends (/movie/endless.swf)
  /ads/direct        a banner image sent directly, no ad page
  /ads/typed         a banner image at a path without an extension
  /pages/ads.html    a page of the service with two ad images and an ad text
                     (hook "AdHook"), for the HTML control
  /img/placeholder.gif  the grey picture the page's ad images start with
  /img/bannerN.gif   banner N: a solid GIF (1 red, 2 green, 3 blue), 120 x 30;
                     with --art the drawn banner N of that folder
  /img/typed         banner 2 as image/gif at a path without an extension
  /movie/sponsor.swf the sponsor movie: an empty one, or with --art the
                     drawn four-second movie with its chime
  /movie/endless.swf a movie of four hours (a frame a second): one that never ends
  /redirect/banner   302 to /ads/banner;  /redirect/absolute: 302 to the
                     absolute address of /ads/banner; /redirect/loop: 302 to itself
  /click?ad=N        records the click (with its cookie), 302 to the advertiser
  /clickpage?ad=N    records the click, 200 text/html naming the advertiser's page
  /silent            accepts the request and never answers
  /hostile/huge.gif  an image/gif body far larger than any ad (cut off at 64 MiB)
  /hostile/hugepage  an HTML reply far larger than any ad
  /hostile/traversal an ad page whose image path climbs out with "../" and "..\\"
  /hostile/cookie    an ad page that sets a cookie for another domain
  /hostile/jslink    an ad page whose link is javascript:
  /hostile/filelink  an ad page whose link is file:
  /hostile/inject    an ad page whose image address holds a line break
  /hostile/clickjs   a click-through that redirects to javascript:
  /hostile/clickfile a click-through page that names a file: address
"""

import argparse
import os
import signal
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

BANNER_WIDTH, BANNER_HEIGHT = 120, 30
BANNER_COLOURS = {1: (0xFF, 0x00, 0x00), 2: (0x00, 0xFF, 0x00), 3: (0x00, 0x00, 0xFF)}
COOKIE_NAME = "zevad"


def solid_gif(width, height, rgb):
    """A GIF89a of one colour. The image data is LZW without compression: a
    clear code before every second pixel keeps every code 3 bits wide."""
    header = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0)  # global table of 2 colours
    palette = bytes(rgb) + b"\x00\x00\x00"
    descriptor = b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
    clear, end, bits = 4, 5, 3
    codes = []
    pixels = width * height
    for start in range(0, pixels, 2):
        codes.append(clear)
        codes.extend([0] * min(2, pixels - start))
    codes.append(end)
    packed, accumulator, count = bytearray(), 0, 0
    for code in codes:
        accumulator |= code << count
        count += bits
        while count >= 8:
            packed.append(accumulator & 0xFF)
            accumulator >>= 8
            count -= 8
    if count:
        packed.append(accumulator & 0xFF)
    blocks = bytearray([2])  # LZW minimum code size
    for i in range(0, len(packed), 255):
        chunk = packed[i:i + 255]
        blocks.append(len(chunk))
        blocks.extend(chunk)
    blocks.append(0)
    return header + palette + descriptor + bytes(blocks) + b";"


def tiny_swf():
    """An uncompressed version-3 movie: an empty stage, one frame, the end tag."""
    body = b"\x00" + struct.pack("<HH", 12 << 8, 1) + b"\x00\x00"  # RECT with 0 bits, 12 fps, 1 frame, End
    return b"FWS" + bytes([3]) + struct.pack("<I", 8 + len(body)) + body


def endless_swf():
    """A version-3 movie of 400 x 300 on dark red that plays for four hours
    at a frame a second: as long as any run lasts, as a sponsor's movie that
    never ends (for the player a go-to or a stop ends a movie as its end does)."""
    bits, count = 0, 0

    def put(value, width):
        nonlocal bits, count
        bits = bits << width | (value & ((1 << width) - 1))
        count += width

    put(15, 5)  # the stage's RECT: four fields of 15 bits, in twips
    for value in (0, 400 * 20, 0, 300 * 20):
        put(value, 15)
    put(0, (8 - count % 8) % 8)
    stage = bits.to_bytes(count // 8, "big")

    def tag(code, data=b""):
        return struct.pack("<H", code << 6 | len(data)) + data

    frames = 4 * 3600
    body = (stage + struct.pack("<HH", 1 << 8, frames) +
            tag(9, bytes([0x60, 0x10, 0x10])) +  # SetBackgroundColor
            tag(1) * frames + tag(0))            # the frames, End
    return b"FWS" + bytes([3]) + struct.pack("<I", 8 + len(body)) + body


class AdServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, log_path, advertiser):
        super().__init__(address, AdHandler)
        self.log_path = log_path
        self.advertiser = advertiser.rstrip("/")
        self.lock = threading.Lock()
        self.banner_turn = 0
        self.art_folder = None
        self.members = 0
        self.stopping = threading.Event()

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.server_address[1]

    def record(self, *fields):
        line = "\t".join(str(f).replace("\t", " ").replace("\n", " ") for f in fields)
        with self.lock:
            with open(self.log_path, "a", encoding="latin-1", errors="replace") as log:
                log.write(line + "\n")

    def art(self, name):
        """The drawn ad of that name from the --art folder, or None (then the
        plain fixture is served)."""
        if not self.art_folder:
            return None
        try:
            with open(os.path.join(self.art_folder, name), "rb") as f:
                return f.read()
        except OSError:
            return None

    def next_banner(self):
        with self.lock:
            self.banner_turn = self.banner_turn % 3 + 1
            return self.banner_turn

    def new_member(self):
        with self.lock:
            self.members += 1
            return "member%d" % self.members


class AdHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "ZEVadserver/1.0"

    def log_message(self, format, *args):  # the JSON log is the record
        pass

    # --- replies -----------------------------------------------------------
    def reply(self, status, content_type, body, extra=()):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location, status=302):
        self.reply(status, "text/html", b"<html>moved</html>", [("Location", location)])

    def page(self, link, image, extra=()):
        body = '<html><body><a href="%s"><img src="%s" width=%d height=%d></a></body></html>' % (
            link, image, BANNER_WIDTH, BANNER_HEIGHT)
        self.reply(200, "text/html", body.encode("latin-1"), extra)

    def member_cookie(self):
        """The server's cookie for a request that does not bring one."""
        if COOKIE_NAME + "=" in self.headers.get("Cookie", ""):
            return []
        return [("Set-Cookie", "%s=%s; path=/" % (COOKIE_NAME, self.server.new_member()))]

    def banner_page(self, number, extra=()):
        base = self.server.base
        self.page("%s/click?ad=%d" % (base, number), "%s/img/banner%d.gif" % (base, number), extra)

    def stream(self, content_type, total):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(total))
        self.end_headers()
        chunk = b"GIF89a" + b"\x00" * (64 * 1024 - 6)
        sent = 0
        try:
            while sent < total and not self.server.stopping.is_set():
                self.wfile.write(chunk)
                sent += len(chunk)
        except OSError:
            pass  # the client closed: what it refuses it stops reading

    def silent(self):
        """Holds the connection without a byte until the client gives up."""
        self.connection.settimeout(0.5)
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and not self.server.stopping.is_set():
            try:
                if not self.connection.recv(1024):
                    break
            except socket.timeout:
                continue
            except OSError:
                break
        self.close_connection = True

    # --- requests ----------------------------------------------------------
    def do_GET(self):
        parts = urlsplit(self.path)
        path, query = parts.path, parse_qs(parts.query)
        self.server.record("request", self.path, *("%s: %s" % (k, v) for k, v in self.headers.items()))
        base = self.server.base
        ad = query.get("ad", ["?"])[0]
        if path == "/ads/banner":
            self.banner_page(self.server.next_banner(), self.member_cookie())
        elif path == "/ads/relative":
            self.page("/click?ad=1", "/img/banner1.gif", self.member_cookie())
        elif path == "/ads/fixed":
            self.banner_page(1)
        elif path in ("/ads/sponsor", "/ads/endless"):
            movie = path[5:]
            body = ('<html><body><a href="%s/click?ad=%s">see</a>'
                    '<a  href=%s/click?ad=%s><embed src="%s/movie/%s.swf"></a></body></html>'
                    % (base, movie, base, movie, base, movie))
            self.reply(200, "text/html", body.encode("latin-1"), self.member_cookie())
        elif path in ("/ads/direct", "/ads/typed"):
            self.reply(200, "image/gif", solid_gif(BANNER_WIDTH, BANNER_HEIGHT, BANNER_COLOURS[2]))
        elif path.startswith("/img/banner") and path.endswith(".gif") and path[11:-4] in ("1", "2", "3"):
            self.reply(200, "image/gif", self.server.art("banner%s.gif" % path[11:-4]) or
                       solid_gif(BANNER_WIDTH, BANNER_HEIGHT, BANNER_COLOURS[int(path[11:-4])]))
        elif path.endswith(".gif") and ".." in path:
            self.reply(200, "image/gif", solid_gif(BANNER_WIDTH, BANNER_HEIGHT, BANNER_COLOURS[3]))
        elif path == "/pages/ads.html":
            ad = '<a href="/nothing" hook="AdHook"><img src="/img/placeholder.gif" width=%d height=%d></a>' % (
                BANNER_WIDTH, BANNER_HEIGHT)
            body = ('<html><body bgcolor=white>%s<br>%s<br><a href="/nothing" hook="AdHook">an ad text</a>'
                    '</body></html>' % (ad, ad))
            self.reply(200, "text/html", body.encode("latin-1"))
        elif path == "/img/placeholder.gif":
            self.reply(200, "image/gif", solid_gif(BANNER_WIDTH, BANNER_HEIGHT, (0x80, 0x80, 0x80)))
        elif path == "/img/typed":
            self.reply(200, "image/gif", solid_gif(BANNER_WIDTH, BANNER_HEIGHT, BANNER_COLOURS[2]))
        elif path == "/movie/sponsor.swf":
            self.reply(200, "application/x-vimbo-movie", self.server.art("sponsor.swf") or tiny_swf())
        elif path == "/movie/endless.swf":
            self.reply(200, "application/x-vimbo-movie", endless_swf())
        elif path == "/redirect/banner":
            self.redirect("/ads/banner")
        elif path == "/redirect/absolute":
            self.redirect(base + "/ads/banner", 301)
        elif path == "/redirect/loop":
            self.redirect("/redirect/loop")
        elif path == "/click":
            self.server.record("click", ad, self.headers.get("Cookie", ""))
            self.redirect("%s/ad%s" % (self.server.advertiser, ad))
        elif path == "/clickpage":
            self.server.record("click", ad, self.headers.get("Cookie", ""))
            self.reply(200, "text/html", ('<html><img src="%s/page%s"></html>' % (self.server.advertiser, ad))
                       .encode("latin-1"))
        elif path == "/silent":
            self.silent()
        elif path == "/hostile/huge.gif":
            self.stream("image/gif", 64 << 20)
        elif path == "/hostile/hugepage":
            self.stream("text/html", 64 << 20)
        elif path == "/hostile/traversal":
            self.page(base + "/click?ad=1", "/../../../../evil/../../banner.gif?x=..\\..\\evil.gif")
        elif path == "/hostile/cookie":
            self.banner_page(1, [("Set-Cookie", "stolen=1; Domain=other.example; Path=/")])
        elif path == "/hostile/jslink":
            self.page("javascript:alert(1)", base + "/img/banner1.gif")
        elif path == "/hostile/filelink":
            self.page("file:///etc/passwd", base + "/img/banner1.gif")
        elif path == "/hostile/inject":
            self.page(base + "/click?ad=1", "/img/banner1.gif HTTP/1.0\r\nX-Injected: 1\r\n\r\n")
        elif path == "/hostile/clickjs":
            self.server.record("click", "js", self.headers.get("Cookie", ""))
            self.redirect("javascript:alert(document.cookie)")
        elif path == "/hostile/clickfile":
            self.server.record("click", "file", self.headers.get("Cookie", ""))
            self.reply(200, "text/html", b'<html><img src="file:///etc/passwd"></html>')
        else:
            self.reply(404, "text/html", b"<html>no such ad</html>")


def main():
    parser = argparse.ArgumentParser(description="The testbed's ad server (loopback only).")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--log", default=os.devnull)
    parser.add_argument("--advertiser", default="http://advertiser.example")
    parser.add_argument("--art", help="a folder with sponsor.swf and banner1-3.gif to serve in place of "
                        "the plain fixtures (testbed/ads)")
    options = parser.parse_args()

    server = AdServer(("127.0.0.1", options.port), options.log, options.advertiser)
    server.art_folder = options.art

    def stop(signum, frame):
        server.stopping.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    port = server.server_address[1]
    if options.port_file:
        with open(options.port_file + ".part", "w") as f:
            f.write("PORT %d\n" % port)
        os.replace(options.port_file + ".part", options.port_file)
    print("adserver: listening on 127.0.0.1:%d" % port, flush=True)
    server.serve_forever(poll_interval=0.2)
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
