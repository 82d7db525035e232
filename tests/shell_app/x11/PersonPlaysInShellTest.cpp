// A person plays a whole game in ZEVshell as `make run` starts it:
// scripts/run on the build starts the whole testbed and the shell in a real
// SDL window on a private Xvfb, on the wall clock, with the sound device make
// run chooses (the null one without a sound card, capturing what it plays).
// Only real X input (xdotool): the login typed into the Login dialog's
// window, the splash and sponsor movies left to end by themselves, the room
// kind and the room chosen with the chooser's keys, the instructions skipped
// with Space, an answer typed in every round, a robot's answer voted for with
// a click, the results and the score board read, the category clicked when
// the bot asks the person (the seed makes the person round 1's winner), the
// face-off played (the seed makes the person one of its players), the final
// results read, the control panel opened with Esc and its Exit clicked; the
// shell ends and make run stops every server. Each step is checked on a
// screenshot (kept in <build>/person_screens/<case>/ under the screen's name,
// read with tesseract where text matters), in the shell's log and the room
// bot's transcript; what was heard in the captures, the game's music and its
// host's voice told apart. And a member who leaves at the Login dialog with
// Esc, one whose shell.cfg switches the movies off and who still sees the
// banners take turns, one who closes the window while the splash plays, and
// a sponsor's movie that never ends, ended by the close box or SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <complex>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Programs.h"
#include "ShellProgram.h"
#include "XServer.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_program;

bool ToolsPresent() {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/convert",
                           "/usr/bin/tesseract"})
    if (access(tool, X_OK) != 0) return false;
  return true;
}

// One word tesseract read, with its box in screen pixels.
struct Word {
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;
};

// What a capture file holds: its format and how loud it is.
struct Heard {
  int rate = 0, bits = 0, channels = 0;
  size_t samples = 0;
  double rms = 0;  // of the samples, full scale 1
};

Heard ReadCapture(const std::string& path) {
  const std::string bytes = ReadFile(path);
  Heard heard;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return heard;
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  heard.channels = static_cast<int>(le(22, 2));
  heard.rate = static_cast<int>(le(24, 4));
  heard.bits = static_cast<int>(le(34, 2));
  double sum = 0;
  for (size_t at = 44; at + (heard.bits / 8) <= bytes.size(); at += heard.bits / 8) {
    const double v = heard.bits == 16 ? static_cast<int16_t>(le(at, 2)) / 32768.0
                                      : (static_cast<int>(static_cast<unsigned char>(bytes[at])) - 128) / 128.0;
    sum += v * v;
    ++heard.samples;
  }
  heard.rms = heard.samples ? std::sqrt(sum / static_cast<double>(heard.samples)) : 0;
  return heard;
}

// The notes the game data's tunes play (its "music ID SECONDS TEMPO NOTE..."
// lines), in Hz, each with its octave above (the tune's overtone) and below
// (its bass line).
std::vector<double> TuneFrequencies() {
  std::vector<double> notes;
  std::istringstream lines(ReadFile(std::string(ZEV_TEST_SOURCE_DIR) + "/resources/gamedata/GameData.table"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("music ", 0) != 0) continue;
    std::istringstream words(line);
    std::string word;
    words >> word >> word >> word >> word;  // music ID SECONDS TEMPO
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    while (words >> word) {
      if (word.size() < 2 || word[0] < 'A' || word[0] > 'G') continue;
      int semitone = kSemitone[word[0] - 'A'];
      size_t at = 1;
      if (word[at] == '#') ++semitone, ++at;
      const int midi = 12 * (std::atoi(word.c_str() + at) + 1) + semitone;
      const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
      for (double octave : {1.0, 2.0, 0.5}) notes.push_back(hz * octave);
    }
  }
  return notes;
}

// A capture's 16-bit mono samples, full scale 1.
std::vector<double> CaptureSamples(const std::string& path) {
  const std::string bytes = ReadFile(path);
  std::vector<double> samples;
  for (size_t at = 44; at + 1 < bytes.size(); at += 2)
    samples.push_back(static_cast<int16_t>(static_cast<unsigned char>(bytes[at]) |
                                           static_cast<unsigned char>(bytes[at + 1]) << 8) /
                      32768.0);
  return samples;
}

void Transform(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2 * M_PI / static_cast<double>(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += length) {
      std::complex<double> w(1);
      for (size_t k = 0; k < length / 2; ++k, w *= step) {
        const std::complex<double> x = a[i + k], y = a[i + k + length / 2] * w;
        a[i + k] = x + y, a[i + k + length / 2] = x - y;
      }
    }
  }
}

// What a capture of the game holds, told apart by its spectrum in windows of
// 93 ms: the game's tunes are plucked notes (a note, its octave and a bass
// note: three sharp peaks at the tunes' pitches hold nearly all the sound);
// the host's voice is speech through an 8 kHz voice codec (many harmonics of
// a moving pitch, nothing above 4 kHz). Effects (a ding, a chirp, noise) are
// neither. A synthesised tune alone reads as music in every window and
// never as voice; a spoken clip alone as voice, and as music in no run of
// more than two windows.
struct Listened {
  int longestMusic = 0;  // the longest run of music windows
  int voiceWindows = 0;
};

Listened Listen(const std::vector<double>& samples, int rate, const std::vector<double>& tunes) {
  constexpr int kWindow = 2048;
  const double binHz = static_cast<double>(rate) / kWindow;
  Listened heard;
  int run = 0;
  for (size_t at = 0; at + kWindow <= samples.size(); at += kWindow / 2) {
    std::vector<std::complex<double>> a(kWindow);
    double square = 0;
    for (int i = 0; i < kWindow; ++i) {
      square += samples[at + i] * samples[at + i];
      a[i] = samples[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / (kWindow - 1)));
    }
    if (std::sqrt(square / kWindow) < 0.005) {  // quiet: neither
      run = 0;
      continue;
    }
    Transform(a);
    std::vector<double> power(kWindow / 2);
    double total = 0, high = 0, top = 0;
    for (int k = 2; k < kWindow / 2; ++k) {
      power[k] = std::norm(a[k]);
      total += power[k];
      if (k * binHz > 4300) high += power[k];
      top = std::max(top, power[k]);
    }
    std::vector<int> peaks;
    for (int k = 3; k < kWindow / 2 - 1; ++k)
      if (power[k] > power[k - 1] && power[k] >= power[k + 1] && power[k] > 0.02 * top) peaks.push_back(k);
    std::sort(peaks.begin(), peaks.end(), [&](int x, int y) { return power[x] > power[y]; });
    // The three largest peaks apart from each other; what they hold, and
    // whether each that matters stands on a pitch of the tunes.
    std::vector<int> largest;
    for (int k : peaks) {
      bool near = false;
      for (int q : largest) near |= std::abs(q - k) < 4;
      if (!near) largest.push_back(k);
      if (largest.size() == 3) break;
    }
    double held = 0;
    bool onTunes = true;
    int counted = 0;
    for (int k : largest) {
      double h = 0;
      for (int d = -2; d <= 2; ++d) h += power[k + d];
      held += h;
      if (h < 0.05 * total) continue;
      ++counted;
      const double rise = power[k + 1] - power[k - 1], bend = 2 * (2 * power[k] - power[k - 1] - power[k + 1]);
      const double hz = (k + (bend > 0 ? rise / bend : 0)) * binHz;
      bool on = false;
      for (double note : tunes) on |= std::fabs(hz - note) < std::max(0.012 * note, 0.6 * binHz);
      onTunes &= on;
    }
    const bool music = counted > 0 && onTunes && held > 0.8 * total;
    int harmonics = 0;
    for (int k : peaks) harmonics += k * binHz > 80 && k * binHz < 3800;
    const bool voice = !music && harmonics >= 6 && high < 0.03 * total;
    run = music ? run + 1 : 0;
    heard.longestMusic = std::max(heard.longestMusic, run);
    heard.voiceWindows += voice;
  }
  return heard;
}

class PersonPlaysInShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool, ImageMagick or tesseract missing";
    ASSERT_TRUE(x_.start(1024, 768));
    // A folder of its own for each case: the cases run side by side.
    shots_ = std::string(ZEV_TEST_BINARY_DIR) + "/person_screens/" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(shots_);
    fs::create_directories(shots_);
  }
  void TearDown() override {
    if (run_ > 0) {
      ::kill(-run_, SIGINT);  // as a terminal's Ctrl-C: the script stops the testbed
      WaitExit(run_, 60000);
    }
  }

  // A screenshot kept under that name; the words tesseract reads on it, in
  // screen pixels. The picture is read three times as large, once grey and
  // inverted (the game's light texts on dark panels) and once as the mask of
  // its red pixels (its red button texts on grey, too dim for grey).
  // With a box (left, top, width, height), only that part of the screen is
  // read, and only grey: quick enough to follow a running clock.
  std::vector<Word> Read(const std::string& name, const std::vector<int>& box = {}) {
    const std::string png = shots_ + "/" + name + ".png", big = shots_ + "/" + name + ".ocr.png";
    std::vector<Word> words;
    if (zevtest::runProgram({"/usr/bin/import", "-display", x_.display(), "-window", "root", png}) != 0) return words;
    const int dx = box.size() == 4 ? box[0] : 0, dy = box.size() == 4 ? box[1] : 0;
    for (bool red : {false, true}) {
      if (red && box.size() == 4) break;
      std::vector<std::string> convert = {"/usr/bin/convert", png};
      if (box.size() == 4)
        convert.insert(convert.end(), {"-crop", std::to_string(box[2]) + "x" + std::to_string(box[3]) + "+" +
                                                    std::to_string(box[0]) + "+" + std::to_string(box[1]),
                                       "+repage"});
      if (red) {
        convert.insert(convert.end(), {"-fx", "(r>0.4&&g<0.25&&b<0.25)?0:1", "-resize", "300%"});
      } else {
        // A box's light text alone, as black on white: a small piece of the
        // screen has too few shades for tesseract to tell text from panel.
        if (box.size() == 4)
          convert.insert(convert.end(), {"-colorspace", "gray", "-threshold", "75%", "-resize", "300%", "-negate"});
        else
          convert.insert(convert.end(), {"-colorspace", "gray", "-resize", "300%", "-negate"});
      }
      convert.push_back(big);
      if (zevtest::runProgram(convert) != 0) continue;
      const std::string tsv = zevtest::programOutput({"/usr/bin/tesseract", big, "-", "tsv"});
      fs::remove(big);
      std::istringstream lines(tsv);
      std::string line;
      while (std::getline(lines, line)) {
        // level page block paragraph line word left top width height confidence text
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        if (f.size() < 12 || f[0] != "5" || f[11].empty()) continue;
        words.push_back({f[11], dx + std::atoi(f[6].c_str()) / 3, dy + std::atoi(f[7].c_str()) / 3,
                         std::atoi(f[8].c_str()) / 3, std::atoi(f[9].c_str()) / 3});
      }
    }
    return words;
  }
  // A screenshot kept under that name, and the text tesseract reads in a
  // box of the game frame (left, top, width, height) once the pixels `fx`
  // picks are made black on white: lines of words, or with `capitals` one
  // line of capital letters, read at each of `scales` (per cent) in turn.
  // The picked text is cut to its own extent with a white margin: tesseract
  // drops or doubles widely spaced capitals lying in a large empty box, and
  // the size it reads best differs from one line to the next.
  static constexpr bool kCapitals = true;
  std::vector<std::string> ReadPicked(const std::string& name, const std::vector<int>& box, const std::string& fx,
                                      bool capitals = false, const std::vector<int>& scales = {400}) {
    const std::string png = shots_ + "/" + name + ".png", big = shots_ + "/" + name + ".ocr.png";
    std::vector<std::string> readings;
    if (zevtest::runProgram({"/usr/bin/import", "-display", x_.display(), "-window", "root", png}) != 0)
      return readings;
    for (int scale : scales) {
      if (zevtest::runProgram({"/usr/bin/convert", png, "-crop",
                               std::to_string(box[2]) + "x" + std::to_string(box[3]) + "+" +
                                   std::to_string(gameLeft_ + box[0]) + "+" + std::to_string(gameTop_ + box[1]),
                               "+repage", "-fx", fx, "-resize", std::to_string(scale) + "%", "-trim", "+repage",
                               "-bordercolor", "white", "-border", "20", big}) != 0)
        continue;
      std::vector<std::string> tesseract = {"/usr/bin/tesseract", big, "-", "--psm", "6"};
      if (capitals) tesseract = {"/usr/bin/tesseract", big, "-", "--psm", "7", "-c",
                                 "tessedit_char_whitelist=ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
      readings.push_back(zevtest::programOutput(tesseract));
      fs::remove(big);
    }
    return readings;
  }
  static const Word* Find(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words)
      if (w.text.find(text) != std::string::npos) return &w;
    return nullptr;
  }
  // Takes screenshots until one shows the word; that screen's words.
  std::vector<Word> ShotShowing(const std::string& name, const std::string& text, int ms = 30000) {
    std::vector<Word> words;
    WaitFor([&] { return Find(words = Read(name), text) != nullptr; }, ms);
    return words;
  }
  static std::string Text(const std::vector<Word>& words) {
    std::string all;
    for (const Word& w : words) all += w.text + " ";
    return all;
  }
  // Types the testbed member's login into the Login dialog once it has the keyboard.
  bool LogIn() {
    return x_.waitForFocusedWindow("Login to start game", 30000) &&
           x_.xdotool({"type", "--delay", "120", "guest\tzevplay"}) && Keys({"Return"});
  }
  // The colour of the banner on the screen: the one of the ad server's three
  // (solid red, green or blue pictures of 120 x 30) that covers most of a
  // banner's area; 0 when none does.
  unsigned Banner() const {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!x_.screenshot(&pixels, &width, &height)) return 0;
    unsigned best = 0;
    size_t most = 120 * 30 * 9 / 10;
    for (unsigned colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
      const size_t n = static_cast<size_t>(std::count(pixels.begin(), pixels.end(), colour));
      if (n >= most) most = n, best = colour;
    }
    return best;
  }
  // The shell's main window on the screen: its frame, and its client area
  // (800 x 600 inside plat's frame) at left, top.
  struct MainWindow {
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0;
  };
  static bool FindMainWindow(MainWindow* w) {
    const std::string geometry = zevtest::programOutput(
        {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^(ZEVShell|Zantor)$", "getwindowgeometry", "--shell"});
    auto field = [&](const char* key, int* value) {
      const size_t at = geometry.find(std::string(key) + "=");
      return at != std::string::npos && std::sscanf(geometry.c_str() + at + std::strlen(key) + 1, "%d", value) == 1;
    };
    if (!field("X", &w->x) || !field("Y", &w->y) || !field("WIDTH", &w->width) || !field("HEIGHT", &w->height))
      return false;
    const int border = (w->width - 800) / 2;
    w->left = w->x + border;
    w->top = w->y + w->height - 600 - border;
    return true;
  }
  // Clicks the close box at the right end of the main window's caption.
  bool ClickClose() {
    MainWindow w;
    if (!FindMainWindow(&w)) return false;
    return ClickAt(w.left + 790, w.y + (w.top - w.y) / 2);
  }
  // The game frame (640 x 480 at the client's bottom left) on the screen.
  static bool FindGameFrame(int* left, int* top) {
    MainWindow w;
    if (!FindMainWindow(&w)) return false;
    *left = w.left, *top = w.top + 120;
    return true;
  }
  static std::string Folded(const std::string& word) {
    std::string out;
    for (char c : word)
      if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  // Whether the words of a phrase follow each other, in order, in text read off the screen.
  static bool HasWordsInOrder(const std::string& text, const std::vector<std::string>& phrase) {
    std::vector<std::string> read;
    std::istringstream words(text);
    for (std::string word; words >> word;) read.push_back(Folded(word));
    for (size_t at = 0; at + phrase.size() <= read.size(); ++at) {
      size_t matched = 0;
      while (matched < phrase.size() && read[at + matched] == Folded(phrase[matched])) ++matched;
      if (matched == phrase.size()) return true;
    }
    return false;
  }
  static std::string Joined(const std::vector<std::string>& words) {
    std::string all;
    for (const std::string& w : words) all += (all.empty() ? "" : " ") + w;
    return all;
  }
  // The words of a line of text, read left to right on one line of the
  // screen inside the box (screen pixels); the first word's box, or null.
  static const Word* FindLine(const std::vector<Word>& words, const std::vector<std::string>& line, int left, int top,
                              int right, int bottom) {
    auto inside = [&](const Word& w) { return w.x >= left && w.x + w.width <= right && w.y >= top && w.y + w.height <= bottom; };
    for (const Word& first : words) {
      if (!inside(first) || Folded(first.text) != Folded(line[0])) continue;
      const Word* last = &first;
      size_t matched = 1;
      for (; matched < line.size(); ++matched) {
        const Word* next = nullptr;
        for (const Word& w : words)
          if (inside(w) && Folded(w.text) == Folded(line[matched]) && w.x > last->x && w.x < last->x + last->width + 40 &&
              std::abs(w.y - first.y) < 8)
            next = &w;
        if (!next) break;
        last = next;
      }
      if (matched == line.size()) return &first;
    }
    return nullptr;
  }
  // The vote buttons of the voting rows as the game data draws them: the
  // rectangle (in the game frame) of each, by its number from 1.
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  static std::vector<Box> VoteButtons() {
    std::vector<Box> buttons;
    std::istringstream lines(ReadFile(std::string(ZEV_TEST_SOURCE_DIR) + "/resources/gamedata/GameData.table"));
    bool voting = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("srf ", 0) == 0) voting = line.find("VoteRnd.srf") != std::string::npos;
      const size_t note = line.find("# vote button ");
      if (!voting || line.rfind("run ", 0) != 0 || note == std::string::npos) continue;
      int frame = 0, count = 0, number = 0;
      Box box;
      if (std::sscanf(line.c_str(), "run %d %d %d %d %d %d", &frame, &count, &box.left, &box.top, &box.right,
                      &box.bottom) != 6 ||
          std::sscanf(line.c_str() + note, "# vote button %d", &number) != 1 || number < 1)
        continue;
      if (buttons.size() < static_cast<size_t>(number)) buttons.resize(number);
      buttons[number - 1] = box;
    }
    return buttons;
  }
  // The grid cells of the category screen as the game data draws them:
  // the framed cells that carry a category's label, top to bottom.
  static std::vector<Box> CategoryCells() {
    std::vector<Box> cells;
    std::istringstream lines(ReadFile(std::string(ZEV_TEST_SOURCE_DIR) + "/resources/gamedata/GameData.table"));
    bool categories = false;
    Box framed;
    bool pending = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("srf ", 0) == 0) categories = line.find("CatScrn.srf") != std::string::npos;
      if (!categories) continue;
      if (pending && line.rfind("label ", 0) == 0) cells.push_back(framed);
      int frame = 0, count = 0;
      pending = line.rfind("run ", 0) == 0 && line.find("pattern frame") != std::string::npos &&
                std::sscanf(line.c_str(), "run %d %d %d %d %d %d", &frame, &count, &framed.left, &framed.top,
                            &framed.right, &framed.bottom) == 6;
    }
    return cells;
  }
  // The face-off's other player, of the bot's "face-off A B".
  std::string OtherFaceOffPlayer(const std::string& pair) const {
    const std::string first = pair.substr(0, pair.find(' ')), second = pair.substr(pair.find(' ') + 1);
    return first == nick_ ? second : first;
  }
  // The room bot's transcript; what it logged after `head` on the first line
  // that has it ("round 1 " gives the acronym); how often it logged `text`.
  std::string Bot() const { return ReadFile(tb_ + "/irc/bot.log"); }
  std::string BotAfter(const std::string& head) const {
    const std::string text = Bot(), key = "zev_room_bot: " + head;
    const size_t at = text.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size();
    return text.substr(from, text.find('\n', from) - from);
  }
  int BotCount(const std::string& what) const {
    const std::string text = Bot();
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  // The phase's screen (its heading on it) saying "Time is up!" while the
  // bot's phase has more than a few seconds to run has closed too soon: the
  // person could not act in time. (The composition before it says so at its
  // own end, rightly, until the next screen comes.)
  static bool ClosedEarly(const std::vector<Word>& words, const std::vector<std::string>& heading,
                          std::chrono::steady_clock::time_point phaseStart, int phaseMs, std::string* why) {
    const int all = 1 << 20;
    if (!FindLine(words, heading, 0, 0, all, all) || !FindLine(words, {"Time", "is", "up"}, 0, 0, all, all)) return false;
    const auto into = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - phaseStart);
    if (into.count() > phaseMs - 3000) return false;
    *why = "the screen says \"Time is up!\" " + std::to_string(into.count()) + " ms into the bot's " +
           std::to_string(phaseMs) + " ms phase";
    return true;
  }

  // A round's acronym (`head` names it in the bot's transcript: "round 1 ",
  // "face-off round 2 "): once the answer entry asks for it, a phrase of
  // those letters typed and Enter; the bot hears exactly that phrase.
  void ComposeAndAnswer(const std::string& head, const std::string& shot) {
    ASSERT_TRUE(WaitFor([&] { return !BotAfter(head).empty(); }, 90000)) << "no " << head << "\n" << Bot();
    const std::string acronym = BotAfter(head);
    const int votings = BotCount("_voting_round ");  // the votes begun before this round's
    // The composition's message box asks for the answer, in the game frame's
    // lower part, under the acronym's tiles.
    std::vector<Word> composition;
    std::string seen;  // what each look read
    ASSERT_TRUE(WaitFor(
        [&] {
          composition = Read(shot, {gameLeft_, gameTop_ + 240, 440, 240});
          seen += "[" + Text(composition) + "] ";
          return FindLine(composition, {"Type", "your", "answer"}, gameLeft_, gameTop_ + 240, gameLeft_ + 440,
                          gameTop_ + 480) != nullptr;
        },
        30000))
        << head << acronym << ": no answer prompt: " << seen << "\n" << Bot();
    ASSERT_EQ(BotCount("_voting_round "), votings) << head << acronym << ": the answer prompt came after the round\n"
                                                    << Bot();
    static const char* const kWords[26] = {"apples", "bold",  "cats",  "dance", "every", "fine",  "great",
                                           "happy",  "ideas", "jump",  "kites", "lovely", "moons", "never",
                                           "over",   "purple", "quiet", "red",   "songs", "today", "under",
                                           "very",   "wild",  "xrays", "young", "zebras"};
    std::string phrase;
    for (char c : acronym)
      if (c >= 'A' && c <= 'Z') phrase += (phrase.empty() ? "" : " ") + std::string(kWords[c - 'A']);
    ASSERT_FALSE(phrase.empty()) << acronym;
    phrase_.clear();
    std::istringstream words(phrase);
    for (std::string word; words >> word;) phrase_.push_back(word);
    ASSERT_TRUE(x_.xdotool({"type", "--delay", "100", phrase}));
    ASSERT_TRUE(Keys({"Return"}));
    const std::string heard = "answer from " + nick_ + " " + "\"" + phrase + "\"";
    EXPECT_TRUE(WaitFor([&] { return Bot().find(heard) != std::string::npos; }, 15000))
        << "\"" << phrase << "\" for " << acronym << " never reached the bot as typed\n" << Bot();
    // The acronym as the tiles show it, read once the answer is in (the tiles
    // stay up, and the person's time to type is not spent on reading): their
    // dark letters on the light faces, read as capitals.
    std::string seenTiles;
    EXPECT_TRUE(WaitFor(
        [&] {
          for (const std::string& reading :
               ReadPicked(shot + "_tiles", {20, 120, 424, 96}, "(r<0.17&&abs(b-r)<0.05)?0:1", kCapitals, {100, 200, 300})) {
            std::string tiles;
            for (char c : reading)
              if (c >= 'A' && c <= 'Z') tiles += c;
            if (tiles == acronym) return true;
            seenTiles += " \"" + tiles + "\"";
          }
          return false;
        },
        10000))
        << head << ": the tiles read" << seenTiles << ", the bot's acronym is " << acronym;
  }

  // The robots' phrases of the round `head` names: who, and the first two words.
  struct Phrase {
    std::string who, first, second;
  };
  std::vector<Phrase> RobotPhrases(const std::string& head) const {
    std::vector<Phrase> phrases;
    const std::string text = Bot();
    const size_t round = text.find("zev_room_bot: " + head);
    if (round == std::string::npos) return phrases;
    std::istringstream lines(text.substr(round));
    std::string line;
    std::getline(lines, line);  // the round's own line
    while (std::getline(lines, line)) {
      if (line.find("sent start_voting_round") != std::string::npos) break;
      const std::string from = "zev_room_bot: answer from zr";
      if (line.rfind(from, 0) != 0) continue;
      const size_t quote = line.find('"');
      if (quote == std::string::npos) continue;
      const std::string who = line.substr(from.size() - 2, quote - 1 - (from.size() - 2));
      std::istringstream words(line.substr(quote + 1));
      std::string first, second;
      words >> first >> second;
      phrases.push_back({who, Folded(first), Folded(second)});
    }
    return phrases;
  }
  // The first row of the screen that shows one of the phrases: its first
  // two words side by side on one line, right of the vote buttons (the chat
  // passing over the rows has words of its own); null when none does.
  const Phrase* RowShown(const std::vector<Word>& words, const std::vector<Phrase>& phrases, int buttonsRight,
                         int* rowY) const {
    for (const Word& w : words) {
      if (w.x < gameLeft_ + buttonsRight || w.x > gameLeft_ + 640) continue;
      for (const Phrase& p : phrases) {
        if (Folded(w.text) != p.first) continue;
        for (const Word& next : words)
          if (Folded(next.text) == p.second && next.x > w.x && next.x < w.x + w.width + 40 && std::abs(next.y - w.y) < 8) {
            *rowY = w.y + w.height / 2 - gameTop_;
            return &p;
          }
      }
    }
    return nullptr;
  }

  // The vote: everyone's phrases in rows, each with its vote button at its
  // left where the game data draws it; a click on the button of the row of
  // a robot's phrase of the round `head` names, read on the screen, and the
  // bot counts it.
  void VoteForARobot(const std::string& head, const std::string& shot) {
    ASSERT_TRUE(WaitFor([&] { return BotCount("sent start_voting_round") > votes_; }, 90000)) << Bot();
    const auto opened = std::chrono::steady_clock::now();
    ++votes_;
    const std::vector<Phrase> phrases = RobotPhrases(head);
    ASSERT_FALSE(phrases.empty()) << "no robot answered\n" << Bot();
    const std::vector<Box> buttons = VoteButtons();
    ASSERT_GE(buttons.size(), 3u) << "the game data's vote buttons";
    // The rows' texts alone (right of the buttons, down to the last row) are
    // quick to read, so the looks follow the rows as they come in; each look's
    // time into the voting and what it read, for a failure's message.
    const std::vector<int> rows = {gameLeft_ + buttons[0].right, gameTop_ + buttons[0].top, 400 - buttons[0].right,
                                   buttons.back().bottom - buttons[0].top};
    auto into = [&] {
      return std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened).count());
    };
    std::string votedFor, looks;
    int rowY = -1;
    WaitFor(
        [&] {
          const std::string at = into();
          const std::vector<Word> words = Read(shot, rows);
          looks += "[" + at + " ms: " + Text(words) + "] ";
          const Phrase* shown = RowShown(words, phrases, buttons[0].right, &rowY);
          if (shown) votedFor = shown->who;
          return shown != nullptr;
        },
        voteMs_);
    // A screen that said "Time is up!" early took the vote away from the person.
    auto closedEarly = [&] {
      std::string early;
      ClosedEarly(Read(shot + "_closed"), {"Voting", "Round"}, opened, voteMs_, &early);
      return early;
    };
    ASSERT_FALSE(votedFor.empty()) << "no robot's phrase in the rows: " << looks << closedEarly() << "\n" << Bot();
    // The button beside the row: the one whose middle is nearest the phrase's line.
    size_t row = 0;
    auto middle = [](const Box& b) { return (b.top + b.bottom) / 2; };
    for (size_t b = 1; b < buttons.size(); ++b)
      if (std::abs(middle(buttons[b]) - rowY) < std::abs(middle(buttons[row]) - rowY)) row = b;
    ASSERT_LT(std::abs(middle(buttons[row]) - rowY), 20) << "no vote button beside the phrase's line at " << rowY;
    const Box& button = buttons[row];
    // The rows come in one after another and the countdown's lead-in follows
    // them, so on a busy machine the rows can be up seconds before the screen
    // takes votes: as a person would, the click comes again when nothing
    // happened in two seconds, until the voting closes.
    const std::string vote = "vote from " + nick_ + " for " + votedFor + "\n";
    const int before = BotCount(vote);  // the same choice in an earlier round
    const int scoresBefore = BotCount("sent start_scores");
    const auto rowsSeen = std::chrono::steady_clock::now();
    const std::string rowsSeenAt = into();
    bool counted = false;
    while (!counted && BotCount("sent start_scores") == scoresBefore &&
           std::chrono::steady_clock::now() - rowsSeen < std::chrono::milliseconds(voteMs_)) {
      ASSERT_TRUE(ClickAt(gameLeft_ + (button.left + button.right) / 2, gameTop_ + middle(button)));
      counted = WaitFor([&] { return BotCount(vote) > before; }, 2000);
    }
    EXPECT_TRUE(counted) << "the clicks on row " << row << " for " << votedFor << " from " << rowsSeenAt
                         << " ms into the voting: " << looks << closedEarly() << "\n" << Bot();
    EXPECT_EQ(BotCount(vote), before + 1) << "one vote for the clicks";
    Read(shot + "_voted");
  }

  // The category screen asks the chooser: a click on the first offered
  // category's cell, and the bot takes the choice from the person.
  void ChooseACategory() {
    const auto opened = std::chrono::steady_clock::now();
    const std::vector<Box> cells = CategoryCells();
    ASSERT_GE(cells.size(), 3u) << "the game data's category cells";
    const Box& cell = cells[0];
    // The category panel alone is read (its heading, the first category's
    // label, the line under the buttons): a look at the whole screen takes
    // seconds of the chooser's few.
    auto labelled = [&](const std::vector<Word>& words) {
      for (const Word& w : words)
        if (w.x >= gameLeft_ + cell.left && w.x + w.width <= gameLeft_ + cell.right && w.y >= gameTop_ + cell.top &&
            w.y + w.height <= gameTop_ + cell.bottom && Folded(w.text).size() > 2)
          return true;
      return false;
    };
    std::vector<Word> words;
    std::string early;
    ASSERT_TRUE(WaitFor(
        [&] {
          words = Read("categories", {gameLeft_ + 60, gameTop_, 310, 440});
          return ClosedEarly(words, {"Category"}, opened, categoryMs_, &early) ||
                 (Find(words, "Category") != nullptr && labelled(words));
        },
        15000))
        << "no category screen: " << Text(words);
    EXPECT_TRUE(early.empty()) << "the category choice closed before the person could choose: " << early;
    const long readMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened).count();
    ASSERT_TRUE(ClickAt(gameLeft_ + (cell.left + cell.right) / 2, gameTop_ + (cell.top + cell.bottom) / 2));
    const std::vector<Word> clicked = Read("categories_clicked");
    EXPECT_TRUE(WaitFor([&] { return !BotAfter("category ").empty(); }, 10000))
        << "the click " << readMs << " ms after the bot's start was lost; the screen then: " << Text(clicked) << "\n"
        << Bot();
    const std::string choice = BotAfter("category ");
    EXPECT_NE(choice.find(" from " + nick_), std::string::npos) << choice;
    Read("categories_chosen");
  }
  // make run started on the testbed, and the person in a room at the
  // first round: the login typed into the Login dialog's window, the
  // splash and the sponsor's movie left to end by themselves, the room
  // chooser's keys and Enter, Space on the instructions; the person's
  // nickname and the game frame's place on the screen.
  void JoinARoom(const Testbed& testbed) {
    StartMakeRun(testbed);
    ASSERT_GT(run_, 0);
    // The Login dialog is a window with the keyboard: the member types into it.
    ASSERT_TRUE(Logged("Dialog 133 is open in a window.")) << ReadFile(out_) << Log();
    ASSERT_FALSE(x_.waitForVisibleWindow("Login to start game", 30000).empty()) << Log();
    ASSERT_TRUE(x_.waitForFocusedWindow("Login to start game", 30000)) << Log();
    Read("login");
    ASSERT_TRUE(x_.xdotool({"type", "--delay", "120", "guest\tzevplay"}));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(Logged("The main window is shown.")) << Log() << ReadFile(out_);

    // The splash and the sponsor's movie play to their ends on the wall clock,
    // without a key: a sound device that never plays would hold them for good.
    Read("splash");
    EXPECT_TRUE(Logged("splash.swf has ended.", 30000)) << Log();
    ASSERT_TRUE(Logged("The display is enabled.", 30000)) << Log();
    EXPECT_EQ(Log().find("Esc ends the splash movie."), std::string::npos);

    // The room chooser offers both kinds of game: the member (born 1980) is an adult.
    std::vector<Word> chooser = ShotShowing("room_chooser", "Clean");
    ASSERT_NE(Find(chooser, "Clean"), nullptr) << Text(chooser) << Log();
    EXPECT_NE(Find(chooser, "Language"), nullptr) << "only the clean kind offered: " << Text(chooser);

    // The chooser's keys, pressed at a person's pace: K the clean kind, L the
    // room list, Enter on to it.
    ASSERT_TRUE(Keys({"k", "l", "Return"}));
    std::vector<Word> rooms = ShotShowing("room_list", "Players");
    ASSERT_NE(Find(rooms, "Players"), nullptr) << "no room list: " << Text(rooms);
    // Enter takes the room the list shows chosen.
    ASSERT_TRUE(Keys({"Return"}));
    std::vector<Word> instructions = ShotShowing("instructions", "spacebar");
    ASSERT_NE(Find(instructions, "spacebar"), nullptr) << Text(instructions);
    EXPECT_TRUE(WaitFor([&] { return Bot().find(" in #room") != std::string::npos; }, 20000)) << Bot();
    // Space skips the instructions: their card goes.
    ASSERT_TRUE(Keys({"space"}));
    EXPECT_TRUE(WaitFor([&] { return Find(Read("after_space"), "spacebar") == nullptr; }, 20000));

    ASSERT_TRUE(WaitFor([&] { return !BotAfter("playing ").empty(); }, 60000)) << Bot();
    nick_ = BotAfter("playing ");
    ASSERT_TRUE(FindGameFrame(&gameLeft_, &gameTop_));
  }

  // The results of the round `head` names ("round 1 ") are the voting rows
  // with each answer's votes, once the bot has sent the scores.
  void ReadTheResults(const std::string& head, const std::string& shot) {
    std::vector<Word> results;
    const std::vector<Phrase> answers = RobotPhrases(head);
    const std::vector<Box> buttons = VoteButtons();
    ASSERT_FALSE(buttons.empty());
    int rowY = 0;
    bool shown = false;
    WaitFor(
        [&] {
          const bool scored = Bot().find("scores of " + head.substr(0, head.size() - 1)) != std::string::npos;
          if (Bot().find("sent start_categories") != std::string::npos) return true;  // the next screen comes
          results = Read(shot);
          return shown = scored && RowShown(results, answers, buttons[0].right, &rowY) != nullptr;
        },
        45000);
    EXPECT_TRUE(shown) << "the results do not show the round's answers: " << Text(results);
  }

  // Esc opens the control panel; its Exit leaves the game and the shell,
  // and make run ends with every testbed server.
  void LeaveThroughTheControlPanel() {
    ASSERT_TRUE(Keys({"Escape"}));
    std::vector<Word> panel = ShotShowing("control_panel", "Exit");
    const Word* exit = Find(panel, "Exit");
    ASSERT_NE(exit, nullptr) << Text(panel);
    EXPECT_NE(Find(panel, "Problem"), nullptr) << Text(panel);
    const std::vector<std::string> servers = Servers(tb_);
    ASSERT_TRUE(ClickAt(exit->x + exit->width / 2, exit->y + exit->height / 2));
    EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out_) << Log();
    EXPECT_NE(Log().find("The shell shuts down."), std::string::npos) << Log();
    for (const std::string& pid : servers) EXPECT_FALSE(Alive(pid)) << "server " << pid << " still runs";
  }

  // A click of the left button at a screen point. No --sync on the move:
  // with the pointer already there (a click again on the same button) it
  // waits 15 s for a move that never comes. The server takes the move
  // before the click all the same.
  bool ClickAt(int x, int y) const {
    return x_.xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }
  bool Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--delay", "150"};
    args.insert(args.end(), keys.begin(), keys.end());
    return x_.xdotool(args);
  }

  // scripts/run on this test's view of the build, as make run starts it, on
  // this test's X server; the testbed's folder.
  std::string StartMakeRun(const Testbed& testbed) {
    std::map<std::string, std::string> env = testbed.Environment();
    env["ZEV_HOME"] = testbed.Folder() + "/home";
    env["XDG_RUNTIME_DIR"] = testbed.Folder() + "/runtime";
    env["ZEV_LINK_OPENER"] = "/bin/true";
    env["DISPLAY"] = x_.display();
    // make run's own choices: a real window on a display, the null sound device
    // without a sound card (with one, the test still captures on the null one).
    env["ZEV_DISPLAY"] = "sdl";
    if (fs::exists("/dev/snd")) env["ZEV_AUDIO"] = "null";
    unsetenv("ZEV_AUDIO");
    env["ZEV_SHELL_AUTOMATION"] = "";
    env["ZEV_AUDIO_CAPTURE"] = testbed.Folder() + "/heard.wav";
    // A pace a person follows, shortened so that a round takes about a minute;
    // the same draw of acronyms every run. 40 s to compose: on a full machine
    // the answer entry has come up as late as ten seconds into the round, and
    // the person still needs the time to read the acronym and type.
    env["ZEV_ROOM_PACE"] = "quick,start-delay=15000,comp=40000,vote=" + std::to_string(voteMs_) +
                           ",scores=8000,category=" + std::to_string(categoryMs_) +
                           ",faceoff-comp=30000,faceoff-vote=10000,final=10000";
    env["ZEV_ROOM_SEED"] = "41";
    fs::create_directories(testbed.Folder() + "/runtime");
    fs::permissions(testbed.Folder() + "/runtime", fs::perms::owner_all);
    out_ = testbed.Folder() + "/run.out";
    run_ = Spawn({std::string(ZEV_TEST_SOURCE_DIR) + "/scripts/run", testbed.View()}, env, out_, "", true);
    tb_ = testbed.Folder() + "/tb";
    return tb_;
  }
  // make run started, and the shell's Login dialog open.
  bool StartAtLogin(const Testbed& testbed) {
    StartMakeRun(testbed);
    return run_ > 0 && Logged("Dialog 133 is open in a window.");
  }
  // The shell's log, and a wait for a line of it.
  std::string Log() const { return ReadFile(tb_ + "/shell/ZEVlog.txt"); }
  bool Logged(const std::string& text, int ms = 60000) const {
    return WaitFor([&] { return Log().find(text) != std::string::npos; }, ms);
  }
  // The testbed's servers, by the ids their pid files hold.
  static std::vector<std::string> Servers(const std::string& tb) {
    std::vector<std::string> servers;
    for (const char* file : {"/auth/zevtestbed.pid", "/ads/adserver.pid", "/content/nginx.pid.testbed",
                             "/irc/inspircd.pid.testbed", "/irc/bot.pid"})
      servers.push_back(ReadFile(tb + file));
    return servers;
  }
  // make run's end: its status, or -1 after a minute.
  int WaitForMakeRun() {
    const int status = WaitExit(run_, 60000);
    run_ = -1;
    return status;
  }

  zevtest::XServer x_;
  std::string shots_, out_, tb_;
  pid_t run_ = -1;
  // The person's nickname, the game frame's place on the screen, the
  // voting rounds met so far, and the room's times (as StartMakeRun sets them).
  std::string nick_;
  std::vector<std::string> phrase_;  // the words of the last answer typed
  int gameLeft_ = 0, gameTop_ = 0, votes_ = 0;
  int voteMs_ = 25000, categoryMs_ = 15000;
};

