#pragma once
// The real tools the sound tests make and decode their fixtures with
// (sox, ffmpeg, twolame, mpg123), run in a folder of this test process.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundpack/SoundPacker.h"

namespace soundtest {

// $ZEV_BINARY_DIR/test-output/duvo_sound/<pid>, created on first use.
const std::string& workFolder();

// Runs a shell command inside the work folder; true when it exits 0.
bool run(const std::string& command);

// Makes `name` with `command` unless this process made it already; true when it exists.
bool ensure(const std::string& name, const std::string& command);

// Fixtures several tests share (each made on first use in a process).
// A 6-second sweep and chord at 22050 Hz, near full scale: "source.wav".
bool ensureMusicSource();

// Path of `name` inside the work folder.
std::string pathOf(const std::string& name);

// Reads a file of the work folder (empty when missing).
soundpack::Bytes readBytes(const std::string& name);

// The samples of a 16-bit WAVE of the work folder.
std::vector<int16_t> readWave(const std::string& name);

// Largest absolute difference over the first `count` samples of a and b.
int maxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t count);

double rms(const std::vector<int16_t>& samples);

}  // namespace soundtest
