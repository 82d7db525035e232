#pragma once
// The registry, kept in files.
//
// Two roots, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, each one file under
// zevHome() (plat/path.h): registry/machine.reg and registry/user.reg.
// Key paths use "\" separators and match without regard to ASCII case (the
// first spelling is kept); value names match the same way. Values are REG_SZ,
// REG_DWORD, REG_BINARY (and any other type number, stored as bytes).
//
// File format ("ZEVREG 1", text, one record per line, LF):
//   ZEVREG 1
//   K :<key path>                   a key, full path below the root
//   V <type> :<value name> <hex>    a value of the key above; data as hex pairs
// Names are written after ":" with every byte outside 0x21..0x7E, and "%",
// written as %XX; an empty value name is a lone ":". Values before the first
// K record belong to the root itself; sub-keys come after their parent. The
// folder is made 0700 and the files 0600 (remembered passwords live there).
// A file that does not read as this format is treated as empty (a trace line
// says so) and is kept as <name>.bad when the root is next written.
//
// Every change rewrites its root's file atomically (temporary file + rename)
// under an inter-process lock (flock on registry/.lock); reads take the lock
// shared and reload the file when it changed. Handles are checked on every
// use and never reused; a handle whose key was deleted reports
// ERROR_KEY_DELETED. Access rights given at open are enforced.
// Limits: key components up to 255 characters, value names up to 16383, data
// up to 1 MiB, depth up to 512, files up to 32 MiB.
// Thread-safe.

#include <cstdint>

#include "plat/types.h"

namespace plat {

struct RegistryKeyTag;
using HKEY = RegistryKeyTag*;
using REGSAM = DWORD;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Dispositions reported by regCreateKey.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results, with the platform's names and numbers. Other seams that report
// these numbers include this header rather than define them again.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_KEY_DELETED = 1018;

// Opens key subKey below parent (a root or an open key) with the given
// access; *result receives a new handle to close with regCloseKey.
// An empty or null subKey opens parent itself anew.
[[nodiscard]] LONG regOpenKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result);

// Opens subKey, creating it and every missing key along it first (needs
// KEY_CREATE_SUB_KEY on parent for that). disposition may be null.
[[nodiscard]] LONG regCreateKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result, DWORD* disposition);

// Releases a handle. Roots may be "closed" harmlessly.
LONG regCloseKey(HKEY key);

// Sets a value (name null or empty: the key's default value) to size bytes.
[[nodiscard]] LONG regSetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);

// Reads a value. type may be null. With data null, *size receives the size
// (ERROR_SUCCESS). With a buffer of *size bytes: when it is large enough the
// bytes are copied, else ERROR_MORE_DATA; *size receives the stored size in
// both cases. Data are stored and returned as they were set; for REG_SZ data
// without a terminator a zero is added after them when the buffer has room
// (not counted in *size), so a text read never runs off its buffer.
[[nodiscard]] LONG regQueryValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);

// Reads a value of any type into a 4-byte number, as a query into a DWORD
// does: a stored value of up to 4 bytes is returned (little-endian,
// zero-extended); a longer one gives ERROR_MORE_DATA, a missing one
// ERROR_FILE_NOT_FOUND. *value is changed only on success.
[[nodiscard]] LONG regQueryDword(HKEY key, const char* name, DWORD* value);

// Deletes one value.
[[nodiscard]] LONG regDeleteValue(HKEY key, const char* name);

// Deletes subKey when it has no sub-keys (ERROR_ACCESS_DENIED otherwise).
[[nodiscard]] LONG regDeleteKey(HKEY parent, const char* subKey);
// Deletes subKey with all its sub-keys and values, depth first. A null or
// empty subKey deletes everything below parent (parent itself stays).
[[nodiscard]] LONG regDeleteTree(HKEY parent, const char* subKey);

// The name of sub-key number index (in order of their names, case ignored)
// into name (*nameSize characters including the terminator; on success
// *nameSize receives the length without it). ERROR_NO_MORE_ITEMS past the end,
// ERROR_MORE_DATA when the name does not fit.
[[nodiscard]] LONG regEnumKey(HKEY key, DWORD index, char* name, DWORD* nameSize);

// Value number index (in order of creation): its name as in regEnumKey, and
// type/data/size as in regQueryValue (each may be null).
[[nodiscard]] LONG regEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, BYTE* data,
                                DWORD* dataSize);

}  // namespace plat
