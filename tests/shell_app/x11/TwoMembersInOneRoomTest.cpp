// Two members in one room, each in ZEVshell: the first as `make run` starts
// it (the whole testbed, its room without robots), the second from an
// installation of its own against that testbed, as a second person on the
// same network starts it (their own settings, their own login, the same
// address and so the same default nickname). Both windows on one Xvfb, on
// the wall clock, every key and click through xdotool, what each sees read
// from screenshots with tesseract and what reached the room from the bot's
// transcript: each sees the other arrive in the player list (its own row
// green), chat lines shown once in both windows with the right name, a
// private line, /ignore and back; a whole game of two (both answer, each
// votes for the other's answer and not its own, the same scores in both
// windows, the category the winner chose shown to the other, the face-off
// of the two, the final results) and the next game starting; the second
// leaving mid-game through the control panel's New Room while the first
// plays on, coming back, and closing its window mid-round while the first
// sees the player go. About eleven minutes. Screenshots in
// <build>/person_screens/<case>.<process id>/.
#include <array>
#include <thread>

#include "ShellPerson.h"

namespace {

using namespace shell_person;
using Clock = std::chrono::steady_clock;

// A member at a shell window: the name shown, the nickname the room knows,
// the X window, the game frame's top left corner on the screen.
struct Seat {
  std::string name, nick, window;
  int left = 0, top = 0;
  // The name as tesseract surely reads it in the small font of the player
  // list: without its first letter ("guest", green there, reads as "quest").
  std::string Read() const { return name.substr(1); }
};

// The room's player list in the game frame (left, top, width, height).
const std::vector<int> kPlayerList = {442, 80, 196, 180};
// The composition's heading with the round's category, and the results' heading.
const std::vector<int> kCategoryHeading = {10, 0, 300, 42};
const std::vector<int> kResultsHeading = {86, 2, 268, 36};
// The chat input's line, under the chat history.
constexpr int kChatInputX = 270, kChatInputY = 455;

class TwoMembersInOneRoom : public ShellPerson {
 protected:
  TwoMembersInOneRoom() {
    // The two shells' windows side by side.
    screenWidth_ = 1700, screenHeight_ = 720;
    // No robots: the two are the room. Time before the first round for the
    // second to come in and the chat.
    roomEnvironment_["ZEV_ROOM_ROBOTS"] = "0";
    startDelayMs_ = 110000, voteMs_ = 25000, scoresMs_ = 8000, faceOffVoteMs_ = 8000;
  }
  // A look without a box reads the first member's window: tesseract finds
  // no text on a screen this large and mostly black.
  std::vector<int> WholeView() const override {
    MainWindow w;
    if (seats_[0].window.empty() ? !FindMainWindow(&w) : !WindowBox(seats_[0].window, &w)) return {};
    return {w.x, w.y, w.width, w.height};
  }
  void TearDown() override {
    if (second_ > 0) {
      ::kill(second_, SIGTERM);
      WaitExit(second_, 30000);
    }
    ShellPerson::TearDown();
  }

  // The second member's shell as a person starts it beside make run:
  // scripts/run-second-member, which makes its own installation (the
  // programs, the game's data, its Zant.ini) and starts the shell there with
  // the testbed's configuration URL, settings, lock and window registry of
  // its own.
  void StartSecondShell(const Testbed& testbed) {
    const std::string own = testbed.Folder() + "/second";
    secondShell_ = own + "/shell";
    second_ = Spawn({std::string(ZEV_TEST_SOURCE_DIR) + "/scripts/run-second-member"},
                    {{"ZEV_TESTBED_DIR", tb_},
                     {"ZEV_SECOND_MEMBER_DIR", own},
                     {"ZEV_LINK_OPENER", "/bin/true"},
                     {"DISPLAY", x_.display()},
                     {"ZEV_DISPLAY", "sdl"},
                     {"ZEV_AUDIO", "null"},
                     {"ZEV_SHELL_AUTOMATION", ""}},
                    own + ".out", "");
    ASSERT_GT(second_, 0);
  }
  std::string SecondLog() const { return ReadFile(secondShell_ + "/ZEVlog.txt"); }