TEST_F(PersonPlaysInShell, PlaysAWholeGameFromTheLoginToTheFinalResultsAndLeavesThroughTheControlPanel) {
  Testbed testbed("", false);
  ASSERT_NO_FATAL_FAILURE(JoinARoom(testbed));

  // Round 1: the acronym's phrase typed and heard, a robot's phrase voted for.
  ASSERT_NO_FATAL_FAILURE(ComposeAndAnswer("round 1 ", "composition"));
  ASSERT_NO_FATAL_FAILURE(VoteForARobot("round 1 ", "voting"));
  ASSERT_NO_FATAL_FAILURE(ReadTheResults("round 1 ", "results"));

  // The seed makes the person round 1's winner, so the bot asks the person
  // for the next round's category: a click on the first offered one.
  ASSERT_TRUE(WaitFor([&] { return !BotAfter("categories for ").empty(); }, 60000)) << Bot();
  ASSERT_EQ(BotAfter("categories for "), nick_) << "the seed no longer makes the person the category chooser\n"
                                                << Bot();
  ASSERT_NO_FATAL_FAILURE(ChooseACategory());
  // The score board beside the category choice, the room's players and
  // scores, shows the person's own row in green: round 1's votes and the
  // winner's bonus of one point a letter (three), as the bot counted them.
  ASSERT_TRUE(WaitFor([&] { return Bot().find("scores of round 1") != std::string::npos; }, 60000)) << Bot();
  int votes = 0;  // round 1's votes for the person
  {
    std::istringstream lines(Bot());
    for (std::string line; std::getline(lines, line) && line.find("scores of round 1") == std::string::npos;)
      votes += line.rfind("zev_room_bot: vote from ", 0) == 0 && line.size() > nick_.size() + 5 &&
               line.compare(line.size() - nick_.size() - 5, std::string::npos, " for " + nick_) == 0;
  }
  const std::string score = std::to_string(votes + 3);
  std::string board;
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::vector<std::string> read = ReadPicked("scoreboard", {443, 84, 190, 176}, "(g>0.5&&r<0.3&&b<0.4)?0:1");
        board = read.empty() ? "" : read.front();
        const size_t own = board.find("uest");
        return own != std::string::npos && board.substr(own, board.find('\n', own) - own).find(" " + score) != std::string::npos;
      },
      12000))
      << "the score board's own row does not read " << score << ": " << board;

  // Round 2, with the chosen category.
  ASSERT_NO_FATAL_FAILURE(ComposeAndAnswer("round 2 ", "composition_2"));
  ASSERT_NO_FATAL_FAILURE(VoteForARobot("round 2 ", "voting_2"));
  ASSERT_TRUE(WaitFor([&] { return Bot().find("scores of round 2") != std::string::npos; }, 60000)) << Bot();
  Read("results_2");

  // The face-off: the seed makes the person one of its two players. Three
  // rounds, an answer typed in each, and each round's votes shown.
  ASSERT_TRUE(WaitFor([&] { return !BotAfter("face-off ").empty(); }, 60000)) << Bot();
  const std::string pair = BotAfter("face-off ");
  ASSERT_NE((" " + pair + " ").find(" " + nick_ + " "), std::string::npos)
      << "the seed no longer makes the person a face-off player: " << pair << "\n" << Bot();
  for (int round = 1; round <= 3; ++round) {
    const std::string n = std::to_string(round);
    ASSERT_NO_FATAL_FAILURE(ComposeAndAnswer("face-off round " + n + " ", round == 1 ? "faceoff" : "faceoff_" + n));
    if (round > 1) continue;
    // The round's result as the bot's scores come: its title, and the two
    // players' answers in their yellow on the panel's brown (read on their
    // own: tesseract misses them on the whole screen).
    ASSERT_TRUE(WaitFor([&] { return BotCount("sent start_face_scores") >= 1; }, 60000)) << Bot();
    std::vector<std::string> other;  // the other player's answer of the round
    {
      const std::string text = Bot(), key = "answer from " + OtherFaceOffPlayer(pair) + " \"";
      const size_t at = text.find(key, text.find("zev_room_bot: face-off round 1 "));
      std::istringstream words(at == std::string::npos ? "" : text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size()));
      for (std::string word; words >> word;) other.push_back(word);
    }
    // The results stand a few seconds only: each look reads the answers'
    // panel first, then the title above it, each in its own small box.
    std::string answers;
    std::vector<Word> title;
    EXPECT_TRUE(WaitFor(
        [&] {
          const std::vector<std::string> read =
              ReadPicked("faceoff_results", {20, 170, 350, 175}, "(r>0.9&&g>0.75&&b<0.3)?0:1", false, {300});
          answers = read.empty() ? "" : read.front();
          if (!HasWordsInOrder(answers, phrase_) || !HasWordsInOrder(answers, other)) return false;
          title = Read("faceoff_results_title", {gameLeft_ + 70, gameTop_, 300, 70});
          return FindLine(title, {"Face-Off", "Round", "1"}, 0, 0, 1 << 20, 1 << 20) != nullptr;
        },
        10000))
        << "face-off round 1's result, the answers \"" << Joined(phrase_) << "\" and \"" << Joined(other)
        << "\" under its title, not shown: " << answers << " / " << Text(title);
  }

  // The final results, once the bot has sent them; then the person leaves.
  ASSERT_TRUE(WaitFor([&] { return Bot().find("sent start_final_scores") != std::string::npos; }, 90000)) << Bot();
  std::vector<Word> final = ShotShowing("final_results", "Results", 20000);
  EXPECT_NE(Find(final, "Results"), nullptr) << "no final results: " << Text(final);
  ASSERT_NO_FATAL_FAILURE(LeaveThroughTheControlPanel());

  // What was heard, each device's own playing captured when it closed: the
  // splash and the sponsor's movie opened theirs first, the game its mixer
  // last; the jingle, the sponsor's chime and the game's music and voices
  // are each there and not silence.
  std::vector<Heard> devices;
  for (int n = 1; fs::exists(testbed.Folder() + "/heard." + std::to_string(n) + ".wav"); ++n)
    devices.push_back(ReadCapture(testbed.Folder() + "/heard." + std::to_string(n) + ".wav"));
  ASSERT_GE(devices.size(), 3u) << "captures of the shell's movies and of the game";
  EXPECT_GT(devices[0].rms, 0.01) << "the splash's jingle";
  EXPECT_GT(devices[1].rms, 0.01) << "the sponsor's sound";
  EXPECT_GT(devices.back().samples, static_cast<size_t>(devices.back().rate)) << "the game plays for seconds";
  EXPECT_GT(devices.back().rms, 0.01) << "the game's music and voices";
  // The game's music and its host's voice, each: half a second of a tune
  // unbroken, and a second of speech.
  ASSERT_EQ(devices.back().bits, 16);
  ASSERT_EQ(devices.back().channels, 1);
  const Listened game = Listen(CaptureSamples(testbed.Folder() + "/heard." + std::to_string(devices.size()) + ".wav"),
                               devices.back().rate, TuneFrequencies());
  const int halfSecond = devices.back().rate / 2 / 1024, second = devices.back().rate / 1024;
  EXPECT_GE(game.longestMusic, halfSecond) << "the game's music";
  EXPECT_GE(game.voiceWindows, second) << "the host's voice";
}

