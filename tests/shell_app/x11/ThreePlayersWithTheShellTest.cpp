// A whole game of three players on the wall clock, one of them a person in
// ZEVshell as `make run` starts it (the whole testbed, its room bot with two
// robot players), the other two game programs (zev_game_host --window, each
// with its own local address and so its own nickname) sent straight to the
// same room, their windows beside the shell's on one Xvfb. Everything the
// three do goes through xdotool: a chat line typed while the room waits,
// each answer typed into the composition entry, each vote a click on the row
// of another's answer, the category chooser's click, the face-off players'
// answers and the voters' clicks on a face-off vote. What they see is read
// from screenshots with tesseract, what reached the bot from its transcript:
// each action arrives once, each chat line shows once on every screen, every
// composition round brings up its answer prompt on the three screens within
// two and a half seconds of each other, and everyone reaches the final
// results; then the person leaves through the control panel and the shell
// and make run end. Screenshots in <build>/person_screens/<case>.<process id>/.
#include <array>
#include <thread>

#include "GameDataRuns.h"
#include "ShellPerson.h"
#include "ShotTimeline.h"

namespace {

using namespace shell_person;
using Clock = std::chrono::steady_clock;

// A player on the screen: the game frame's top left corner, the X window
// that takes the player's keys, and for a game program its process.
struct Seat {
  std::string name, nick, window;
  int left = 0, top = 0;
  pid_t host = -1;
};

// Where the game data draws what is read by position, in the game frame:
// the face-off's message line, the results' heading.
const std::vector<int> kFaceOffMessage = {82, 340, 272, 40};
const std::vector<int> kResultsHeading = {86, 2, 268, 36};

// The middle of the face-off's vote button for the first place's answer
// (frame 222 of its art), where the game data's table draws it (x, y in the
// game frame); empty when the table has none.
std::vector<int> FaceOffVoteButton() {
  zevtest::RunRect r;
  if (!zevtest::GameDataRun("FaceOff.srf", 222, &r)) return {};
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class ThreePlayersRealClock : public ShellPerson {
 protected:
  ThreePlayersRealClock() {
    // The shell's window (in the middle of the screen) and the two game
    // windows beside it, one above the other.
    screenWidth_ = 2200, screenHeight_ = 1100;
    // Time for the two game programs to come in and the chat before round
    // 1; the voting read by three at once; two robots, so that the rows of
    // five players fit the voting screen.
    startDelayMs_ = 50000, voteMs_ = 30000, faceOffVoteMs_ = 20000;
    roomEnvironment_["ZEV_ROOM_ROBOTS"] = "2";
  }
  // A look at the whole screen reads the shell's window alone: tesseract
  // finds no text on a screen this large and mostly black.
  std::vector<int> WholeView() const override {
    MainWindow w;
    if (!FindMainWindow(&w)) return {};
    return {w.x, w.y, w.width, w.height};
  }
  void TearDown() override {
    for (Seat& seat : seats_) StopHost(seat);
    ShellPerson::TearDown();
  }

  // Game program i (1 or 2) in its window at (left, top), sent straight to
  // the make-run room through its Zant.ini: its own folder with the library
  // and its data, the testbed's content server and IRC server.
  void StartHost(int i, const Testbed& testbed, int left, int top) {
    static const char* const kNames[3] = {"Guest", "Bea", "Cal"};
    Seat& seat = seats_[i];
    seat.name = kNames[i];
    const int address = 41 + i;  // 10.20.30.x
    seat.nick = "ip" + std::to_string((10u << 24) | (20u << 16) | (30u << 8) | static_cast<unsigned>(address));
    const std::string folder = testbed.Folder() + "/" + seat.name, bin = std::string(ZEV_TEST_BINARY_DIR) + "/bin/";
    fs::create_directories(folder);
    std::error_code linked;
    fs::create_hard_link(bin + "Zantor.so", folder + "/Zantor.so", linked);
    if (linked) fs::copy_file(bin + "Zantor.so", folder + "/Zantor.so");
    for (const char* entry : {"libzevplat.so", "Srf", "Music", "Sfx", "Voice", "Filter", "Fonts"})
      fs::create_symlink(bin + entry, folder + "/" + entry);
    WriteFile(folder + "/Zant.ini", "[DispatchServer]\r\nHTTPServerName=127.0.0.1\r\nHTTPServerPort=" +
                                        std::to_string(testbed.Port(5)) +
                                        "\r\n[Client]\r\nGotoGameRoom=1\r\n[GameRoom]\r\nServerName=127.0.0.1\r\n"
                                        "ServerPort=" +
                                        std::to_string(testbed.Port(6)) +
                                        "\r\nChannelName=room\r\nZoroZizNickname=zbot\r\nGameRoomName=Test Room\r\n");
    // A sound device that plays on the wall clock, as a sound card does.
    seat.host = Spawn({ZEV_GAME_HOST, "--library", folder + "/Zantor.so", "--nickname", seat.name, "--window"},
                      {{"ZEV_LOCAL_IPV4", "10.20.30." + std::to_string(address)},
                       {"ZEV_AUDIO", "sdl"},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"DISPLAY", x_.display()}},
                      testbed.Folder() + "/" + seat.name + ".log");
    ASSERT_GT(seat.host, 0);
    ASSERT_TRUE(WaitFor(
        [&] {
          seat.window = zevtest::programOutput(
              {"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(seat.host)});
          while (!seat.window.empty() && seat.window.back() == '\n') seat.window.pop_back();
          return !seat.window.empty() && seat.window.find('\n') == std::string::npos;
        },
        20000))
        << seat.name << "'s window";
    ASSERT_TRUE(x_.xdotool({"windowmove", "--sync", seat.window, std::to_string(left), std::to_string(top)}));
    seat.left = left, seat.top = top;
  }
  void StopHost(Seat& seat) {
    if (seat.host <= 0) return;
    ::kill(seat.host, SIGTERM);
    WaitExit(seat.host, 15000);
    seat.host = -1;
  }
  // A line typed into the player's window and Enter, as a person does.
  bool Type(const Seat& seat, const std::string& text) {
    return x_.xdotool({"windowfocus", "--sync", seat.window}) && x_.xdotool({"type", "--delay", "60", text}) &&
           x_.xdotool({"key", "Return"});
  }
  bool BotSays(const std::string& text, int ms) const {
    return WaitFor([&] { return Bot().find(text) != std::string::npos; }, ms);
  }
  // How often a word stands in what was read (compared as Folded).
  static int Times(const std::vector<Word>& words, const std::string& word) {
    return static_cast<int>(
        std::count_if(words.begin(), words.end(), [&](const Word& w) { return Folded(w.text) == Folded(word); }));
  }
  // The round `head` names: the prompts on the screens of `who`, then each
  // types an answer of its own word list; the bot hears each once, as typed.
  // The prompts came up on the screens within two and a half seconds of
  // each other: each seat's game frame is shot at a steady pace and read
  // apart (ShotTimeline: a reading takes a second or more, longer for some
  // looks than others), and the first shot that showed it tells when.
  void Answer(const std::string& head, const std::vector<int>& who, const std::string& shot) {
    ASSERT_TRUE(BotSays("zev_room_bot: " + head, 90000)) << "no " << head << "\n" << Bot();
    const auto start = Clock::now();
    const std::string acronym = BotAfter(head);
    std::vector<std::unique_ptr<zevtest::ShotTimeline>> watched(seats_.size());
    for (int i : who) {
      const Seat& seat = seats_[i];
      watched[i] = std::make_unique<zevtest::ShotTimeline>(
          shots_ + "/" + seat.name + "_" + shot, [this, &seat](const std::string& png) { return FrameShot(png, seat.left, seat.top); });
    }
    std::array<std::string, 3> seen;  // what each seat's looks read
    const std::vector<bool> shown = zevtest::waitUntilShownOnEach(
        watched,
        [&](size_t i, const std::string& png) {
          return AnswerPromptShownOn(png, seats_[i].left, seats_[i].top, &seen[i]);
        },
        30000);
    for (int i : who) {
      EXPECT_TRUE(shown[i]) << head << acronym << ": no answer prompt on " << seats_[i].name << "'s screen: " << seen[i];
      std::printf("%s: %s %s in %d shots, the longest reading %ld ms\n", seats_[i].name.c_str(), shot.c_str(),
                  shown[i] ? "prompt seen" : "no prompt", watched[i]->Shots(), watched[i]->LongestReadingMs());
    }
    // One keyboard: the players type in turn.
    for (int i : who) {
      const std::string phrase = PhraseOf(acronym, i);
      ASSERT_FALSE(phrase.empty()) << acronym;
      if (!shown[i]) continue;  // nowhere to type it
      ASSERT_TRUE(Type(seats_[i], phrase));
    }
    // When each prompt came up, told from the shots while the round goes on.
    std::vector<long> prompt;
    std::thread timing([&] { prompt = zevtest::firstShownOnEach(watched, shown, start); });
    for (int i : who) {
      const std::string heard = "answer from " + seats_[i].nick + " \"" + PhraseOf(acronym, i) + "\"";
      EXPECT_TRUE(BotSays(heard, 15000)) << seats_[i].name << ": " << heard << "\n" << Bot();
      EXPECT_EQ(BotCount(heard), 1) << seats_[i].name << "'s answer, typed once";
    }
    // The tiles on every screen, read once the answers are in.
    for (int i : who) {
      std::string tiles;
      const Seat& seat = seats_[i];
      EXPECT_TRUE(WaitFor([&] { return TilesShow(seat.name + "_" + shot + "_tiles", seat.left, seat.top, acronym, &tiles); },
                          10000))
          << head << seat.name << "'s tiles read" << tiles << ", the bot's acronym is " << acronym;
    }
    timing.join();
    // The window with the keyboard plays its sounds and its show waits for
    // each; the others only time theirs: theirs may come up to two seconds
    // sooner. Each moment is told from shots, which a busy machine takes
    // further apart: the bound takes in how far apart they were.
    const long bound = zevtest::spreadBoundMs(watched, prompt, 2000, 2500);
    std::printf("%s%s: answer prompts %ld %ld %ld ms after the bot's start (allowed spread %ld ms)\n", head.c_str(),
                acronym.c_str(), prompt[0], prompt[1], prompt[2], bound);
    long earliest = 1 << 30, latest = -1;
    for (int i : who) earliest = std::min(earliest, prompt[i]), latest = std::max(latest, prompt[i]);
    EXPECT_LE(latest - earliest, bound) << head << acronym << ": the prompts " << prompt[0] << " " << prompt[1] << " "
                                        << prompt[2] << " ms after the bot's start";
  }

  std::array<Seat, 3> seats_;
};

TEST_F(ThreePlayersRealClock, OneOfThemInZEVshellAWholeGame) {
  Testbed testbed("", false);
  // The person first, through the login, the room chooser and the
  // instructions; then the two game programs beside the shell's window.
  ASSERT_NO_FATAL_FAILURE(JoinARoom(testbed));
  MainWindow shell;
  ASSERT_TRUE(FindMainWindow(&shell));
  seats_[0].name = "Guest", seats_[0].nick = nick_, seats_[0].window = shell.id;
  seats_[0].left = gameLeft_, seats_[0].top = gameTop_;
  const int right = shell.x + shell.width + 10;
  ASSERT_LE(right + 640, screenWidth_) << "no room beside the shell's window at " << shell.x;
  ASSERT_NO_FATAL_FAILURE(StartHost(1, testbed, right, 0));
  ASSERT_NO_FATAL_FAILURE(StartHost(2, testbed, right, 520));
  for (int i = 1; i < 3; ++i) ASSERT_TRUE(BotSays("playing " + seats_[i].nick, 40000)) << Bot();
  ASSERT_EQ(BotAfter("round 1 "), "") << "the game began before the three were in the room\n" << Bot();

  // While the room waits, Bea says hello and the person answers: each line
  // once on every screen, its sender's too.
  ASSERT_TRUE(Type(seats_[1], "hello everyone"));
  ASSERT_TRUE(Type(seats_[0], "good luck all"));
  for (int i = 0; i < 3; ++i) {
    const Seat& seat = seats_[i];
    std::vector<Word> chat;
    EXPECT_TRUE(WaitFor(
        [&] {
          chat = Read(seat.name + "_chat", {seat.left + kChatBox[0], seat.top + kChatBox[1], kChatBox[2], kChatBox[3]});
          return Times(chat, "everyone") > 0 && Times(chat, "luck") > 0;
        },
        20000))
        << seat.name << " does not see both lines: " << Text(chat);
    EXPECT_EQ(Times(chat, "everyone"), 1) << seat.name << ": " << Text(chat);
    EXPECT_EQ(Times(chat, "luck"), 1) << seat.name << ": " << Text(chat);
  }

  const std::vector<int> everyone = {0, 1, 2};
  for (int round = 1; round <= 2; ++round) {
    const std::string n = std::to_string(round), head = "round " + n + " ";
    if (round == 2) {
      // Round 1's winner chooses the category: a player clicks it.
      ASSERT_TRUE(BotSays("categories for ", 60000)) << Bot();
      const std::string chooser = BotAfter("categories for ");
      for (Seat& seat : seats_) {
        if (seat.nick != chooser) continue;
        ASSERT_NO_FATAL_FAILURE(ChooseACategoryIn(seat.left, seat.top, seat.nick, seat.name + "_categories"));
      }
    }
    ASSERT_NO_FATAL_FAILURE(Answer(head, everyone, "composition_" + n));
    // The three vote at once, as three people do, each for another's answer.
    ASSERT_TRUE(WaitFor([&] { return BotCount("sent start_voting_round") >= round; }, 90000)) << Bot();
    const auto opened = Clock::now();
    std::vector<std::thread> voters;
    for (const Seat& seat : seats_)
      voters.emplace_back([&, opened] {
        VoteByClick(seat.name + "_voting_" + n, seat.left, seat.top, seat.nick, RoundPhrases(head, "", seat.nick),
                    opened);
      });
    for (std::thread& t : voters) t.join();
    ASSERT_TRUE(BotSays("scores of round " + n, 60000)) << Bot();
  }

  // The face-off between the two best; the others vote in each round.
  ASSERT_TRUE(BotSays("zev_room_bot: face-off ", 90000)) << Bot();
  const std::string pair = " " + BotAfter("face-off ") + " ";
  std::vector<int> facing, voting;
  for (int i = 0; i < 3; ++i) (pair.find(" " + seats_[i].nick + " ") != std::string::npos ? facing : voting).push_back(i);
  std::printf("face-off:%s\n", pair.c_str());
  for (int round = 1; round <= 3; ++round) {
    const std::string n = std::to_string(round);
    if (facing.empty()) {
      ASSERT_TRUE(BotSays("zev_room_bot: face-off round " + n + " ", 90000)) << Bot();
    } else {
      ASSERT_NO_FATAL_FAILURE(Answer("face-off round " + n + " ", facing, "faceoff_" + n));
    }
    const std::vector<int> button = FaceOffVoteButton();
    ASSERT_EQ(button.size(), 2u) << "the face-off's vote button in the game data";
    std::vector<std::thread> voters;
    for (int i : voting)
      voters.emplace_back([&, i] {
        const Seat& seat = seats_[i];
        const std::vector<int> line = {seat.left + kFaceOffMessage[0], seat.top + kFaceOffMessage[1],
                                       kFaceOffMessage[2], kFaceOffMessage[3]};
        std::vector<Word> message;
        EXPECT_TRUE(WaitFor(
            [&] {
              message = Read(seat.name + "_faceoff_vote_" + n, line);
              return FindLine(message, {"Choose", "your", "favorite"}, line[0], line[1], line[0] + line[2],
                              line[1] + line[3]) != nullptr;
            },
            45000))
            << seat.name << " never had the face-off's vote, round " << n << ": " << Text(message);
        // A click on the first answer's vote button, again when nothing
        // happened in two seconds, as a person would.
        const std::string vote = "vote from " + seat.nick + " for ";
        const int before = BotCount(vote);
        bool counted = false;
        for (int attempt = 0; attempt < 4 && !counted; ++attempt) {
          EXPECT_TRUE(ClickAt(seat.left + button[0], seat.top + button[1]));
          counted = WaitFor([&] { return BotCount(vote) > before; }, 2000);
        }
        EXPECT_TRUE(counted) << seat.name << "'s face-off vote, round " << n << "\n" << Bot();
        EXPECT_EQ(BotCount(vote), before + 1) << seat.name << "'s face-off vote, clicked once it could be";
      });
    for (std::thread& t : voters) t.join();
  }

  // Everyone reaches the final results, read on their heading's line.
  ASSERT_TRUE(BotSays("sent start_final_scores", 90000)) << Bot();
  for (const Seat& seat : seats_) {
    const std::vector<int> heading = {seat.left + kResultsHeading[0], seat.top + kResultsHeading[1], kResultsHeading[2],
                                      kResultsHeading[3]};
    std::vector<Word> words;
    EXPECT_TRUE(WaitFor([&] { return Find(words = Read(seat.name + "_final_results", heading), "Results") != nullptr; },
                        20000))
        << seat.name << " sees no final results: " << Text(words);
  }
  // Each answer reached the bot once: two rounds, and the face-off's three.
  for (int i : voting) EXPECT_EQ(BotCount("answer from " + seats_[i].nick + " "), 2) << seats_[i].name;
  for (int i : facing) EXPECT_EQ(BotCount("answer from " + seats_[i].nick + " "), 2 + 3) << seats_[i].name;
  EXPECT_LE(BotCount("zev_room_bot: category "), 1) << "one click, one choice";

  // The two game programs end; the person leaves through the control panel
  // (the shell's window has the keyboard again), and make run ends.
  StopHost(seats_[1]);
  StopHost(seats_[2]);
  ASSERT_TRUE(x_.xdotool({"windowfocus", "--sync", seats_[0].window}));
  ASSERT_NO_FATAL_FAILURE(LeaveThroughTheControlPanel());
}

}  // namespace