  // The seat's window moved to (x, y), and its game frame found there.
  bool Place(Seat& seat, int x, int y) {
    MainWindow w;
    if (!x_.xdotool({"windowmove", "--sync", seat.window, std::to_string(x), std::to_string(y)}) ||
        !WaitFor([&] { return MainWindowBox(seat.window, &w) && w.x == x; }, 5000))
      return false;
    seat.left = w.left, seat.top = w.top + 120;
    return true;
  }
  // A part of the seat's game frame (left, top, width, height) on the screen.
  static std::vector<int> In(const Seat& seat, const std::vector<int>& box) {
    return {seat.left + box[0], seat.top + box[1], box[2], box[3]};
  }
  // Keys pressed in the seat's window, at a person's pace.
  bool KeysTo(const Seat& seat, const std::vector<std::string>& keys) {
    return x_.xdotool({"windowfocus", "--sync", seat.window}) && Keys(keys);
  }
  // A line typed into the seat's chat input, and Enter.
  bool Say(const Seat& seat, const std::string& line) {
    return x_.xdotool({"windowfocus", "--sync", seat.window}) &&
           ClickAt(seat.left + kChatInputX, seat.top + kChatInputY) &&
           x_.xdotool({"type", "--delay", "80", line}) && Keys({"Return"});
  }
  // The seat's chat history, line by line as read.
  std::vector<std::string> ChatLines(const Seat& seat, const std::string& shot) {
    const std::vector<std::string> read =
        ReadPickedIn(seat.left, seat.top, seat.name + "_" + shot, kChatBox, "max(r,max(g,b))>0.55?0:1");
    std::vector<std::string> lines;
    std::istringstream text(read.empty() ? "" : read.front());
    for (std::string line; std::getline(text, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }
  // How many lines of the chat have the word (a long line wraps onto the
  // next: its words are told apart by lines of their own).
  static int LinesWith(const std::vector<std::string>& lines, const std::string& word) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      std::istringstream words(l);
      for (std::string w; words >> w;)
        if (Folded(w) == Folded(word)) return true;
      return false;
    }));
  }
  // Whether a line with the word names the sender before it.
  static bool SaidBy(const std::vector<std::string>& lines, const std::string& word, const Seat& sender) {
    for (const std::string& l : lines) {
      const std::string folded = Folded(l);
      const size_t at = folded.find(Folded(word)), by = folded.find(Folded(sender.Read()));
      if (at != std::string::npos && by != std::string::npos && by < at) return true;
    }
    return false;
  }
  // Waits until the seat's chat shows a line with the word; the lines then.
  std::vector<std::string> ChatShowing(const Seat& seat, const std::string& word, const std::string& shot,
                                       int ms = 20000) {
    std::vector<std::string> lines;
    WaitFor([&] { return LinesWith(lines = ChatLines(seat, shot), word) > 0; }, ms);
    return lines;
  }
  // The seat's player list: the words read, and the screenshot they were read on.
  std::vector<Word> PlayerList(const Seat& seat, const std::string& shot, std::string* png = nullptr) {
    const std::string file = shots_ + "/" + seat.name + "_" + shot + ".png";
    if (zevtest::runProgram({"/usr/bin/import", "-display", x_.display(), "-window", "root", file}) != 0) return {};
    if (png) *png = file;
    return ReadFrom(file, In(seat, kPlayerList), false);
  }
  static std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    return all;
  }
  // The pixels of the own row's green inside a word's box on a screenshot.
  static int GreenIn(const std::string& png, const Word& w) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!plat::loadPng(png, &pixels, &width, &height)) return 0;
    int n = 0;
    for (int y = std::max(0, w.y - 2); y < std::min(height, w.y + w.height + 2); ++y)
      for (int x = std::max(0, w.x - 2); x < std::min(width, w.x + w.width + 2); ++x)
        n += (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF) ==
             0x00CC33;
    return n;
  }
  // Both names in the seat's player list, its own row in green and the
  // other's not.
  void SeesBoth(const Seat& seat, const Seat& other, const std::string& shot) {
    std::vector<Word> words;
    std::string png;
    // The own row turns green as the list is built: the look is taken again.
    bool listed = false;
    EXPECT_TRUE(WaitFor(
        [&] {
          words = PlayerList(seat, shot, &png);
          listed = Find(words, seat.Read()) && Find(words, other.Read());
          return listed && GreenIn(png, *Find(words, seat.Read())) > 10 && GreenIn(png, *Find(words, other.Read())) == 0;
        },
        30000))
        << seat.name << "'s player list: " << Text(words) << (listed ? " (its own row not green alone)" : "") << " on "
        << png;
  }
  bool BotSays(const std::string& text, int ms) const {
    return WaitFor([&] { return Bot().find(text) != std::string::npos; }, ms);
  }
  // The answer prompt on each seat's screen, then each types a phrase of its
  // own word list; the bot hears each once, as typed.
  void Answer(const std::string& head, const std::vector<Seat*>& who, const std::string& shot) {
    ASSERT_TRUE(BotSays("zev_room_bot: " + head, 150000)) << "no " << head << "\n" << Bot();
    const std::string acronym = BotAfter(head);
    for (Seat* seat : who) {
      std::string seen;
      ASSERT_TRUE(WaitFor([&] { return AnswerPromptShown(seat->name + "_" + shot, seat->left, seat->top, &seen); },
                          20000))
          << head << acronym << ": no answer prompt on " << seat->name << "'s screen: " << seen;
    }
    for (Seat* seat : who) {
      const std::string phrase = PhraseOf(acronym, seat == &seats_[0] ? 0 : 1);
      ASSERT_TRUE(x_.xdotool({"windowfocus", "--sync", seat->window}) &&
                  x_.xdotool({"type", "--delay", "80", phrase}) && Keys({"Return"}));
    }
    for (Seat* seat : who) {
      const std::string heard = "answer from " + seat->nick + " \"" + PhraseOf(acronym, seat == &seats_[0] ? 0 : 1) + "\"";
      EXPECT_TRUE(BotSays(heard, 15000)) << seat->name << ": " << heard << "\n" << Bot();
      EXPECT_EQ(BotCount(heard), 1) << seat->name << "'s answer, typed once";
    }
  }
  // The voting of a round: each clicks the other's answer; the first clicks
  // its own row before, which the game does not send.
  void VoteForEachOther(const std::string& head, int round, bool ownRowFirst) {
    ASSERT_TRUE(WaitFor([&] { return BotCount("sent start_voting_round") >= round; }, 90000)) << Bot();
    const auto opened = Clock::now();
    if (ownRowFirst) {
      ASSERT_NO_FATAL_FAILURE(ClickOwnRow(head, seats_[0]));
    }
    std::vector<std::thread> voters;
    for (const Seat& seat : seats_)
      voters.emplace_back([&, opened] {
        VoteByClick(seat.name + "_voting_" + std::to_string(round), seat.left, seat.top, seat.nick,
                    RoundPhrases(head, "", seat.nick), opened);
      });
    for (std::thread& t : voters) t.join();
  }
  // A click on the vote button of the seat's own answer: no vote reaches the bot.
  void ClickOwnRow(const std::string& head, const Seat& seat) {
    const std::vector<Box> buttons = VoteButtons();
    ASSERT_GE(buttons.size(), 2u);
    std::vector<Phrase> own;
    for (const Phrase& p : RoundPhrases(head, "", ""))
      if (p.who == seat.nick) own.push_back(p);
    ASSERT_EQ(own.size(), 1u) << Bot();
    const std::vector<int> rows = {seat.left + buttons[0].right, seat.top + buttons[0].top, 400 - buttons[0].right,
                                   buttons.back().bottom - buttons[0].top};
    int rowY = -1;
    ASSERT_TRUE(WaitFor(
        [&] { return RowShownIn(seat.left, seat.top, Read(seat.name + "_own_row", rows), own, buttons[0].right, &rowY); },
        voteMs_ - 8000))
        << seat.name << " never saw the own answer's row";
    size_t row = 0;
    auto middle = [](const Box& b) { return (b.top + b.bottom) / 2; };
    for (size_t b = 1; b < buttons.size(); ++b)
      if (std::abs(middle(buttons[b]) - rowY) < std::abs(middle(buttons[row]) - rowY)) row = b;
    // The voting takes clicks once its countdown has begun: the own row is
    // clicked until then, and a second after.
    const std::string self = "vote from " + seat.nick + " for " + seat.nick + "\n";
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(ClickAt(seat.left + (buttons[row].left + buttons[row].right) / 2, seat.top + middle(buttons[row])));
      EXPECT_FALSE(WaitFor([&] { return BotCount(self) > 0; }, 1000)) << seat.name << " voted for the own answer";
    }
  }
  // The scores as the seat's player list shows them: each name with its
  // points as the bot counted them so far, the votes for its answers and
  // the bonuses of the rounds' winners and second places.
  void ScoresShown(const Seat& seat, const std::string& shot) {
    std::map<std::string, int> votes;
    std::istringstream lines(Bot());
    const std::string item = "zev_room_bot: sent list_item vote_count ", scores = "zev_room_bot: sent start_scores ";
    for (std::string line; std::getline(lines, line);) {
      std::string index, nick, second, ms;
      int count = 0, secondBonus = 0;
      if (line.rfind(item, 0) == 0) {
        std::istringstream words(line.substr(item.size()));
        if (words >> index >> nick >> count) votes[nick] += count;
      } else if (line.rfind(scores, 0) == 0) {
        std::istringstream words(line.substr(scores.size()));
        if (words >> ms >> nick >> count >> second >> secondBonus) votes[nick] += count, votes[second] += secondBonus;
      }
    }
    std::map<std::string, std::string> points;
    for (const Seat& s : seats_) points[s.nick] = std::to_string(votes[s.nick]);
    std::string reading;
    EXPECT_TRUE(WaitFor(
        [&] {
          const std::vector<std::string> read = ReadPickedIn(seat.left, seat.top, seat.name + "_" + shot, kPlayerList,
                                                             "max(r,max(g,b))>0.45?0:1");
          reading = read.empty() ? "" : read.front();
          // Each name on a line of its own that ends with its points.
          for (const Seat& s : seats_) {
            bool shown = false;
            std::istringstream rows(reading);
            for (std::string row; std::getline(rows, row) && !shown;) {
              std::istringstream words(row);
              std::string word, last;
              while (words >> word) last = word;
              shown = Folded(row).find(Folded(s.Read())) != std::string::npos && Folded(last) == points[s.nick];
            }
            if (!shown) return false;
          }
          return true;
        },
        15000))
        << seat.name << "'s player list reads:\n" << reading << "the bot's scores: " << points[seats_[0].nick] << " "
        << points[seats_[1].nick];
  }
  // Waits until the seat's player list no longer names the other.
  void SeesGone(const Seat& seat, const Seat& other, const std::string& shot) {
    std::vector<Word> words;
    EXPECT_TRUE(WaitFor(
        [&] {
          words = PlayerList(seat, shot);
          return Find(words, seat.Read()) && !Find(words, other.Read());
        },
        30000))
        << seat.name << " still lists " << other.name << ": " << Text(words);
  }
  // The second member in the room: the room chooser's keys, Enter on the
  // room list, Space on the instructions, as the first one did. A game
  // under way takes the player in at once, without the instructions.
  void SecondJoins(const std::string& shot, bool instructions = true) {
    Seat& bea = seats_[1];
    const std::vector<int> frame = {bea.left, bea.top - 120, 800, 600};
    std::vector<Word> words;
    ASSERT_TRUE(WaitFor([&] { return Find(words = Read(shot + "_chooser", frame), "Clean"); }, 30000)) << Text(words);
    ASSERT_TRUE(KeysTo(bea, {"k", "l", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return Find(words = Read(shot + "_rooms", frame), "Players"); }, 30000)) << Text(words);
    ASSERT_TRUE(KeysTo(bea, {"Return"}));
    if (!instructions) return;
    ASSERT_TRUE(WaitFor([&] { return Find(words = Read(shot + "_instructions", frame), "spacebar"); }, 30000))
        << Text(words);
    ASSERT_TRUE(KeysTo(bea, {"space"}));
  }

  std::array<Seat, 2> seats_;
  pid_t second_ = -1;
  std::string secondShell_;
};