// The ear the whole game's test listens with, on sounds made as the game
// data's are: a tune of plucked notes is music throughout and never voice;
// a spoken line through the voice codec (espeak-ng and ffmpeg, when there)
// is voice, and music in no run of more than two windows.
TEST(ListeningToTheGame, TellsATuneFromTheHostsVoice) {
  const int rate = 22050;
  // The table's first tune, C4 E4 G4 C5 G4 E4 at 180 notes a minute, as the
  // game data's maker plucks it: the note, its octave, and a bass note.
  const int tune[6] = {60, 64, 67, 72, 67, 64};
  const size_t note = rate / 3;
  std::vector<double> plucked(6 * rate);
  for (size_t i = 0; i < plucked.size(); ++i) {
    const size_t n = i / note, at = i % note;
    const double hz = 440.0 * std::pow(2.0, (tune[n % 6] - 69) / 12.0);
    const double bass = 440.0 * std::pow(2.0, (tune[n / 4 * 4 % 6] - 12 - 69) / 12.0), t = double(i) / rate;
    const double envelope = std::min(1.0, at / 220.0) * std::exp(-3.0 * at / double(note));
    plucked[i] = 0.2 * envelope * (std::sin(2 * M_PI * hz * t) + 0.3 * std::sin(4 * M_PI * hz * t)) +
                 0.1 * std::sin(2 * M_PI * bass * t);
  }
  const Listened music = Listen(plucked, rate, TuneFrequencies());
  EXPECT_GE(music.longestMusic, 6 * rate / 1024 - 2);
  EXPECT_EQ(music.voiceWindows, 0);

  if (access("/usr/bin/espeak-ng", X_OK) != 0 || access("/usr/bin/ffmpeg", X_OK) != 0) GTEST_SKIP() << "no espeak-ng or ffmpeg";
  char folder[] = "/tmp/zev-listen-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  ASSERT_EQ(zevtest::runProgram({"/usr/bin/espeak-ng", "-v", "en-us", "-s", "165", "-w", dir + "/said.wav",
                                 "Get ready. Here comes the next round. And the letters are"}),
            0);
  ASSERT_EQ(zevtest::runProgram({"/usr/bin/ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", dir + "/said.wav", "-ar",
                                 "8000", "-ac", "1", "-c:a", "g723_1", "-b:a", "6300", "-f", "g723_1", dir + "/said.g723"}),
            0);
  ASSERT_EQ(zevtest::runProgram({"/usr/bin/ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "g723_1", "-i",
                                 dir + "/said.g723", "-ar", "22050", "-ac", "1", "-c:a", "pcm_s16le", dir + "/heard.wav"}),
            0);
  const Listened voice = Listen(CaptureSamples(dir + "/heard.wav"), rate, TuneFrequencies());
  fs::remove_all(dir);
  EXPECT_GE(voice.voiceWindows, 30);
  EXPECT_LE(voice.longestMusic, 2);
}

