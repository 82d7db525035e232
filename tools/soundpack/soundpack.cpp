// soundpack: makes "XMP", "TS" and "XIMA" sound resources.
//   soundpack xmp  IN.mp2   OUT [SAMPLES]   Layer II, 22050 Hz mono, no CRC (ffmpeg -c:a mp2, twolame)
//   soundpack ts   IN.g723  OUT [SAMPLES]   raw G.723.1 (ffmpeg -c:a g723_1 -f g723_1)
//   soundpack xima IN.wav   OUT             16-bit PCM WAVE, encoded here
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/soundpack/SoundPacker.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: soundpack xmp|ts|xima IN OUT [SAMPLES]\n");
    return 2;
  }
  const std::string kind = argv[1];
  soundpack::Bytes in, out;
  if (!soundpack::readFile(argv[2], in)) {
    std::fprintf(stderr, "soundpack: cannot read %s\n", argv[2]);
    return 1;
  }
  const int64_t samples = argc > 4 ? std::strtoll(argv[4], nullptr, 10) : -1;
  std::string error;
  bool ok = true;
  if (kind == "xmp") ok = soundpack::packXmp(in, samples, out, &error);
  else if (kind == "ts") ok = soundpack::packTs(in, samples, out, &error);
  else if (kind == "xima") {
    const std::vector<int16_t> pcm = soundpack::readWaveSamples(in);
    ok = !pcm.empty();
    error = "no 16-bit data";
    out = soundpack::packXima(pcm);
  } else {
    std::fprintf(stderr, "soundpack: unknown kind %s\n", kind.c_str());
    return 2;
  }
  if (!ok) {
    std::fprintf(stderr, "soundpack: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  if (!soundpack::writeFile(argv[3], out)) {
    std::fprintf(stderr, "soundpack: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
