#pragma once
// Framed decompression: up to four streams, each fed input pieces as they
// arrive and writing their expansion to the caller's buffer. A frame is a
// 16-byte header ("ZIP " tag, two unused big-endian words, the big-endian
// Adler-32 of the uncompressed data) followed by raw deflate data.
// Game thread only; nothing is raised.
//
// Input a run cannot expand for lack of output room stays inside the stream;
// call xDecompressDrain until it returns 0 before feeding more, so nothing is
// lost however small the room. Output that does not fit stops on the last
// 32 KB boundary of the whole expansion that the room reaches, so that each
// run written to a file in turn is written in whole 32 KB pieces.

#include <cstdint>

constexpr int kDecompressStreams = 4;
constexpr int kDecompressHeaderSize = 16;

// Marks all streams free (closing any still open).
void xDecompressStartup();
void xDecompressCleanup();
// The number (1 to 4) of a newly opened stream, or 0 when none is free.
int16_t xDecompressOpen();
// Consumes the input piece (keeping what does not fit) and writes at most
// *outLength bytes to out; returns the bytes written, also stored in *outLength.
uint32_t xDecompressRun(int16_t stream, void* out, uint32_t* outLength, const void* in, uint32_t inLength);
// Expands input kept from earlier runs; returns the bytes written (0: nothing left).
uint32_t xDecompressDrain(int16_t stream, void* out, uint32_t* outLength);
// Bytes of input the stream still holds.
uint32_t xDecompressPending(int16_t stream);
// Ends the stream and frees it: 1 with abort set, else 1 when the data ended
// and the Adler-32 of the output equals the header's, 0 otherwise.
int16_t xDecompressClose(int16_t stream, int16_t abort);
