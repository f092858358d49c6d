#!/usr/bin/env python3
"""Serves the web version's folder with the types a browser wants (application/wasm),
gzip-compressed for browsers that take it (the download less than halves), and no
caching, so a rebuilt game is what the next reload gets.

    serve.py --dir build-web/site [--host 0.0.0.0] [--port 8080]
"""
import argparse
import functools
import gzip
import http.server
import io
import os
import socket
import sys
import threading

COMPRESSED = ('.html', '.js', '.wasm', '.data')
_cache = {}  # path -> ((mtime, size), gzip bytes)
_cache_lock = threading.Lock()


def gzipped(path):
    st = os.stat(path)
    key = (st.st_mtime_ns, st.st_size)
    with _cache_lock:
        hit = _cache.get(path)
        if hit and hit[0] == key:
            return hit[1]
    with open(path, 'rb') as f:
        body = gzip.compress(f.read(), compresslevel=6, mtime=0)
    with _cache_lock:
        _cache[path] = (key, body)
    return body


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.wasm': 'application/wasm',
        '.js': 'text/javascript',
        '.data': 'application/octet-stream',
        '.html': 'text/html; charset=utf-8',
    }

    def send_head(self):
        path = self.translate_path(self.path)
        accepts = 'gzip' in self.headers.get('Accept-Encoding', '')
        if not accepts or not path.endswith(COMPRESSED) or not os.path.isfile(path):
            return super().send_head()
        try:
            body = gzipped(path)
        except OSError:
            return super().send_head()  # it answers for the missing or unreadable file
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        return io.BytesIO(body)

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, fmt, *args):
        pass  # quiet: one line per file would bury the addresses


def addresses():
    found = set()
    try:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.connect(('192.0.2.1', 9))  # no packet is sent; this only picks the outgoing interface
        found.add(s.getsockname()[0])
        s.close()
    except OSError:
        pass
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.add(info[4][0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith('127.'))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--dir', required=True)
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=8080)
    args = ap.parse_args()
    # Compressed once up front, so that no first visit waits for it.
    for name in sorted(os.listdir(args.dir)):
        full = os.path.join(args.dir, name)
        if name.endswith(COMPRESSED) and os.path.isfile(full):
            gzipped(full)
    handler = functools.partial(Handler, directory=args.dir)
    with http.server.ThreadingHTTPServer((args.host, args.port), handler) as httpd:
        port = httpd.server_address[1]
        print(f'serving {args.dir} at http://localhost:{port}/', flush=True)
        if args.host == '0.0.0.0':
            for a in addresses():
                print(f'  on a phone on the same network: http://{a}:{port}/', flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            return 0
    return 0


if __name__ == '__main__':
    sys.exit(main())
