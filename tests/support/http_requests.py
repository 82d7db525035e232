"""Reading HTTP/1.x requests off a socket, for the tests' scripted peers."""


def read_request(conn, pending):
    """Reads one request from conn, starting with the bytes already pending.

    Returns (head, body, rest): the head without its blank line, the body as
    long as its Content-Length says, and the bytes read past it (the next
    request's). head is None when the peer closed before a whole head came.
    """
    while b"\r\n\r\n" not in pending:
        chunk = conn.recv(65536)
        if not chunk:
            return None, None, b""
        pending += chunk
    head, rest = pending.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    return head, rest[:length], rest[length:]
