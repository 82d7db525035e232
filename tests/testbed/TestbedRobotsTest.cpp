// The testbed's room as a person alone meets it: the room bot on a real
// InspIRCd with its robot players, a scripted person in the room, and the
// bot's transcript.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "IrcServerFixture.h"
#include "ScriptedPerson.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isRobot(const std::string& nick) { return nick.rfind("zr", 0) == 0; }

// The bot's transcript, line by line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Every answer of the transcript with the acronym of the round it came in.
struct LoggedAnswer {
  std::string nick, text, acronym;
};
std::vector<LoggedAnswer> loggedAnswers(const std::string& log) {
  static const std::regex round("^zev_room_bot: (?:face-off )?round [0-9]+ ([A-Z]+)$");
  static const std::regex answer("^zev_room_bot: answer from (\\S+) \"(.*)\"$");
  std::vector<LoggedAnswer> out;
  std::string acronym;
  std::smatch m;
  for (const std::string& line : lines(log)) {
    if (std::regex_match(line, m, round)) acronym = m[1];
    if (std::regex_match(line, m, answer)) out.push_back({m[1], m[2], acronym});
  }
  return out;
}

// The acronyms of a run's regular rounds, in order.
std::vector<std::string> acronyms(const std::string& log) {
  static const std::regex round("^zev_room_bot: round [0-9]+ ([A-Z]+)$");
  std::vector<std::string> out;
  std::smatch m;
  for (const std::string& line : lines(log))
    if (std::regex_match(line, m, round)) out.push_back(m[1]);
  return out;
}

// True when the phrase has one word for each letter, each starting with it.
bool fits(const std::string& phrase, const std::string& acronym) {
  std::istringstream in(phrase);
  size_t i = 0;
  for (std::string word; in >> word; ++i)
    if (i >= acronym.size() || std::toupper(static_cast<unsigned char>(word[0])) != acronym[i]) return false;
  return i == acronym.size() && !acronym.empty();
}

class TestbedRobots : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!server.Start(IrcServer::kInspIRCd, PrivateFolder("robots"), &error)) GTEST_SKIP() << error;
  }
  void TearDown() override {
    bot.Stop();
    server.Stop();
    if (!HasFailure() && !server.Folder().empty()) std::filesystem::remove_all(server.Folder());
  }
  std::string logPath(int run) const { return server.Folder() + "/bot" + std::to_string(run) + ".log"; }
  // Starts a bot (stopping the one before) and waits until it sits in its channels.
  void startBot(std::vector<std::string> options, int run) {
    bot.Stop();
    std::vector<std::string> argv = {ZEV_ROOM_BOT, "--port", std::to_string(server.Port())};
    argv.insert(argv.end(), options.begin(), options.end());
    ASSERT_TRUE(bot.Start(argv, logPath(run)));
    ASSERT_TRUE(RunUntil([&] { return readFile(logPath(run)).find("zev_room_bot: ready") != std::string::npos; },
                         [] {}, 15000))
        << readFile(logPath(run));
  }
  // A person plays until `until` comes, at most `ms`.
  void play(ScriptedPerson& person, const std::string& until, int ms) {
    ASSERT_TRUE(person.Connect(server.Port()));
    ASSERT_TRUE(person.WaitFor(until, ms)) << readFile(logPath(current));
  }

  IrcServer server;
  SpawnedProcess bot;
  int current = 0;
};

// A short pace a scripted person keeps up with; three robots, a fixed seed.
const std::vector<std::string> kShortGame = {
    "--pace", "test,rounds=3,start-delay=300,comp=2500,vote=2000,scores=500,category=800,faceoff-comp=1500,"
              "faceoff-vote=1200,final=500",
    "--robots", "3", "--seed", "39"};

