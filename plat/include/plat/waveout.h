#pragma once
// Wave-out: PCM output devices with a queue of caller-owned buffers.
//
// A device is opened for one PCM format; the caller prepares buffer headers,
// writes them (never blocks) and learns that a buffer was played from its
// WHDR_DONE flag, optionally also from a callback function or a window notice.
// Done flags are set in write order and only after the buffer was played. A
// backend thread (or, for the null backend, the test clock) plays the queue,
// so a lead of several seconds may be written at once.
//
// Backends, chosen by ZEV_AUDIO: "null" (default without SDL2, and in tests):
// one virtual device that plays on the wall clock without a sound card (or,
// after stepNullAudioByHand(), only when advanceNullAudio() moves its clock)
// and can capture what it plays; "sdl": the machine's real output.
// Thread notes: every call is thread-safe. Callback functions run on the
// backend's thread (null: its ticking thread, or inside advanceNullAudio when
// stepped by hand) and must not call back into
// wave-out for the same device except to read flags.

#include <cstdint>
#include <string>
#include <vector>

#include "plat/types.h"

namespace plat {

struct WaveOutTag;
using HWAVEOUT = WaveOutTag*;
using MMRESULT = UINT;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;

// Results.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

// Capability bits: formats (22 kHz ones shown) and support flags.
constexpr DWORD WAVE_FORMAT_2M08 = 0x0010;
constexpr DWORD WAVE_FORMAT_2S08 = 0x0020;
constexpr DWORD WAVE_FORMAT_2M16 = 0x0040;
constexpr DWORD WAVE_FORMAT_2S16 = 0x0080;
constexpr DWORD WAVECAPS_PITCH = 0x0001;
constexpr DWORD WAVECAPS_PLAYBACKRATE = 0x0002;
constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;
constexpr DWORD WAVECAPS_SYNC = 0x0010;

// Header flags.
constexpr DWORD WHDR_DONE = 0x0001;
constexpr DWORD WHDR_PREPARED = 0x0002;
constexpr DWORD WHDR_INQUEUE = 0x0010;

// Open flags: how the caller hears of played buffers.
constexpr DWORD CALLBACK_NULL = 0x00000;
constexpr DWORD CALLBACK_WINDOW = 0x10000;
constexpr DWORD CALLBACK_FUNCTION = 0x30000;

// Notices (window message or callback message).
constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
  WORD wFormatTag = WAVE_FORMAT_PCM;
  WORD nChannels = 1;
  DWORD nSamplesPerSec = 22050;
  DWORD nAvgBytesPerSec = 44100;
  WORD nBlockAlign = 2;
  WORD wBitsPerSample = 16;
  WORD cbSize = 0;
};

// A buffer header; the caller owns it and its data and keeps both alive and
// unmoved from prepare to unprepare.
struct WAVEHDR {
  char* lpData = nullptr;
  DWORD dwBufferLength = 0;
  DWORD dwBytesRecorded = 0;
  uintptr_t dwUser = 0;
  DWORD dwFlags = 0;
  DWORD dwLoops = 0;
  WAVEHDR* lpNext = nullptr;  // used by wave-out while queued
  uintptr_t reserved = 0;
};

struct WAVEOUTCAPS {
  WORD wMid = 0;
  WORD wPid = 0;
  DWORD vDriverVersion = 0;
  char szPname[32] = {};
  DWORD dwFormats = 0;
  WORD wChannels = 0;
  DWORD dwSupport = 0;
};

// Callback of CALLBACK_FUNCTION: (handle, MM_WOM_*, instance, header, 0).
using WaveOutCallback = void (*)(HWAVEOUT, UINT message, uintptr_t instance, uintptr_t param1, uintptr_t param2);

// Number of output devices (0 when none).
UINT waveOutGetNumDevs();
// Capabilities of device id (WAVE_MAPPER: those of the device it maps to).
MMRESULT waveOutGetDevCaps(UINT id, WAVEOUTCAPS& caps);
// Opens device id for a PCM format (16 or 8 bits, 1 or 2 channels). flags is
// CALLBACK_NULL, CALLBACK_FUNCTION (callback is a WaveOutCallback) or
// CALLBACK_WINDOW (callback is an HWND; notices are posted to it with wParam
// the handle and lParam the header). The device starts running (not paused).
[[nodiscard]] MMRESULT waveOutOpen(HWAVEOUT* out, UINT id, const WAVEFORMATEX& format, uintptr_t callback,
                     uintptr_t instance, DWORD flags);
// Closes the device; WAVERR_STILLPLAYING while buffers are queued (reset first).
MMRESULT waveOutClose(HWAVEOUT device);
// Marks a header prepared (clears its done flag).
[[nodiscard]] MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header);
// Clears the prepared flag; WAVERR_STILLPLAYING while it is queued.
[[nodiscard]] MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header);
// Queues a prepared header for playing; never blocks.
[[nodiscard]] MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header);
// Stops and marks every queued buffer done at once; the device is then
// running again (not paused), with an empty queue.
MMRESULT waveOutReset(HWAVEOUT device);
// Pauses playing (the queue stays); restart resumes it.
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
// Device volume: low word left, high word right (0 to 0xFFFF each).
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

// ---- Null backend (tests) ----

// One virtual device as a test describes it.
struct NullAudioDevice {
  WAVEOUTCAPS caps;
  bool failOpen = false;    // waveOutOpen is refused
  bool failVolume = false;  // volume calls fail
  DWORD refusedFormats = 0; // WAVE_FORMAT_2* bits whose open is refused
};

// The default null backend: one device named "Null wave-out" offering every
// 22 kHz format, with volume, no sync flag.
NullAudioDevice defaultNullAudioDevice();
// Replaces the null backend's device list (empty: no device at all).
// Only while no device is open.
void setNullAudioDevices(const std::vector<NullAudioDevice>& devices);
// Tests: the null devices stop following the wall clock and play only when
// advanceNullAudio() says so. Call it before the first device opens.
void stepNullAudioByHand();
// Stepped by hand only (ignored otherwise): advances the null clock by ms
// milliseconds: every open, running device
// plays that much of its queue (format-exact, in samples; a remainder of a
// sample carries over), marking finished buffers done and calling notices.
void advanceNullAudio(DWORD ms);
// Milliseconds the null clock has advanced since the process started.
DWORD nullAudioClock();
// Everything the null devices played since the last clear, in the device's
// own format (silence is not produced while a device is starved or paused).
// On the wall clock it is kept only when ZEV_AUDIO_CAPTURE is set.
std::vector<uint8_t> nullAudioPlayed();
void clearNullAudioPlayed();
// Format of the last device opened on the null backend.
WAVEFORMATEX nullAudioLastFormat();
// Writes what nullAudioPlayed() holds as a RIFF WAVE file in that format;
// false when the file cannot be written. ZEV_AUDIO_CAPTURE names a file that
// is written this way whenever a null device is closed; on the wall clock each
// device's own playing also goes beside it when the device closes, numbered
// in the order the devices opened ("heard.wav": "heard.1.wav", "heard.2.wav").
bool saveNullAudioCapture(const std::string& path);

// True when the null backend is the one in use.
bool nullAudioActive();

}  // namespace plat
