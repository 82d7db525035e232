#!/usr/bin/python3
"""A small HTTP peer with scripted faults for the web fetcher's tests.

Usage: fault_server.py MODE FOLDER. Listens on 127.0.0.1 (a free port),
prints "PORT <n>" on standard output, and appends one line per event to
FOLDER/log: "HIT <path>" when a request has arrived, "CLOSED <path>" when the
client closed a held connection. Modes:
  echo      200 without Content-Length, the request bytes as body, then close
  status500 500 Internal Server Error every time
  close     closes right after reading the request
  hugelength / neglength   a Content-Length that cannot be honoured
  short     Content-Length 1000, ten bytes, then a reset
  reset     200 without Content-Length, some bytes, then a reset
  hold      path /hold/<name>: answers 200 with body <name> once FOLDER/<name>
            exists; any other path is held until the client closes
  longline  a 200 with a header line of 1000 characters, then a short body
  status304 304 Not Modified whatever was asked
  emptystatus  an empty line where the status line belongs
  manyheaders  a 200 with 500 header lines
  bighead   a 200 with 100 header lines of 1000 characters (over 64 KiB)
  chunked   an HTTP/1.1 200 whose body "Hello, chunked world!" comes in three
            chunks (one with an extension), a trailer line, then close
  chunkedcut   the same, closed in the middle of the second chunk
  chunkedbad   a chunk size line that is not a hex number
  gzipcoded    a 200 with "Transfer-Encoding: gzip"
  trickle   path /trickle/length or /trickle/open: a 200 (with Content-Length 3
            for "length") whose body "abc" comes a byte at a time: after byte
            n it logs "PART <n>" and waits for FOLDER/go<n>; then it closes
"""
import os
import socket
import struct
import sys
import threading
import time

mode, folder = sys.argv[1], sys.argv[2]
log_lock = threading.Lock()


def log(line):
    with log_lock:
        with open(os.path.join(folder, "log"), "a") as f:
            f.write(line + "\n")


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data and len(data) < 65536:
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    return data


def reset(conn):
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def wait_for_close(conn):
    conn.settimeout(None)
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass


def serve(conn):
    conn.settimeout(30)
    request = read_request(conn)
    parts = request.split(b" ")
    path = parts[1].decode("latin-1") if len(parts) > 1 else "?"
    log("HIT " + path)
    if mode == "echo":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + request)
    elif mode == "status500":
        conn.sendall(b"HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n")
    elif mode == "close":
        pass
    elif mode == "hugelength":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nabc")
    elif mode == "neglength":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nabc")
    elif mode == "short":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789")
        time.sleep(0.2)
        reset(conn)
        return
    elif mode == "reset":
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + b"x" * 5000)
        time.sleep(0.2)
        reset(conn)
        return
    elif mode == "longline":
        conn.sendall(b"HTTP/1.0 200 OK\r\nX-Long: " + b"a" * 1000 + b"\r\nContent-Type: text/x-long\r\n"
                     b"Content-Length: 4\r\n\r\nbody")
    elif mode == "status304":
        conn.sendall(b"HTTP/1.0 304 Not Modified\r\n\r\n")
    elif mode == "emptystatus":
        conn.sendall(b"\r\nServer: x\r\n\r\nbody")
    elif mode == "manyheaders":
        conn.sendall(b"HTTP/1.0 200 OK\r\n" + b"X-Filler: 1\r\n" * 500 + b"\r\nbody")
    elif mode == "bighead":
        conn.sendall(b"HTTP/1.0 200 OK\r\n" + (b"X-Filler: " + b"f" * 1000 + b"\r\n") * 100 + b"\r\nbody")
    elif mode in ("chunked", "chunkedcut", "chunkedbad"):
        head = b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\ntransfer-encoding: Chunked\r\n\r\n"
        body = b"7\r\nHello, \r\n8;part=two\r\nchunked \r\n6\r\nworld!\r\n0\r\nX-Trailer: 1\r\n\r\n"
        if mode == "chunkedcut":
            body = body[:body.index(b"chunked") + 3]
        elif mode == "chunkedbad":
            body = b"seven\r\nHello, \r\n0\r\n\r\n"
        conn.sendall(head + body)
    elif mode == "gzipcoded":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n\x1f\x8b\x08\x00")
    elif mode == "trickle":
        head = b"HTTP/1.0 200 OK\r\n"
        if path.endswith("/length"):
            head += b"Content-Length: 3\r\n"
        conn.sendall(head + b"\r\n")
        for n, byte in enumerate(b"abc", 1):
            conn.sendall(bytes([byte]))
            log("PART %d" % n)
            if n < 3:
                while not os.path.exists(os.path.join(folder, "go%d" % n)):
                    time.sleep(0.02)
    elif mode == "hold":
        if path.startswith("/hold/"):
            name = os.path.basename(path)
            while not os.path.exists(os.path.join(folder, name)):
                time.sleep(0.02)
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(name), name.encode()))
        else:
            wait_for_close(conn)
            log("CLOSED " + path)
    conn.close()


def exit_with_parent(parent):
    # A test that dies before stopping us must not leave us behind.
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


def main():
    threading.Thread(target=exit_with_parent, args=(os.getppid(),), daemon=True).start()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
