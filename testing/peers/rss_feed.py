"""A news feed on loopback for the home page tests.

GET /feed.xml answers a small RSS 2.0 feed whose item descriptions are HTML
fragments (picture, link, teaser) in the maker's style; its pictures are
served from /news<N>.png (plain colour PNGs made here). GET
/hostile.xml?spy=<port> answers a feed whose texts try to make the reader
load or open what it should not: a title holding pictures on
127.0.0.2:<port> and in a local file, pictures and links that are local
files or scripts. GET /endless.xml answers a feed of two items: the first's
picture is /endless.png, a PNG that never ends (200 without a length, bytes
as fast as they go until the client leaves), the second's a plain one. Any
other path is 404. Every request is recorded with its path.
"""
import struct
import zlib
from http.server import BaseHTTPRequestHandler

import veldrapeer

ITEMS = [
    ("Tarvo 3 firmware brings faster mapping", "Fri, 06 Nov 2026 10:15:00 GMT", "news1.png", (32, 96, 160),
     "<span>Product news – Mapping a boiler now takes half the time.</span>"),
    ("Inspecting a cement silo", "Tue, 20 Oct 2026 08:00:00 GMT", "news2.png", (200, 120, 40),
     "<strong>Case study – How a plant team maps its silos every month.</strong>"),
    ("Radiation sensor field test", "Mon, 05 Oct 2026 14:30:00 GMT", "news3.png", (40, 150, 90),
     "<span>Field test – Dose rates mapped in a waste store.</span>"),
    ("Training days in spring", "Thu, 24 Sep 2026 09:00:00 GMT", "news4.png", (150, 50, 120),
     "<span>Events – Book a seat for the pilot training.</span>"),
    ("Lidar point clouds in reports", "Wed, 09 Sep 2026 11:45:00 GMT", "news5.png", (90, 90, 90),
     "<span>Product news – Reports now carry the lidar view.</span>"),
    # An item without picture, link or date.
    ("A note without picture", None, None, None, "<span>Notes – Plain text only.</span>"),
]


def png(width, height, rgb):
    """A plain-colour RGB PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def feed(base):
    items = []
    for number, (title, date, picture, _, teaser) in enumerate(ITEMS, 1):
        link = "%s/articles/%d" % (base, number)
        if picture is None:
            items.append("<item><title>%s</title><description>%s</description><guid>note-%d</guid></item>"
                         % (escape(title), escape(teaser), number))
            continue
        description = '<p><a href="%s"><img src="%s/%s" alt="%s" /></a></p>%s' % (link, base, picture, title, teaser)
        items.append("<item><title>%s</title><link>%s</link><description>%s</description>"
                     "<category>News</category><pubDate>%s</pubDate><guid>%s</guid></item>"
                     % (escape(title), link, escape(description), date, link))
    return ('<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Korvane news</title>'
            "<link>%s</link><description>News</description>%s</channel></rss>" % (base, "".join(items))).encode()


def endless_feed(base):
    items = [("A picture without end", "%s/endless.png" % base),
             ("A picture of its size", "%s/news1.png" % base)]
    body = "".join("<item><title>%s</title><link>%s/articles/%d</link><description>%s</description>"
                   "<pubDate>Fri, 06 Nov 2026 10:15:00 GMT</pubDate></item>"
                   % (escape(title), base, number, escape('<p><img src="%s" alt="picture" /></p>' % picture))
                   for number, (title, picture) in enumerate(items, 1))
    return ('<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Endless</title>'
            "%s</channel></rss>" % body).encode()


def hostile_feed(spy):
    spy_picture = "http://127.0.0.2:%s/spy.png" % spy
    items = [
        ('<img src="%s"/>Spy in the title <img src="file:///etc/hostname"/>' % spy_picture,
         "javascript:alert(1)",
         '<p><a href="javascript:alert(1)"><img src="file:///etc/hostname" alt="local" /></a></p>'
         "<span>News – a local picture</span>"),
        ("<b>Bold</b> &amp; a local link", "file:///etc/passwd",
         '<p><a href="file:///etc/passwd"><img src="javascript:alert(2)" alt="script" /></a></p>'
         "<span>News – a script picture</span>"),
        ("A script link", " javascript:alert(3)",
         '<p><a href="data:text/html,hi"><img src="data:image/png;base64,AAAA" alt="data" /></a></p>'
         "<span>News – data addresses</span>"),
    ]
    body = "".join("<item><title>%s</title><link>%s</link><description>%s</description>"
                   "<pubDate>Fri, 06 Nov 2026 10:15:00 GMT</pubDate></item>"
                   % (escape(title), escape(link), escape(description)) for title, link, description in items)
    return ('<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Hostile</title>'
            "%s</channel></rss>" % body).encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def answer(self, code, body, kind):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def endless(self):
        """A PNG without end: its signature, then bytes until the client leaves."""
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        chunk = b"\x00" * 65536
        try:
            self.wfile.write(b"\x89PNG\r\n\x1a\n")
            while True:
                self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        veldrapeer.record({"method": "GET", "path": self.path})
        base = "http://" + self.headers.get("Host", "127.0.0.1")
        pictures = {"/" + item[2]: item[3] for item in ITEMS if item[2]}
        if self.path == "/feed.xml":
            self.answer(200, feed(base), "application/rss+xml")
        elif self.path == "/endless.xml":
            self.answer(200, endless_feed(base), "application/rss+xml")
        elif self.path == "/endless.png":
            self.endless()
        elif self.path.startswith("/hostile.xml?spy="):
            self.answer(200, hostile_feed(self.path.split("=", 1)[1]), "application/rss+xml")
        elif self.path in pictures:
            self.answer(200, png(160, 90, pictures[self.path]), "image/png")
        else:
            self.answer(404, b"", "text/plain")


if __name__ == "__main__":
    veldrapeer.serve(Handler)
