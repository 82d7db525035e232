#include "RoomPace.h"

#include <cstdlib>

namespace bot {

namespace {

struct NamedPace {
  const char* name;
  RoomPace pace;
};

// rounds, start delay, composition, voting, scores, categories, face-off
// composition, face-off voting, final scores. The person's pace is a party
// game's: a minute to make a phrase of up to seven words, half a minute to
// read everyone's and vote, time to read who voted for whom and to see the
// winner's and second place's awards go up before the points move to the
// score board (the results display takes about 18 s to its end).
const NamedPace kPaces[] = {
    {"test", {2, 500, 3000, 2000, 1000, 1500, 2000, 1500, 1000}},
    {"quick", {2, 2000, 15000, 10000, 5000, 6000, 12000, 8000, 6000}},
    {"person", {5, 10000, 60000, 30000, 20000, 15000, 45000, 30000, 20000}},
};

struct TimeSlot {
  const char* name;
  int RoomPace::*field;
};

const TimeSlot kSlots[] = {
    {"rounds", &RoomPace::rounds},       {"start-delay", &RoomPace::startDelayMs},
    {"comp", &RoomPace::compMs},         {"vote", &RoomPace::voteMs},
    {"scores", &RoomPace::scoresMs},     {"category", &RoomPace::categoryMs},
    {"faceoff-comp", &RoomPace::faceoffCompMs}, {"faceoff-vote", &RoomPace::faceoffVoteMs},
    {"final", &RoomPace::finalMs},
};

bool positiveNumber(const std::string& text, int* value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *value = std::atoi(text.c_str());
  return *value > 0;
}

}  // namespace

bool SetPaceTime(RoomPace* pace, const std::string& name, int value) {
  for (const TimeSlot& slot : kSlots)
    if (name == slot.name) {
      pace->*slot.field = value;
      return true;
    }
  return false;
}

bool ParseRoomPace(const std::string& text, RoomPace* pace, std::string* error) {
  size_t comma = text.find(',');
  std::string name = text.substr(0, comma);
  const NamedPace* found = nullptr;
  for (const NamedPace& p : kPaces)
    if (name == p.name) found = &p;
  if (!found) {
    *error = "unknown pace \"" + name + "\" (test, quick or person)";
    return false;
  }
  RoomPace result = found->pace;
  while (comma != std::string::npos) {
    size_t start = comma + 1;
    comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t equals = item.find('=');
    int value = 0;
    if (equals == std::string::npos || !positiveNumber(item.substr(equals + 1), &value) ||
        !SetPaceTime(&result, item.substr(0, equals), value)) {
      *error = "bad pace item \"" + item + "\" (name=milliseconds)";
      return false;
    }
  }
  *pace = result;
  return true;
}

std::string DescribePace(const RoomPace& pace) {
  std::string out;
  for (const TimeSlot& slot : kSlots) {
    if (!out.empty()) out += ' ';
    out += std::string(slot.name) + "=" + std::to_string(pace.*slot.field);
  }
  return out;
}

}  // namespace bot
