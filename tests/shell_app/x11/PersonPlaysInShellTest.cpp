// A person plays a whole game in ZEVshell as `make run` starts it:
// scripts/run on the build starts the whole testbed and the shell in a real
// SDL window on a private Xvfb, on the wall clock, with the sound device make
// run chooses (the null one without a sound card, capturing what it plays).
// Only real X input (xdotool): the login typed into the Login dialog's
// window, the splash and sponsor movies left to end by themselves, the room
// kind and the room chosen with the chooser's keys, the instructions skipped
// with Space, an answer typed in every round (round 2 paused with Esc and
// resumed from the control panel first), a robot's answer voted for with
// a click, the results (each answer's writer and votes) and the score board
// read, the category clicked when the bot asks the person (the seed makes
// the person round 1's winner), the
// face-off played (the seed makes the person one of its players), the final
// results read, the control panel opened with Esc and its Exit clicked; the
// shell ends and make run stops every server. Each step is checked on a
// screenshot (kept in <build>/person_screens/<case>.<process id>/ under the
// screen's name, read with tesseract where text matters), in the shell's log
// and the room bot's transcript; what was heard in the captures, the game's
// music and its host's voice told apart. And a member who leaves at the Login dialog with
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

#include "ShellPerson.h"

namespace {

using namespace shell_person;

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

// The person alone with the room's robots, at the fixture's pace and seed.
class PersonPlaysInShell : public ShellPerson {};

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

  // Round 2, with the chosen category; the person pauses it with Esc and
  // goes on through the control panel's Resume before answering.
  ASSERT_NO_FATAL_FAILURE(ComposeAndAnswer("round 2 ", "composition_2", true));
  ASSERT_NO_FATAL_FAILURE(VoteForARobot("round 2 ", "voting_2"));
  ASSERT_NO_FATAL_FAILURE(ReadTheResults("round 2 ", "results_2"));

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
