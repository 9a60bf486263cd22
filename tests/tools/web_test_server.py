#!/usr/bin/env python3
"""A stand-in for the maker's web message service, for the tests. Plain HTTP on 127.0.0.1 only.

Usage: web_test_server.py ROUTES LOG [CERT KEY]
  ROUTES  a JSON file, read again for every request: {path: answer}; the path is matched without
          its query. An answer is one of
            {"status": 200, "body": "text"}          a body given as text (UTF-8)
            {"status": 200, "file": "/path"}         a body read from a file
            {"status": 302, "location": "http://..."}
            {"stall": true}                          read the request, never answer
            {"drip": "text", "interval": 1.0}        announce the length, then one byte per interval
          Any other path answers 404.
  LOG     every request is appended as one JSON line {"path": ..., "query": ...} before it is answered.
  CERT KEY  speak HTTPS with this certificate and key instead of plain HTTP.
Prints the port it listens on as its first line.
"""
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

ROUTES, LOG = sys.argv[1], sys.argv[2]
log_lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = urlsplit(self.path)
        with log_lock, open(LOG, 'a', encoding='utf-8') as log:
            log.write(json.dumps({'path': parts.path, 'query': parts.query}) + '\n')
        try:
            with open(ROUTES, encoding='utf-8') as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        answer = routes.get(parts.path)
        if answer is None:
            return self.reply(404, b'not found')
        if answer.get('stall'):
            while True:
                time.sleep(60)
        if 'drip' in answer:
            return self.drip(answer['drip'].encode('utf-8'), float(answer.get('interval', 1.0)))
        status = int(answer.get('status', 200))
        if 'location' in answer:
            return self.reply(status, b'', {'Location': answer['location']})
        if 'file' in answer:
            with open(answer['file'], 'rb') as f:
                body = f.read()
        else:
            body = answer.get('body', '').encode('utf-8')
        return self.reply(status, body)

    def reply(self, status, body, headers=None):
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header('Content-Type', 'application/json; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def drip(self, body, interval):
        self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.flush()
        try:
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(interval)
        except OSError:
            pass


class Server(ThreadingHTTPServer):
    daemon_threads = True


def main():
    server = Server(('127.0.0.1', 0), Handler)
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
