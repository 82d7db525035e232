#!/usr/bin/env python3
"""A scripted hostile configuration and update server for the shell's tests.

  hostile_update_server.py SCRIPT PORT_FILE TRANSCRIPT [LIFETIME_SECONDS]

Listens on 127.0.0.1 (a free port, written to PORT_FILE once it listens) and
answers each GET by the SCRIPT (JSON): an object from request path (compared
in lower case) to a reply:

  status     the status code (default 200)
  body_hex   the body bytes, in hex (default empty)
  length     the Content-Length text as sent; absent: the body's real length;
             null: no Content-Length line
  send       how many bytes of the body are sent (default all)
  delay_ms   a wait before the reply
  stall      after the bytes sent, keep the connection open and silent until
             the client goes or the server ends

"@PORT@" in a body becomes the server's port (shell.cfg names the server).

A path the script does not name gets a 404. Every request line goes to
TRANSCRIPT as it arrives. The server ends by itself after LIFETIME_SECONDS
(default 300), so a test that dies never leaves it behind for long.
"""
import json
import os
import socket
import sys
import threading
import time


def read_request(connection):
    data = b""
    while b"\n\n" not in data and b"\r\n\r\n" not in data and len(data) < 65536:
        piece = connection.recv(4096)
        if not piece:
            break
        data += piece
    return data


def answer(connection, script, transcript, lock, ending, port):
    try:
        request = read_request(connection)
        line = request.split(b"\n", 1)[0].strip().decode("latin-1")
        with lock, open(transcript, "a") as out:
            out.write(line + "\n")
        parts = line.split()
        path = parts[1].lower() if len(parts) >= 2 else ""
        reply = script.get(path)
        if reply is None:
            body = b"not here"
            connection.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
            return
        if reply.get("delay_ms"):
            ending.wait(reply["delay_ms"] / 1000.0)
        body = bytes.fromhex(reply.get("body_hex", "")).replace(b"@PORT@", str(port).encode())
        status = reply.get("status", 200)
        head = "HTTP/1.0 %d %s\r\n" % (status, "OK" if status == 200 else "Refused")
        if "length" not in reply:
            head += "Content-Length: %d\r\n" % len(body)
        elif reply["length"] is not None:
            head += "Content-Length: %s\r\n" % reply["length"]
        head += "\r\n"
        connection.sendall(head.encode("latin-1") + body[: reply.get("send", len(body))])
        if reply.get("stall"):
            # Silent until the client gives up (its close reads as the end).
            connection.settimeout(0.2)
            while not ending.is_set():
                try:
                    if not connection.recv(4096):
                        break
                except socket.timeout:
                    continue
    except OSError:
        pass
    finally:
        connection.close()


def main():
    script_path, port_file, transcript = sys.argv[1:4]
    lifetime = float(sys.argv[4]) if len(sys.argv) > 4 else 300.0
    with open(script_path) as text:
        script = {path.lower(): reply for path, reply in json.load(text).items()}
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(32)
    listener.settimeout(0.2)
    port = listener.getsockname()[1]
    with open(port_file + ".new", "w") as out:
        out.write(str(port))
    os.rename(port_file + ".new", port_file)
    lock, ending = threading.Lock(), threading.Event()
    end = time.monotonic() + lifetime
    while time.monotonic() < end:
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=answer, args=(connection, script, transcript, lock, ending, port), daemon=True).start()
    ending.set()


if __name__ == "__main__":
    main()
