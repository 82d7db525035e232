#pragma once
// What happened in the current game, recorded from the bot's commands: the
// round winners with their answers, who voted for whom and the face-off,
// written as a text report; the report of the last finished game is kept.
// The master (made by the game room) records through its protocol proxy;
// instances only reach the shared parts. Game thread only.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "game/net/FaceOffResults.h"

class GameProtocol;

struct RoundWinner {
  int32_t round;
  xString name;
  xString acronym;
  xString answer;
  xString category;
};

// Texts of the game's string table the report uses.
namespace StatisticsText {
constexpr const char* kRoundWinners = "Round winners";                                       // 144
constexpr const char* kWhoVoted = "Who voted for whom";                                     // 145
constexpr const char* kFaceOffResults = "Face-Off Results";                                 // 115
constexpr const char* kTotal = " Total ";                                                   // 186
constexpr const char* kWinnerIs = "(winner = ";                                             // 187
constexpr const char* kTie = "<tie>";                                                       // 188
constexpr const char* kHeader = "==================== Statistics ====================";    // 146
constexpr const char* kNoWinner = "none";
}  // namespace StatisticsText

class GameStatistics : public EventHandler {
 public:
  using Report = xList<xString>;
  static constexpr size_t kMaxReportLine = 515;
  enum Mode : int32_t { kNone = 0, kRoundAnswers = 1, kScores = 2, kVotes = 3, kFaceoffSummary = 4, kFaceoffAnswers = 5 };

  GameStatistics(EventHandler* parent, bool master);
  ~GameStatistics() override;

  bool IsMaster() const { return master_; }
  // Master: makes its protocol proxy.
  void Attach();
  int HandleEvent(Msg& event) override;

  void WriteReport(Report& list) const;
  void SaveReport();
  void GetReport(Report& list, bool current) const;
  static FaceOffResults* GetFaceOffResults();
  void Startup() {}
  void Shutdown() {}
  GameProtocol* GetProxy() const { return proxy_; }

 private:
  int HandleGameMessage(Msg& event);
  void setMode(int32_t mode);
  void onListItem(const Msg& event);

  bool master_ = false;
  GameProtocol* proxy_ = nullptr;
};
