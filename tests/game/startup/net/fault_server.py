#!/usr/bin/env python3
"""An HTTP peer whose faults are chosen by the request path, for the tests of
the game's downloads.

Usage: fault_server.py RECORD_DIR
Listens on 127.0.0.1 (a port of the system's choosing, printed on the first
line of stdout), appends each request line to RECORD_DIR/requests.log and
answers by the first path component:

  /file/NAME          RECORD_DIR/files/NAME with its Content-Length
  /stall/N/NAME       Content-Length of NAME, its first N bytes, then silence
  /cut/N/NAME         Content-Length of NAME, its first N bytes, then close
  /failtwice/NAME     the first two requests for it closed unanswered, then NAME
  /redirect/NAME      302 to /file/NAME
  /nolength/NAME      NAME without Content-Length, then close
  /echo               POST: the request body back
anything else: 404. Loopback only; stopped by its pid.
"""
import os
import socket
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from http_requests import read_request  # noqa: E402

RECORD = sys.argv[1]
lock = threading.Lock()
seen = {}


def file_bytes(name):
    with open(os.path.join(RECORD, "files", os.path.basename(name)), "rb") as f:
        return f.read()


def header(length=None, status=b"200 OK", extra=b""):
    h = b"HTTP/1.0 " + status + b"\r\nConnection: Keep-Alive\r\n" + extra
    if length is not None:
        h += b"Content-Length: %d\r\n" % length
    return h + b"\r\n"


def answer(conn, method, path, body):
    """Answers one request; False when the connection is to be closed."""
    parts = [p for p in path.split("/") if p]
    kind = parts[0] if parts else ""
    try:
        if kind == "file":
            data = file_bytes(parts[1])
            conn.sendall(header(len(data)) + data)
        elif kind in ("stall", "cut"):
            data = file_bytes(parts[2])
            conn.sendall(header(len(data)) + data[: int(parts[1])])
            if kind == "stall":
                while conn.recv(65536):
                    pass
            return False
        elif kind == "failtwice":
            with lock:
                seen[path] = seen.get(path, 0) + 1
                count = seen[path]
            if count <= 2:
                return False
            data = file_bytes(parts[1])
            conn.sendall(header(len(data)) + data)
        elif kind == "redirect":
            conn.sendall(header(0, b"302 Found", b"Location: /file/" + parts[1].encode() + b"\r\n"))
        elif kind == "nolength":
            conn.sendall(header(None) + file_bytes(parts[1]))
            return False
        elif kind == "echo" and method == "POST":
            conn.sendall(header(len(body)) + body)
        else:
            conn.sendall(header(0, b"404 Not Found"))
    except FileNotFoundError:
        conn.sendall(header(0, b"404 Not Found"))
    return True


def serve(conn):
    pending = b""
    try:
        while True:
            head, body, pending = read_request(conn, pending)
            if head is None:
                break
            line = head.split(b"\r\n")[0].decode("latin-1")
            with lock:
                with open(os.path.join(RECORD, "requests.log"), "a") as f:
                    f.write(line + "\n")
            method, target = line.split(" ")[0], line.split(" ")[1]
            if not answer(conn, method, target, body):
                break
    except OSError:
        pass
    finally:
        conn.close()


def main():
    os.makedirs(os.path.join(RECORD, "files"), exist_ok=True)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