TEST_F(TwoMembersInOneRoom, PlayAWholeGameChatLeaveAndClose) {
  Testbed testbed("", false);
  Seat& guest = seats_[0];
  Seat& bea = seats_[1];
  // The first member through make run, its window to the left.
  ASSERT_NO_FATAL_FAILURE(JoinARoom(testbed));
  MainWindow first;
  ASSERT_TRUE(FindMainWindow(&first));
  guest = {kMember, nick_, first.id};
  ASSERT_TRUE(Place(guest, 0, 0));

  // The second member: its own shell, its Login dialog typed into.
  ASSERT_NO_FATAL_FAILURE(StartSecondShell(testbed));
  ASSERT_TRUE(WaitFor([&] { return SecondLog().find("Dialog 133 is open in a window.") != std::string::npos; }, 60000))
      << SecondLog();
  const std::string login = x_.waitForVisibleWindow("Login to start game", 30000);
  ASSERT_FALSE(login.empty());
  ASSERT_TRUE(x_.xdotool({"windowfocus", "--sync", login}));
  ASSERT_TRUE(x_.xdotool({"type", "--delay", "120", "bea\tzevplay"}) && Keys({"Return"}));
  ASSERT_TRUE(WaitFor([&] { return SecondLog().find("The display is enabled.") != std::string::npos; }, 60000))
      << SecondLog();
  MainWindow second;
  ASSERT_TRUE(WaitFor([&] { return FindMainWindow(&second, guest.window); }, 10000));
  bea.name = "bea", bea.window = second.id;
  ASSERT_TRUE(Place(bea, 830, 0));
  ASSERT_NO_FATAL_FAILURE(SecondJoins("bea"));
  // Both have the address's default nickname: the room gives the second another.
  bea.nick = guest.nick + "_2";
  ASSERT_TRUE(BotSays("playing " + bea.nick, 30000)) << "the second member never reached the room\n"
                                                     << Bot() << SecondLog();
  ASSERT_EQ(BotAfter("round 1 "), "") << "the game began before the second came in\n" << Bot();

  // Each sees the other arrive.
  ASSERT_NO_FATAL_FAILURE(SeesBoth(guest, bea, "arrived"));
  ASSERT_NO_FATAL_FAILURE(SeesBoth(bea, guest, "arrived"));

  // Chat: each line once in both windows, after its sender's name.
  ASSERT_TRUE(Say(guest, "hello bea"));
  ASSERT_TRUE(Say(bea, "good luck guest"));
  for (const Seat* seat : {&guest, &bea}) {
    std::vector<std::string> lines;
    EXPECT_TRUE(WaitFor(
        [&] {
          lines = ChatLines(*seat, "chat");
          return SaidBy(lines, "hello", guest) && SaidBy(lines, "luck", bea);
        },
        20000))
        << seat->name << " does not see both lines with their senders:" << Lines(lines);
    EXPECT_EQ(LinesWith(lines, "hello"), 1) << seat->name << ":" << Lines(lines);
    EXPECT_EQ(LinesWith(lines, "luck"), 1) << seat->name << ":" << Lines(lines);
  }
  // A private line from the first to the second: the second sees it once, from the first.
  ASSERT_TRUE(Say(guest, "/msg bea psst secret"));
  std::vector<std::string> lines = ChatShowing(bea, "psst", "private");
  EXPECT_EQ(LinesWith(lines, "psst"), 1) << "bea:" << Lines(lines);
  EXPECT_TRUE(SaidBy(lines, "psst", guest)) << "the private line does not say whose it is:" << Lines(lines);

  // The second ignores the first: the first's next line reaches the first's
  // own window only; ignored again, the first is heard again.
  ASSERT_TRUE(Say(bea, "/ignore guest"));
  lines = ChatShowing(bea, "Ignoring", "ignore");
  EXPECT_TRUE(SaidBy(lines, "messages", bea) || LinesWith(lines, "messages") > 0) << "bea:" << Lines(lines);
  ASSERT_TRUE(Say(guest, "knock knock"));
  lines = ChatShowing(guest, "knock", "unheard");
  EXPECT_GT(LinesWith(lines, "knock"), 0) << "guest:" << Lines(lines);
  ASSERT_TRUE(Say(bea, "/ignore guest"));
  ASSERT_TRUE(Say(guest, "welcome back"));
  lines = ChatShowing(bea, "welcome", "heard");
  EXPECT_TRUE(SaidBy(lines, "welcome", guest)) << "bea no longer hears guest:" << Lines(lines);
  EXPECT_EQ(LinesWith(lines, "knock"), 0) << "an ignored line came through:" << Lines(lines);

  // A whole game of two: both answer, each votes for the other's answer.
  std::vector<Seat*> both = {&guest, &bea};
  for (int round = 1; round <= 2; ++round) {
    const std::string n = std::to_string(round), head = "round " + n + " ";
    if (round == 2) {
      // Round 1's winner chooses the category; the other sees it over the round.
      ASSERT_TRUE(BotSays("categories for ", 60000)) << Bot();
      const std::string chooser = BotAfter("categories for ");
      Seat& choosing = chooser == bea.nick ? bea : guest;
      Seat& watching = chooser == bea.nick ? guest : bea;
      ASSERT_NO_FATAL_FAILURE(ChooseACategoryIn(choosing.left, choosing.top, choosing.nick, choosing.name + "_categories"));
      const std::string choice = BotAfter("category ");
      const std::string category = choice.substr(1, choice.find('"', 1) - 1);
      ASSERT_TRUE(BotSays(head, 60000)) << Bot();
      std::vector<Word> heading;
      EXPECT_TRUE(WaitFor(
          [&] {
            heading = Read(watching.name + "_category_shown", In(watching, kCategoryHeading));
            return Find(heading, category.substr(0, category.find(' ')));
          },
          15000))
          << watching.name << " does not see the category " << category << ": " << Text(heading);
    }
    ASSERT_NO_FATAL_FAILURE(Answer(head, both, "composition_" + n));
    ASSERT_NO_FATAL_FAILURE(VoteForEachOther(head, round, round == 1));
    ASSERT_TRUE(BotSays("scores of round " + n, 60000)) << Bot();
  }
  // The same scores in both windows, as the bot counted them.
  for (const Seat* seat : both) ScoresShown(*seat, "scores");

  // The face-off is the two's: both answer its three rounds.
  ASSERT_TRUE(BotSays("zev_room_bot: face-off ", 90000)) << Bot();
  const std::string pair = " " + BotAfter("face-off ") + " ";
  for (const Seat* seat : both) EXPECT_NE(pair.find(" " + seat->nick + " "), std::string::npos) << pair;
  for (int round = 1; round <= 3; ++round)
    ASSERT_NO_FATAL_FAILURE(Answer("face-off round " + std::to_string(round) + " ", both, "faceoff_" + std::to_string(round)));

  // Both reach the final results, and the next game begins for both.
  ASSERT_TRUE(BotSays("sent start_final_scores", 90000)) << Bot();
  for (const Seat* seat : both) {
    std::vector<Word> words;
    EXPECT_TRUE(WaitFor(
        [&] { return Find(words = Read(seat->name + "_final_results", In(*seat, kResultsHeading)), "Results"); }, 20000))
        << seat->name << " sees no final results: " << Text(words);
  }
  ASSERT_TRUE(WaitFor([&] { return BotCount("zev_room_bot: round 1 ") == 2; }, 150000)) << "no next game\n" << Bot();

  // The second leaves mid-game (the control panel's New Room): the first
  // sees the player go and plays on.
  ASSERT_TRUE(KeysTo(bea, {"Escape"}));
  std::vector<Word> panel;
  ASSERT_TRUE(WaitFor([&] { return Find(panel = Read("bea_control_panel", {bea.left, bea.top, 640, 480}), "Resume"); },
                      15000))
      << Text(panel);
  ASSERT_TRUE(KeysTo(bea, {"n"}));
  ASSERT_NO_FATAL_FAILURE(SeesGone(guest, bea, "bea_left"));
  std::string seen;
  ASSERT_TRUE(WaitFor([&] { return AnswerPromptShown("guest_plays_on", guest.left, guest.top, &seen); }, 30000)) << seen;
  const std::string nextAcronym = BotAfter("round 1 ", true);
  ASSERT_TRUE(x_.xdotool({"windowfocus", "--sync", guest.window}) &&
              x_.xdotool({"type", "--delay", "80", PhraseOf(nextAcronym)}) && Keys({"Return"}));
  EXPECT_TRUE(BotSays("answer from " + guest.nick + " \"" + PhraseOf(nextAcronym) + "\"", 15000))
      << "the first does not play on after the second left\n" << Bot();

  // The second comes back through the room chooser, and closes its window
  // during the next round: the first sees the player go.
  ASSERT_NO_FATAL_FAILURE(SecondJoins("bea_back", false));
  ASSERT_TRUE(WaitFor([&] { return BotCount("playing " + bea.nick + "\n") == 2; }, 30000)) << Bot();
  ASSERT_NO_FATAL_FAILURE(SeesBoth(guest, bea, "back"));
  ASSERT_TRUE(WaitFor([&] { return BotCount("sent start_voting_round") >= 3; }, 90000)) << Bot();
  ASSERT_TRUE(ClickClose(bea.window));
  EXPECT_GE(WaitExit(second_, 60000), 0) << "the second shell did not end on its close button\n" << SecondLog();
  second_ = -1;
  ASSERT_NO_FATAL_FAILURE(SeesGone(guest, bea, "bea_closed"));

  // The first leaves through the control panel, and make run ends.
  ASSERT_TRUE(x_.xdotool({"windowfocus", "--sync", guest.window}));
  ASSERT_NO_FATAL_FAILURE(LeaveThroughTheControlPanel());
}

}  // namespace