// Esc on the Login dialog, as a member who changed his mind: the shell ends
// at once with every thread of its own, and make run stops the testbed.
TEST_F(PersonPlaysInShell, EscOnTheLoginDialogEndsTheShellWithItsThreads) {
  Testbed testbed("", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(x_.waitForFocusedWindow("Login to start game", 30000)) << Log();
  const std::vector<std::string> servers = Servers(tb_);
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out_) << Log();
  EXPECT_NE(Log().find("Dialog 133 ended with 2."), std::string::npos) << Log();
  EXPECT_EQ(Log().find("did not stop"), std::string::npos) << Log();
  for (const std::string& pid : servers) EXPECT_FALSE(Alive(pid)) << "server " << pid << " still runs";
}

// movies = 0 in shell.cfg: no splash and no sponsor's movie, and the banners
// (every 2 seconds here) still take their turns in the ad place.
TEST_F(PersonPlaysInShell, WithoutMoviesTheBannersStillTakeTurns) {
  Testbed testbed("movies = 0\nbannerfrequency = 2\n", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("The display is enabled.")) << Log();
  EXPECT_EQ(Log().find("Playing "), std::string::npos) << Log();
  unsigned first = 0;
  ASSERT_TRUE(WaitFor([&] { return (first = Banner()) != 0; }, 30000)) << "no banner shown\n" << Log();
  Read("11-banner");
  unsigned next = 0;
  EXPECT_TRUE(WaitFor([&] { return (next = Banner()) != 0 && next != first; }, 30000))
      << "the banner stays " << std::hex << first << "\n" << Log();
  Read("12-next-banner");
}

