// One full game frame of the busiest screen the game has, at 640 x 480: the
// voting round's results with all fourteen rows counting up their votes,
// the score board of fourteen players taking the round's points, and the
// chat box taking a line every few frames while the old ones fade. The game
// runs whole (GameClient, its game room and every screen, SteppedGame.h): a
// frame is one pass of the game thread's loop (its pump, every object's
// step, the scene's update into the window). The goal is an absolute one:
// a frame in at most 1 ms (the game steps every 33 ms). Each run plays a
// voting round and times the frames of its results; the median of the runs
// is reported, with the slowest frame seen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchMedians.h"
#include "SteppedGame.h"
#include "game/client/GameClient.h"
#include "game/screens/room/GameRoomScreen.h"
#include "game/screens/rounds/VotingRound.h"
#include "game/screens/rounds/VotingUI.h"
#include "plat/display.h"
#include "plat/keys.h"

namespace {

constexpr int kPlayers = 14;  // the voting round's rows
constexpr int kRuns = zevbench::kRepetitions;
constexpr int kResultFrames = 150;  // 5 s of the results
constexpr double kGoalMs = 1.0;

const char* const kNames[kPlayers - 1] = {"Bob",  "Carol", "Dave",  "Erin", "Frank", "Grace", "Heidi",
                                          "Ivan", "Judy",  "Mallo", "Niaj", "Olive", "Peggy"};
const char* const kAnswers[kPlayers] = {
    "Big red wagon",       "Blue rolling water", "Brave rowing women", "Bright round wheels", "Bold rusty wires",
    "Busy robins warble",  "Bake real waffles",  "Broken radio waves", "Bees riding wasps",   "Brown rabbits wait",
    "Bring rain wear",     "Bumpy roads west",   "Best regards wanted", "Black rock walls"};

std::string nickOf(int player) { return "p" + std::to_string(player); }

VotingRound* votingScreen(SteppedGame& game) {
  auto* room = dynamic_cast<GameRoomScreen*>(game.Client()->GetGameRoom());
  return room ? dynamic_cast<VotingRound*>(room->GetCurrentScreen()) : nullptr;
}

// One voting round through to its results; the milliseconds of each results frame.
bool playRound(SteppedGame& game, int round, std::vector<double>* frames) {
  const std::string own = game.OwnNick();
  game.Bot("start_comp_round 30000 15000 " + std::to_string(round) + " BRW \"General\"");
  game.Step(200);
  game.Bot("start_voting_round 20000 10000 " + std::to_string(round));
  game.Bot("start_list answer " + std::to_string(kPlayers));
  for (int i = 0; i < kPlayers; ++i)
    game.Bot("list_item answer " + std::to_string(i) + " " + (i == 0 ? own : nickOf(i)) + " \"" + kAnswers[i] + "\"");
  game.Bot("end_list answer");
  if (!game.StepUntil([&] {
        VotingRound* v = votingScreen(game);
        return v && v->GetMessage() && std::string(v->GetMessage()) == "Choose your favorite";
      }))
    return false;
  game.Type("/vote " + std::to_string(votingScreen(game)->Panel()->RowOf(nickOf(3).c_str()) + 1));
  game.Key(plat::VK_RETURN);
  game.Step(30);
  // Every player votes; the votes spread over the rows, so that each row
  // counts up a different number.
  game.Bot("start_list voted_for " + std::to_string(kPlayers));
  for (int i = 0; i < kPlayers; ++i) {
    const int target = (i * 5 + 3) % kPlayers == i ? (i + 1) % kPlayers : (i * 5 + 3) % kPlayers;
    game.Bot("list_item voted_for " + std::to_string(i) + " " + (i == 0 ? own : nickOf(i)) + " " +
             (target == 0 ? own : nickOf(target)));
  }
  game.Bot("end_list voted_for");
  game.Bot("start_scores 8000 " + nickOf(3) + " 3 \"" + kAnswers[3] + "\" 4");
  game.Bot("start_list score " + std::to_string(kPlayers));
  for (int i = 0; i < kPlayers; ++i)
    game.Bot("list_item score " + std::to_string(i) + " " + (i == 0 ? own : nickOf(i)) + " " +
             std::to_string(round * (i % 5 + 1)) + " 0");
  game.Bot("end_list score");
  for (int f = 0; f < kResultFrames; ++f) {
    if (f % 6 == 0)
      game.Server(":zbot!b@127.0.0.1 PRIVMSG #room :chat \"" + std::string(kNames[f / 6 % (kPlayers - 1)]) +
                  ": that was round " + std::to_string(round) + ", frame " + std::to_string(f) + "\"");
    const auto start = std::chrono::steady_clock::now();
    game.Step();
    frames->push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return game.Raised() == 0;
}

}  // namespace

int main() {
  setenv("ZEV_DISPLAY", "headless", 0);
  setenv("ZEV_AUDIO", "null", 0);
  setenv("ZEV_BINARY_DIR", ZEV_TEST_BINARY_DIR, 0);
  setenv("ZEV_SOURCE_DIR", ZEV_TEST_SOURCE_DIR, 0);
  SteppedGame game("bench-frame");
  std::string error;
  std::vector<std::string> others;
  for (int i = 1; i < kPlayers; ++i) others.push_back(nickOf(i) + " 0 \"" + kNames[i - 1] + "\"");
  game.SetRoomPlayers(others);
  game.SetLobbyRooms({"\"Test Room\" \"\" 127.0.0.1 6667 \"\" room \"\" zbot 1 \"RUNNING\" 5 30 0"});
  if (!game.Start(&error) || !game.EnterFirstRoom()) {
    std::fprintf(stderr, "bench_game_client_frame: the game did not reach its room (%s, error %d, state %d)\n",
                 error.c_str(), game.Raised(), game.Client() ? game.Client()->GetState() : -1);
    for (const std::string& line : game.Transcript()) std::fprintf(stderr, "  %s\n", line.c_str());
    return 1;
  }
  game.Bot("start_game 120000 0 " + std::to_string(kRuns + 1));
  game.Step(100);
  // A first round warms the caches and loads the pictures; it is not timed.
  std::vector<double> warmUp;
  if (!playRound(game, 1, &warmUp)) {
    std::fprintf(stderr, "bench_game_client_frame: the first round did not play (error %d)\n", game.Raised());
    return 1;
  }
  std::vector<double> runMeans, all;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<double> frames;
    if (!playRound(game, run + 2, &frames)) {
      std::fprintf(stderr, "bench_game_client_frame: round %d did not play (error %d)\n", run + 2, game.Raised());
      return 1;
    }
    double sum = 0;
    for (double ms : frames) sum += ms;
    runMeans.push_back(sum / frames.size());
    all.insert(all.end(), frames.begin(), frames.end());
    std::printf("run %d: %d frames of the results, mean %.3f ms, median %.3f ms, slowest %.3f ms\n", run + 1,
                kResultFrames, sum / frames.size(), zevbench::median(frames), *std::max_element(frames.begin(), frames.end()));
  }
  const double frameMs = zevbench::median(runMeans);
  std::printf(
      "game frame (voting results: %d rows, %d-player score board, chat; 640 x 480): %.3f ms (mean frame, median of "
      "%d runs; median frame %.3f ms, slowest %.3f ms); goal at most %.3g ms, %s\n",
      kPlayers, kPlayers, frameMs, kRuns, zevbench::median(all), *std::max_element(all.begin(), all.end()), kGoalMs,
      frameMs > kGoalMs ? "MISSED" : "met");
  return 0;
}
