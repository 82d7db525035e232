#pragma once
// What the socket calls tell the asynchronous style (all with the table lock
// held): a call that re-arms a notice, a socket that leaves or joins its
// owner's set, and a notice made at once by the caller.

#include "sockets/socket_table.h"

namespace plat::sockets {

struct RearmRequest {
  bool input = false;         // a receive: FD_READ / FD_CLOSE may come again
  bool bufferFilled = false;  // ... and it filled the caller's buffer
  bool write = false;         // a send would block: FD_WRITE when there is room
  bool accept = false;        // an accept: FD_ACCEPT may come again
};

// Arms what the call re-enables; only a flag that goes from off to on
// changes what the owner's set watches.
void rearmLocked(SOCKET id, SocketRecord& record, const RearmRequest& request);
// After a change of the record's state (connect, listen): the set watches
// what it waits for now.
void updateNoticesLocked(SOCKET id, SocketRecord& record);
// The record leaves its owner's set (closed, or selected anew).
void leaveNoticesLocked(SocketRecord& record);
// The record joins the set of its window's thread (after its window and
// events were set).
void adoptNoticesLocked(SOCKET id, SocketRecord& record);
// Posts a notice to the record's window.
void postNotice(SOCKET id, const SocketRecord& record, long event, int error);

}  // namespace plat::sockets