// The window's close box while the splash plays: the movie ends with the
// window, and the shell and make run end at once, every thread with them.
TEST_F(PersonPlaysInShell, ClosingTheWindowDuringTheSplashEndsTheShellAtOnce) {
  Testbed testbed("", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("splash.swf.")) << Log();
  ASSERT_TRUE(ClickClose()) << Log();
  const auto closed = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out_) << Log();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
  // The close came while the splash played, and ended it.
  const size_t closes = Log().find("The main window closes."), ended = Log().find("splash.swf has ended.");
  ASSERT_NE(closes, std::string::npos) << Log();
  EXPECT_LT(closes, ended) << "the close came too late\n" << Log();
  EXPECT_LT(took.count(), 10000) << Log();
  EXPECT_EQ(ReadFile(out_).find("still running"), std::string::npos) << ReadFile(out_);
}

// A sponsor whose movie never ends (four hours long): the display waits on
// it for good, and the window's close box, or SIGTERM to the shell, still
// ends the shell and make run at once, the testbed's servers with them.
class EndlessSponsor : public PersonPlaysInShell {
 protected:
  // Logged in, the splash over and the endless movie playing; the servers.
  void PlayTheEndlessMovie(const Testbed& testbed) {
    ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
    ASSERT_TRUE(LogIn()) << Log();
    auto count = [&](const std::string& what) {
      const std::string log = Log();
      int n = 0;
      for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
      return n;
    };
    // The splash, then the sponsor's movie.
    ASSERT_TRUE(WaitFor([&] { return count("Playing ") >= 2; }, 60000)) << Log();
    EXPECT_FALSE(WaitFor([&] { return count(" has ended.") >= 2 || count("cannot be read") > 0; }, 5000))
        << "the endless movie ended\n" << Log();
    EXPECT_EQ(Log().find("The display is enabled."), std::string::npos) << Log();
    Read("endless_sponsor");
    servers_ = Servers(tb_);
  }
  // make run ends within ten seconds with every server.
  void ExpectTheEndAtOnce() {
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out_) << Log();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    EXPECT_NE(Log().find("The shell shuts down."), std::string::npos) << Log();
    EXPECT_LT(took.count(), 10000) << Log();
    for (const std::string& pid : servers_) EXPECT_FALSE(Alive(pid)) << "server " << pid << " still runs";
  }
  std::vector<std::string> servers_;
};

TEST_F(EndlessSponsor, ClosingTheWindowEndsTheShellAtOnce) {
  Testbed testbed("sponsortags = /ads/endless\n", false);
  ASSERT_NO_FATAL_FAILURE(PlayTheEndlessMovie(testbed));
  ASSERT_TRUE(ClickClose()) << Log();
  ExpectTheEndAtOnce();
  EXPECT_NE(Log().find("The main window closes."), std::string::npos) << Log();
}

TEST_F(EndlessSponsor, SigtermEndsTheShellAtOnce) {
  Testbed testbed("sponsortags = /ads/endless\n", false);
  ASSERT_NO_FATAL_FAILURE(PlayTheEndlessMovie(testbed));
  const std::string pid = zevtest::programOutput(
      {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^(ZEVShell|Zantor)$", "getwindowpid"});
  ASSERT_GT(std::atoi(pid.c_str()), 0) << pid;
  ASSERT_EQ(::kill(std::atoi(pid.c_str()), SIGTERM), 0);
  ExpectTheEndAtOnce();
}

}  // namespace
