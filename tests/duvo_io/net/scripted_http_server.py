#!/usr/bin/env python3
"""A small HTTP peer with scripted faults for the request queue's tests.

Usage: scripted_http_server.py MODE RECORD_DIR
Listens on 127.0.0.1 (a port of the system's choosing, printed on the first
line of stdout), writes every request it reads to RECORD_DIR/req-<n>.bin and
the connection number of each to RECORD_DIR/connections.log, and answers as
MODE says. Loopback only; stopped by its pid.
"""
import os
import socket
import struct
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from http_requests import read_request  # noqa: E402
import time

MODE, RECORD = sys.argv[1], sys.argv[2]
lock = threading.Lock()
counter = {"requests": 0, "connections": 0}

OK = b"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 5\r\n\r\nhello"


def record(request, number):
    with lock:
        counter["requests"] += 1
        n = counter["requests"]
    with open(os.path.join(RECORD, "req-%d.bin" % n), "wb") as f:
        f.write(request)
    with open(os.path.join(RECORD, "connections.log"), "a") as f:
        f.write("%d\n" % number)


def answer(conn, number):
    if MODE == "split":
        conn.sendall(b"HTTP/1.0 200 OK\r\nCont")
        time.sleep(0.2)
        conn.sendall(b"ent-Length: 5\r\n\r\nhello")
    elif MODE == "lf":
        conn.sendall(b"HTTP/1.0 200 OK\nContent-Length: 5\n\nhello")
    elif MODE == "lfcr":
        conn.sendall(b"HTTP/1.0 200 OK\n\rContent-Length: 5\n\r\n\rhello")
    elif MODE == "bigheader":
        conn.sendall(b"HTTP/1.0 200 OK\r\nX-Padding: " + b"p" * 700 + b"\r\nServer:scripted\r\n"
                     + b"content-length:5\r\n\r\nhello")
    elif MODE == "nolength":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello")
        return False
    elif MODE == "extra":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhelloSTALE")
    elif MODE == "404":
        conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
    elif MODE == "zero":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n")
    elif MODE == "close":
        return False
    elif MODE == "reset-first" and number == 1:
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        return False
    elif MODE == "cut-first" and number == 1:
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + b"c" * 10)
        return False
    elif MODE == "hang-first" and number == 1:
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + b"s" * 1000)
        while conn.recv(65536):
            pass
        return False
    else:
        conn.sendall(OK)
    return True


def serve(conn, number):
    pending = b""
    try:
        while True:
            head, body, pending = read_request(conn, pending)
            if head is None:
                break
            request = head + b"\r\n\r\n" + body
            record(request, number)
            if not answer(conn, number):
                break
    except OSError:
        pass
    finally:
        conn.close()


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        with lock:
            counter["connections"] += 1
            number = counter["connections"]
        threading.Thread(target=serve, args=(conn, number), daemon=True).start()


main()
