#pragma once
// The socket layer: non-blocking TCP and UDP sockets and host lookups with
// 16-bit handles from one table. The platform's notices go to a hidden window
// of the layer ("WSockNotifyClass", titled "QLT XSocket") as WM_USER + handle,
// and its procedure calls the owner's callback on the game thread.
// Only the first start-up raises; every other call reports through its result
// and the last error (30002 no record, 30004 unknown socket handle, 30011
// unknown lookup handle, WinSock numbers passed on). Game thread only.

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

#include "plat/socket.h"
#include "plat/types.h"

constexpr int16_t ERR_SOCK_NO_RECORD = 30002;
constexpr int16_t ERR_SOCK_BAD_HANDLE = 30004;
constexpr int16_t ERR_SOCK_BAD_LOOKUP = 30011;

constexpr uint32_t kSockRecordTag = 0x536B4974;  // "SkIt"
constexpr uint32_t kSockLookupTag = 0x41734974;  // "AsIt"
// Highest notice message the window accepts: handles stay below 31744.
constexpr plat::UINT kSockLastMessage = 0x7FFF;
// What a caller's lookup buffer must hold at least.
constexpr int kSockHostEntrySize = 1024;

// (value, event, user, error): event is the FD_ bit (or the lookup's low word),
// error the WinSock number or 0. The result is ignored.
using xSockCallback = long (*)(long value, unsigned short event, void* user, unsigned short error);

// Counted start-up; the first starts the platform's sockets with `version`
// (its refusal is raised as the code, e.g. 10092), creates the table and the
// notify window; a failed window raises 1.
void xSockStartup(plat::HINSTANCE instance, plat::WORD version, plat::WSADATA* data, short sockets);
// Counted clean-up; the last frees every record and the window.
void xSockCleanup();
// The handle, or -1 (last error 30002). reserved has no effect.
short xSockCreate(int family, int type, int protocol, int reserved);
// The platform close result; the record is freed only after a successful close.
int xSockClose(short handle);
// 0 when connected at once, else the WinSock error (10035 while it runs).
int xSockConnect(short handle, const sockaddr* address, int length);
// Stores callback, value and user and asks for notices of `events`.
int xSockSelect(short handle, xSockCallback callback, long events, long value, void* user);
int xSockSetSockOpt(short handle, int level, int option, const char* value, int length);
// Receive (TCP) or receive-from; bytes, 0 at an orderly close, -1 on failure.
int xSockRecv(short handle, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
int xSockSend(short handle, const char* data, int length, int flags, const sockaddr* to, int toLength);
// Starts a lookup into buffer (at least `length` bytes) and returns its handle,
// or 0 (last error 30002). A lookup the platform refuses still completes: its
// callback comes with the error, so no handle is left waiting forever.
short xSockGetHostByName(const char* name, char* buffer, int length, xSockCallback callback, long value, void* user);
// Cancels a lookup: no callback follows. 30011 for an unknown handle.
int16_t xSockCancelAsyncRequest(int handle);
int16_t xSockGetError();
// The notify window (null before start-up), for tests.
plat::HWND xSockNotifyWindow();

// Splits "//host:port/path": host (up to hostSize - 1 bytes), path less one
// leading "/" (up to pathSize - 1), port in network order (0 without ":").
// Without "//": empty host, the whole text less one leading "/" as path, port
// untouched. The ":" of a port is looked for in the host part only. Each
// output may be null.
void xSockURLSplit(const char* url, char* host, char* path, unsigned short* port, size_t hostSize = 100,
                   size_t pathSize = 256);

uint16_t xSwapBytes16(uint16_t value);
uint16_t xHostToNetShort(uint16_t value);
// Dotted IPv4 text to a network-order address; 0xFFFFFFFF when not one.
uint32_t xInetAddr(const char* text);