TEST_F(TestbedRobots, APersonAlonePlaysAGameWhoseAnswersCompeteGetVotesAndScore) {
  startBot(kShortGame, current);
  ScriptedPerson person("Tester");
  play(person, "start_final_scores", 90000);
  const std::string log = readFile(logPath(current));

  std::set<std::string> robotsOnTheVotingScreen;
  bool votedForUs = false;
  int regular = 0;
  for (const ScriptedPerson::Round& r : person.Rounds()) {
    if (r.faceoff) continue;
    ++regular;
    SCOPED_TRACE("round of " + r.acronym);
    bool ours = false;
    for (const auto& a : r.answers) {
      ours |= a.nick == person.Nick();
      if (isRobot(a.nick)) robotsOnTheVotingScreen.insert(a.nick);
    }
    EXPECT_TRUE(ours) << "our answer is among those to vote for";
    ASSERT_FALSE(r.votedFor.empty()) << "a robot's answer to vote for";
    bool counted = false;
    for (const auto& [voter, votedFor] : r.votes) {
      EXPECT_NE(voter, votedFor) << "nobody votes for themselves";
      counted |= voter == person.Nick() && votedFor == r.votedFor;
      votedForUs |= isRobot(voter) && votedFor == person.Nick();
    }
    EXPECT_TRUE(counted) << "our vote for " << r.votedFor << " is in the round's votes";
  }
  EXPECT_EQ(regular, 3);
  EXPECT_GE(robotsOnTheVotingScreen.size(), 2u) << log;
  EXPECT_TRUE(votedForUs) << "a robot voted for our answer: " << log;
  EXPECT_TRUE(person.Sent("start_faceoff_wait")) << "the game reached its face-off";

  // Our final score counts the votes we got.
  int score = -1;
  for (const std::string& c : person.Commands()) {
    std::vector<std::string> w = CommandWords(c);
    if (w.size() >= 5 && w[0] == "list_item" && w[1] == "score" && w[3] == person.Nick()) score = std::stoi(w[4]);
  }
  EXPECT_GT(score, 0);

  // Between rounds the bot offers four categories, one for each of the
  // category screen's buttons.
  int categoryLists = 0;
  for (const std::string& c : person.Commands()) {
    std::vector<std::string> w = CommandWords(c);
    if (w.size() >= 3 && w[0] == "start_list" && w[1] == "category") {
      ++categoryLists;
      EXPECT_EQ(w[2], "4") << c;
    }
  }
  EXPECT_GT(categoryLists, 0) << "the game offered categories between its rounds";

  // Every robot answer in the transcript fits its round's acronym.
  int robotAnswers = 0;
  for (const LoggedAnswer& a : loggedAnswers(log)) {
    if (!isRobot(a.nick)) continue;
    ++robotAnswers;
    EXPECT_TRUE(fits(a.text, a.acronym)) << a.nick << " answered \"" << a.text << "\" to " << a.acronym;
  }
  EXPECT_GE(robotAnswers, 6) << log;
}

// make run's room without robots (ZEV_ROOM_ROBOTS=0): two persons play a
// whole game against each other, then the next one begins, as it does with
// robots.
TEST_F(TestbedRobots, TwoPersonsWithoutRobotsPlayGameAfterGame) {
  startBot({"--pace",
            "test,rounds=2,start-delay=300,comp=1500,vote=1200,scores=300,category=500,faceoff-comp=1000,"
            "faceoff-vote=800,final=300",
            "--robots", "0", "--seed", "39"},
           current);
  ScriptedPerson ann("Ann"), bob("Bob");
  ASSERT_TRUE(ann.Connect(server.Port()));
  ASSERT_TRUE(bob.Connect(server.Port()));
  auto started = [](const ScriptedPerson& p) {
    int games = 0;
    for (const std::string& c : p.Commands()) games += c.rfind("start_game ", 0) == 0;
    return games;
  };
  ASSERT_TRUE(RunUntil([&] { return started(ann) >= 2 && started(bob) >= 2; },
                       [&] {
                         ann.Pump(20);
                         bob.Pump(20);
                       },
                       60000))
      << readFile(logPath(current));
  const std::string log = readFile(logPath(current));
  // The leader comes first: with a vote each, the earlier answer takes the
  // round's bonus, and which of the two answers first is a race.
  EXPECT_TRUE(log.find("face-off Ann Bob") != std::string::npos || log.find("face-off Bob Ann") != std::string::npos)
      << "the face-off is the two persons': " << log;
  EXPECT_EQ(log.find("zr"), std::string::npos) << "no robot in the room: " << log;
}

TEST_F(TestbedRobots, AcronymsAreDrawnPerRunGrowAndRepeatForTheSeedTheTranscriptNames) {
  const std::vector<std::string> fast = {"--pace",
                                         "test,rounds=5,start-delay=100,comp=300,vote=200,scores=100,category=100",
                                         "--robots", "3"};
  auto run = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> options = fast;
    options.insert(options.end(), extra.begin(), extra.end());
    startBot(options, ++current);
    ScriptedPerson person("Tester");
    play(person, "start_faceoff_wait", 30000);
    return readFile(logPath(current));
  };
  const std::string first = run({});
  const std::string second = run({});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(first, m, std::regex("zev_room_bot: seed ([0-9]+)"))) << first;
  const std::string repeated = run({"--seed", m[1]});

  const std::vector<std::string> a = acronyms(first);
  ASSERT_EQ(a.size(), 5u) << first;
  EXPECT_NE(a, acronyms(second)) << "two runs draw their own acronyms";
  EXPECT_EQ(a, acronyms(repeated)) << "the seed of a run repeats it";
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].size(), std::min<size_t>(3 + i, 7)) << a[i];
    EXPECT_EQ(a[i].find_first_of("QXZ"), std::string::npos) << a[i];
  }
}

