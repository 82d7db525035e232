// zev_gamedata: makes the placeholder game data from its table.
//   zev_gamedata TABLE OUT --fonts FOLDER --art SCRIPT [--work FOLDER]
// Writes every SRF file the table lists under OUT (Srf/, Music/, Sfx/,
// Voice/, Filter/) and copies the font files from FOLDER into OUT/Fonts/.
// The drawing script (python3) draws every frame of the pictures from the
// table's layout; espeak-ng and ffmpeg make the voices and the music.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ArtLayout.h"
#include "GameDataTable.h"
#include "PictureArt.h"
#include "RunProgram.h"
#include "SoundArt.h"
#include "WordFilterResource.h"
#include "off4_writer.h"
#include "tools/srf/srf_writer.h"

namespace fs = std::filesystem;
using namespace gamedata;

namespace {

// Returns 2, so a wrong command line can be told from a failed run, which ends with 1.
int usage() {
  std::fprintf(stderr, "usage: zev_gamedata TABLE OUT --fonts FOLDER --art SCRIPT [--work FOLDER]\n");
  return 2;
}

// One unit of work for RunJobs. It returns false on failure, with the reason in the string, and
// runs on a worker thread, so it may write only to what no other job touches.
struct Job {
  std::function<bool(std::string*)> run;
};

// Runs the jobs on a few threads; false with the first failure.
bool RunJobs(std::vector<Job>& jobs, std::string* error) {
  // The threads share this counter; each increment hands out an index once, so no job runs twice
  // and a free thread takes the next one.
  std::atomic<size_t> next{0};
  std::mutex lock;
  bool failed = false;
  // Half the hardware threads, from 1 to 8: 12 gives 6, and an unknown count, reported as 0, still
  // gives 1.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (size_t i = next++; i < jobs.size(); i = next++) {
        std::string why;
        if (jobs[i].run(&why)) continue;
        std::lock_guard<std::mutex> hold(lock);
        // Only the first failure to get the lock is kept. The remaining jobs still run, since the
        // loop goes on after a failure.
        if (!failed) *error = why;
        failed = true;
      }
    });
  }
  // The threads use this function's locals by reference, so they must all end before it returns;
  // after the joins, failed can be read without the lock.
  for (std::thread& t : threads) t.join();
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return usage();
  const std::string tablePath = argv[1];
  const fs::path out = argv[2];
  std::string fonts, work, artScript;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--fonts") fonts = argv[i + 1];
    else if (std::string(argv[i]) == "--work") work = argv[i + 1];
    else if (std::string(argv[i]) == "--art") artScript = argv[i + 1];
    else return usage();
  }
  if (fonts.empty() || artScript.empty()) return usage();
  if (work.empty()) work = (out / ".work").string();

  std::ifstream in(tablePath);
  if (!in) {
    std::fprintf(stderr, "zev_gamedata: cannot read %s\n", tablePath.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  Table table;
  std::string error;
  // The check runs only on a table that parsed, and either step leaves its reason in error.
  if (!ParseTable(text.str(), &table, &error) || !CheckTable(table, &error)) {
    std::fprintf(stderr, "%s:%s\n", tablePath.c_str(), error.c_str());
    return 1;
  }

  SoundTools tools;
  // A missing ffmpeg or espeak-ng is no error yet. The jobs that need them test for the empty
  // path, so a table without music and voices builds without either.
  tools.ffmpeg = FindProgram({"/usr/bin/ffmpeg", "/usr/local/bin/ffmpeg"});
  tools.espeak = FindProgram({"/usr/bin/espeak-ng", "/usr/local/bin/espeak-ng"});
  tools.work = work;
  std::error_code ec;
  fs::create_directories(work, ec);

  // The pictures are drawn first, all of them by one run of the script.
  const std::string art = (fs::path(work) / "art").string();
  // Clears the pictures of an earlier run, so that an old frame can't stand in for one the script
  // didn't draw.
  fs::remove_all(art, ec);
  fs::create_directories(art, ec);
  const std::string layout = art + "/layout.json";
  // The unnamed stream closes at the end of this statement, so the layout is fully written before
  // the script reads it.
  std::ofstream(layout) << ArtLayoutJson(table);
  const std::string python = FindProgram({"/usr/bin/python3", "/usr/local/bin/python3"});
  if (python.empty()) {
    std::fprintf(stderr, "zev_gamedata: python3 is needed to draw the pictures\n");
    return 1;
  }
  std::printf("zev_gamedata: drawing the pictures...\n");
  std::fflush(stdout);
  if (!RunProgram({python, artScript, layout, art, "--fonts", fonts}, &error)) {
    std::fprintf(stderr, "zev_gamedata: the drawing script failed: %s\n", error.c_str());
    return 1;
  }

  // One job per resource; each writes its own slot.
  struct Slot {
    srftool::SrfResource resource;
  };
  // The jobs keep pointers into these vectors. Each inner vector gets its final size before the
  // first pointer is taken and must not grow afterwards, or the pointers would dangle.
  std::vector<std::vector<Slot>> slots(table.files.size());
  std::vector<Job> jobs;
  int pictures = 0, sounds = 0;
  for (size_t f = 0; f < table.files.size(); ++f) {
    const SrfFile& file = table.files[f];
    // This sum must cover every loop below, as each item takes the next slot through k; a new kind
    // of resource has to be added here too.
    size_t count = file.pictures.size() + file.music.size() + file.voices.size() + file.effects.size() +
                   file.filters.size();
    slots[f].resize(count);
    size_t k = 0;
    for (const Picture& p : file.pictures) {
      Slot* slot = &slots[f][k++];
      ++pictures;
      // slot is copied because it is a local of the loop body, while p refers to an element of
      // table, which outlives the jobs.
      jobs.push_back({[slot, &p, &art](std::string* why) {
        slot->resource.type = srftool::fourCharTag("off4");
        slot->resource.id = p.id;
        off4tool::Sprite sprite;
        if (!BuildSprite(p, art, &sprite, why)) return false;
        slot->resource.data = off4tool::buildOff4(sprite);
        return true;
      }});
    }
    for (const Music& m : file.music) {
      Slot* slot = &slots[f][k++];
      ++sounds;
      jobs.push_back({[slot, &m, &tools](std::string* why) {
        // Music, voices and effects all carry the same type tag; only the id and the packed data
        // tell them apart.
        slot->resource.type = srftool::fourCharTag("Mn01");
        slot->resource.id = m.id;
        if (tools.ffmpeg.empty()) {
          *why = "ffmpeg is needed for the music";
          return false;
        }
        return BuildMusic(tools, m, &slot->resource.data, why);
      }});
    }
    for (const Voice& v : file.voices) {
      Slot* slot = &slots[f][k++];
      ++sounds;
      jobs.push_back({[slot, &v, &tools](std::string* why) {
        slot->resource.type = srftool::fourCharTag("Mn01");
        slot->resource.id = v.id;
        if (tools.ffmpeg.empty() || tools.espeak.empty()) {
          *why = "espeak-ng and ffmpeg are needed for the voices";
          return false;
        }
        return BuildVoice(tools, v, &slot->resource.data, why);
      }});
    }
    for (const Effect& e : file.effects) {
      Slot* slot = &slots[f][k++];
      ++sounds;
      // An effect needs no outside program and reports no failure, so the reason string goes
      // unused.
      jobs.push_back({[slot, &e](std::string*) {
        slot->resource.type = srftool::fourCharTag("Mn01");
        slot->resource.id = e.id;
        slot->resource.data = BuildEffect(e);
        return true;
      }});
    }
    for (const Filter& filter : file.filters) {
      Slot* slot = &slots[f][k++];
      jobs.push_back({[slot, &filter](std::string*) {
        slot->resource.type = srftool::fourCharTag("Text");
        slot->resource.id = filter.id;
        slot->resource.data = wordfilter::BuildResource(filter.entries);
        return true;
      }});
    }
  }
  std::printf("zev_gamedata: %d pictures, %d sounds in %zu files...\n", pictures, sounds, table.files.size());
  std::fflush(stdout);
  // No SRF file is written until all jobs have succeeded, so a failed job leaves the SRF files of
  // an earlier run as they were.
  if (!RunJobs(jobs, &error)) {
    std::fprintf(stderr, "zev_gamedata: %s\n", error.c_str());
    return 1;
  }

  for (size_t f = 0; f < table.files.size(); ++f) {
    std::vector<srftool::SrfResource> resources;
    // Slots are taken in table order, whichever thread finished first, so the order of resources
    // in a file doesn't depend on timing. The move leaves the slots empty.
    for (Slot& s : slots[f]) resources.push_back(std::move(s.resource));
    const fs::path target = out / NativePath(table.files[f].path);
    // The result in ec isn't looked at here; a folder that could not be made shows up as a failed
    // write just below.
    fs::create_directories(target.parent_path(), ec);
    if (!srftool::writeFile(target.string(), srftool::buildSrf(resources))) {
      std::fprintf(stderr, "zev_gamedata: cannot write %s\n", target.c_str());
      return 1;
    }
  }
  for (const Font& font : table.fonts) {
    const fs::path target = out / NativePath(font.path);
    fs::create_directories(target.parent_path(), ec);
    // Overwriting lets the tool run again over its own output. A successful copy clears ec, so the
    // test below sees this copy's result alone.
    fs::copy_file(fs::path(fonts) / font.source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "zev_gamedata: cannot copy %s: %s\n", font.source.c_str(), ec.message().c_str());
      return 1;
    }
  }
  // Reached only after the files and fonts are in place; a run that fails earlier leaves an
  // existing stamp untouched.
  std::ofstream(out / "gamedata.stamp") << table.files.size() << " files\n";
  return 0;
}
