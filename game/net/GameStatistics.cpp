/*
 * Turns the bot's commands into a record of the game and prints it as text lines. The commands
 * that open a round, a score display or a list set a mode, and the list items that follow are
 * filed according to it until the list ends. All records sit in one shared set of parts that lives
 * as long as the master, so other instances can read reports but take no events. The final scores
 * save a finished report, which stays until the next game starts.
 */
#include "game/net/GameStatistics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "duvo/core/EventArgs.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xText.h"
#include "game/net/GameProtocol.h"
#include "game/net/PlayerDBService.h"

namespace {
struct Parts {
  xVector<RoundWinner> winners;
  xMap<xString, xString> roundAnswers;
  xMap<xString, xMap<xString, int32_t>> votes;
  FaceOffResults faceoff;
  GameStatistics::Report saved;
  int32_t mode = 0;
  int32_t previousMode = 0;
  int32_t round = 0;
};
std::unique_ptr<Parts> gParts;

void appendLine(GameStatistics::Report& list, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendLine(GameStatistics::Report& list, const char* format, ...) {
  // Lines are cut at the line buffer's size: a very long answer is shortened
  // in the report, never written past its end.
  char line[GameStatistics::kMaxReportLine + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  list.emplace_back(line);
}

xString unescaped(const xString& name) {
  xString s = name;
  for (char& c : s)
    if (static_cast<unsigned char>(c) == kEscapedQuote) c = '"';
  return s;
}

// Null when the nickname belongs to no known player. The pointer leads into the player's record,
// so callers copy the text instead of keeping it.
const char* playerNameOf(const char* nickname) {
  PlayerRecord* p = PlayerDBService::FindByNick(nickname);
  return p ? p->playerName.c_str() : nullptr;
}
}  // namespace

GameStatistics::GameStatistics(EventHandler* parent, bool master) : EventHandler(parent), master_(master) {
  if (master_) gParts = std::make_unique<Parts>();
}

GameStatistics::~GameStatistics() {
  delete proxy_;
  proxy_ = nullptr;
  // From here on GetFaceOffResults returns null and the report methods leave the caller's list as
  // it is.
  if (master_) gParts.reset();
}

void GameStatistics::Attach() {
  // A second call keeps the proxy already made.
  if (master_ && !proxy_) proxy_ = new GameProtocol(this, false);
}

FaceOffResults* GameStatistics::GetFaceOffResults() { return gParts ? &gParts->faceoff : nullptr; }

int GameStatistics::HandleEvent(Msg& event) { return master_ && gParts ? HandleGameMessage(event) : 0; }

// Notes the protocol's round number as the mode is entered, so the items that follow are filed
// under that round. Leaving for kNone, or having no master protocol, gives round 0, which has no
// face-off place.
void GameStatistics::setMode(int32_t mode) {
  gParts->previousMode = gParts->mode;
  gParts->mode = mode;
  GameProtocol* protocol = GameProtocol::GetMaster();
  gParts->round = mode != kNone && protocol ? protocol->GetRoundNumber() : 0;
}

int GameStatistics::HandleGameMessage(Msg& event) {
  Parts& p = *gParts;
  GameProtocol* protocol = GameProtocol::GetMaster();
  switch (event.GetCode()) {
    case ET_Start:
    case ET_Stop:
      if (proxy_) PostEvent(proxy_, event);
      return 1;
    // The saved report goes too: the last game's report can be read only until the next one
    // starts.
    case ET_StartGame:
      p.winners.clear();
      p.votes.clear();
      p.faceoff.Reset();
      p.roundAnswers.clear();
      p.saved.clear();
      return 1;
    case ET_StartVotingRound:
      setMode(kRoundAnswers);
      p.roundAnswers.clear();
      return 1;
    case ET_StartScores: {
      setMode(kScores);
      const char* name = playerNameOf(event.GetParamText(1));
      xString answer;
      if (name) {
        // The answers were gathered by player name during the voting round, so the winner's
        // nickname has to be turned into a name before the lookup. An unknown winner is listed as
        // "none" with an empty answer.
        auto it = p.roundAnswers.find(name);
        if (it != p.roundAnswers.end()) answer = it->second;
      }
      int32_t round = p.round;
      // One winner per round: if the scores of a round are announced again, the first entry
      // stands.
      for (const RoundWinner& w : p.winners)
        if (w.round == round) return 1;
      p.winners.push_back({round, name ? name : StatisticsText::kNoWinner, protocol ? protocol->GetAcronym() : "",
                           answer, protocol ? protocol->GetCategory() : ""});
      return 1;
    }
    case ET_StartFaceoff: {
      const char* one = GameProtocol::FaceOffPlayerName(1);
      const char* two = GameProtocol::FaceOffPlayerName(2);
      // Kept early because a summary item whose nickname is no longer known falls back on these
      // names.
      p.faceoff.players[0].name = one ? one : "";
      p.faceoff.players[1].name = two ? two : "";
      return 1;
    }
    case ET_StartFaceoffVotingRound:
      setMode(kFaceoffAnswers);
      return 1;
    case ET_StartFaceoffSummary: {
      setMode(kFaceoffSummary);
      // Must follow setMode, which has just set the round from the protocol; the summary's own
      // number replaces it.
      p.round = static_cast<int32_t>(event.GetParam(0));
      // The round comes from the bot: only rounds 1 to 3 have a place.
      if (FaceOffResults::validRound(p.round)) p.faceoff.acronyms[p.round - 1] = event.GetParamText(1);
      return 1;
    }
    case ET_StartFinalScores:
      SaveReport();
      return 1;
    case ET_StartList:
      // Other lists keep the mode their opening command set.
      if (event.GetParamLong(0) == LIST_VOTED_FOR) setMode(kVotes);
      return 1;
    case ET_ListItem:
      if (p.mode != kNone) onListItem(event);
      return 1;
    case ET_EndList:
      if (event.GetParamLong(0) == LIST_FACEOFF_SUMMARY && p.mode != kNone) {
        int32_t a = p.faceoff.players[0].total, b = p.faceoff.players[1].total;
        // The higher total wins: 7 against 5 names the first player. Equal totals leave the name
        // empty, which the report prints as a tie. Worked out after each summary, so it follows
        // the running totals.
        p.faceoff.winner = b < a ? p.faceoff.players[0].name : a < b ? p.faceoff.players[1].name : "";
      }
      setMode(kNone);
      return 1;
    default:
      return 0;
  }
}

// Files one list item by its kind and, for answers, by the mode. Items are keyed by player name,
// not nickname; one that yields no name is dropped.
void GameStatistics::onListItem(const Msg& event) {
  Parts& p = *gParts;
  int32_t kind = event.GetParamLong(0);
  int index = event.GetParamUShort(1);
  // The index comes from the bot: only the two face-off places exist.
  FaceOffPlayerResult* player = p.faceoff.Player(index);
  const char* found = playerNameOf(event.GetParamText(2));
  xString name = found ? found : "";
  if (p.mode == kFaceoffSummary && name.empty() && player) name = player->name;
  if (name.empty()) return;
  bool roundOk = FaceOffResults::validRound(p.round);
  if (kind == LIST_ANSWER) {
    // A later answer from the same player replaces the earlier one.
    if (p.mode == kRoundAnswers) p.roundAnswers[name] = event.GetParamText(3);
    else if (p.mode == kFaceoffAnswers && player && roundOk) player->answers[p.round - 1] = event.GetParamText(3);
  } else if (kind == LIST_FACEOFF_SUMMARY) {
    if (!player) return;
    player->name = name;
    if (roundOk) {
      // An empty answer in the summary must not wipe out the one recorded during the voting.
      if (event.GetParamText(3)[0]) player->answers[p.round - 1] = event.GetParamText(3);
      player->votes[p.round - 1] = event.GetParamShort(4);
    }
    // The total belongs to no single round, so it is taken even when the round has no place.
    player->total = event.GetParamShort(5);
  } else if (kind == LIST_VOTED_FOR) {
    const char* votedFor = playerNameOf(event.GetParamText(3));
    // The map starts a new pair at 0, so the first vote counts as 1.
    if (votedFor) ++p.votes[name][votedFor];
  }
}

// Appends to the caller's list. The lines are built apart and moved over at the end; sections
// without data are left out, so an empty game gives just the header and the closing line.
void GameStatistics::WriteReport(Report& list) const {
  if (!gParts) return;
  const Parts& p = *gParts;
  Report lines;
  if (!p.winners.empty()) {
    appendLine(lines, "%s", StatisticsText::kRoundWinners);
    for (const RoundWinner& w : p.winners)
      appendLine(lines, "%2d  %-12s  %-7s  %-20s  %s", w.round, unescaped(w.name).c_str(), w.acronym.c_str(),
                 w.category.c_str(), w.answer.c_str());
  }
  if (!p.votes.empty()) {
    appendLine(lines, "%s", StatisticsText::kWhoVoted);
    for (const auto& [voter, counts] : p.votes) {
      appendLine(lines, "  %s voted for:", unescaped(voter).c_str());
      for (const auto& [name, count] : counts) appendLine(lines, "    %-13s  %2d", unescaped(name).c_str(), count);
    }
  }
  const FaceOffResults& f = p.faceoff;
  // One acronym is enough to print all three rounds; a round not yet played shows empty texts.
  if (!f.acronyms[0].empty() || !f.acronyms[1].empty() || !f.acronyms[2].empty()) {
    appendLine(lines, "%s", StatisticsText::kFaceOffResults);
    for (int round = 1; round <= 3; ++round) {
      appendLine(lines, "%2d  %s", round, f.acronyms[round - 1].c_str());
      for (const FaceOffPlayerResult& player : f.players)
        appendLine(lines, "  %-13s  %2d  %s", unescaped(player.name).c_str(), player.votes[round - 1],
                   player.answers[round - 1].c_str());
    }
    // The closing bracket comes from the format: a tie reads " Total (winner = <tie>)".
    appendLine(lines, "%s%s%s)", StatisticsText::kTotal, StatisticsText::kWinnerIs,
               f.winner.empty() ? StatisticsText::kTie : unescaped(f.winner).c_str());
    for (const FaceOffPlayerResult& player : f.players)
      appendLine(lines, "  %-13s  %2d", unescaped(player.name).c_str(), player.total);
  }
  lines.emplace_front(StatisticsText::kHeader);
  lines.emplace_back(52, '=');
  list.splice(list.end(), lines);
}

void GameStatistics::SaveReport() {
  if (!gParts) return;
  // WriteReport appends, so the old lines have to go first.
  gParts->saved.clear();
  WriteReport(gParts->saved);
}

// The current report is added to what the list holds, while the saved one replaces it.
void GameStatistics::GetReport(Report& list, bool current) const {
  if (current) {
    WriteReport(list);
  } else if (gParts) {
    list = gParts->saved;
  }
}