// The numbers "Running the system" gives for the room of `make run`.
std::map<std::string, int> readmeTimes() {
  std::string text = readFile(ZEV_TEST_SOURCE_DIR "/README.md");
  text = std::regex_replace(text, std::regex("\\s+"), " ");
  const std::pair<const char*, const char*> said[] = {
      {"comp", "([0-9]+) s to make a phrase"},          {"vote", "([0-9]+) s to read everyone's phrases and vote"},
      {"scores", "([0-9]+) s of results"},              {"category", "([0-9]+) s for the round's winner"},
      {"faceoff-comp", "gives ([0-9]+) s to compose"},  {"faceoff-vote", "and ([0-9]+) s to vote"},
      {"final", "final scores stay ([0-9]+) s"},        {"start-delay", "first round starts ([0-9]+) s after"},
  };
  std::map<std::string, int> times;
  for (const auto& [name, pattern] : said) {
    std::smatch m;
    if (std::regex_search(text, m, std::regex(pattern))) times[name] = std::stoi(m[1]) * 1000;
  }
  return times;
}

TEST_F(TestbedRobots, MakeRunsRoomPlaysAtThePaceTheReadmeGivesWithRobots) {
  const std::map<std::string, int> readme = readmeTimes();
  ASSERT_EQ(readme.size(), 8u) << "README names every time of the room";
  server.Stop();  // the testbed's own script starts the server this time
  const std::string folder = PrivateFolder("run-room");
  const uint16_t port = FreeLoopbackPort();
  // The room as scripts/run starts it: its settings, then the testbed's IRC side.
  const std::string start = ". " ZEV_TEST_SOURCE_DIR "/testbed/person-room.sh && exec " ZEV_TEST_SOURCE_DIR
                            "/testbed/irc/irc-testbed.sh start " ZEV_ROOM_BOT " " + std::to_string(port);
  const std::string stop = "exec " ZEV_TEST_SOURCE_DIR "/testbed/irc/irc-testbed.sh stop";
  const std::string env = "env -u ZEV_ROOM_PACE -u ZEV_ROOM_ROBOTS -u ZEV_ROOM_SEED ZEV_TESTBED_DIR=" + folder + " ";
  ASSERT_EQ(std::system((env + "bash -c '" + start + "' >/dev/null").c_str()), 0);
  struct Stop {
    std::string command, folder;
    const ::testing::Test* test;
    ~Stop() {
      (void)std::system(command.c_str());
      if (!test->HasFailure()) std::filesystem::remove_all(folder);
    }
  } stopper{env + "bash -c '" + stop + "' >/dev/null 2>&1", folder, this};
  const std::string log = folder + "/irc/bot.log";
  ASSERT_TRUE(RunUntil([&] { return readFile(log).find("zev_room_bot: ready") != std::string::npos; }, [] {}, 15000));

  ScriptedPerson person("Tester");
  ASSERT_TRUE(person.Connect(port));
  ASSERT_TRUE(person.WaitFor("start_comp_round", readme.at("start-delay") + 10000)) << readFile(log);
  const std::string transcript = readFile(log);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(transcript, m, std::regex("zev_room_bot: pace person: ([^\n]*)"))) << transcript;
  const std::string table = " " + std::string(m[1]) + " ";
  for (const auto& [name, ms] : readme)
    EXPECT_NE(table.find(" " + name + "=" + std::to_string(ms) + " "), std::string::npos) << name << ": " << table;
  EXPECT_NE(table.find(" rounds=5 "), std::string::npos) << "five rounds: " << table;
  // The times travel in the round commands the players get.
  ASSERT_TRUE(std::regex_search(transcript, m, std::regex("sent start_comp_round ([0-9]+) ")));
  EXPECT_EQ(std::stoi(m[1]), readme.at("comp"));
  std::set<std::string> robots;
  for (const std::string& c : person.Commands()) {
    std::vector<std::string> w = CommandWords(c);
    if (w.size() >= 4 && w[0] == "list_item" && w[1] == "player" && isRobot(w[3])) robots.insert(w[3]);
    if (w.size() >= 3 && w[0] == "player" && w[1] == "add" && isRobot(w[2])) robots.insert(w[2]);
  }
  EXPECT_GE(robots.size(), 3u) << "robots play with the person";
  EXPECT_LE(robots.size(), 6u);
}

}  // namespace
