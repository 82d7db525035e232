// zev_room_bot: the testbed's room bot (see RoomBot.h for its rules).
//   zev_room_bot --port N [--server 127.0.0.1] [--nick zbot] [--lobby lobby]
//                [--room room] [--room-name "Test Room"] [--pace test|quick|person[,name=ms...]]
//                [--seed N] [--rounds 2]
//                [--start-delay ms] [--comp ms] [--vote ms] [--scores ms]
//                [--category ms] [--faceoff-comp ms] [--faceoff-vote ms]
//                [--final ms] [--house-player NAME] [--no-lobby 1]
//                [--room-filter 0|1] [--list "name|server|port|channel|bot|filter|mode|players|score|special"]...
//                [--filler-rooms N] [--refuse-room-logons REASON] [--robots MIN-MAX]
// --pace picks the table of round times (RoomPace.h); the single time options
// after it change one time each, wherever they stand. Without --seed the
// seed is drawn at random; the transcript names it, so any run can be repeated.
// Runs until its IRC connection ends; stop it with SIGTERM.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>

#include "RoomBot.h"

int main(int argc, char** argv) {
  bot::RoomBotOptions o;
  bool seeded = false;
  // The pace first, so that single times given anywhere change it.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--pace") != 0) continue;
    std::string error;
    if (!bot::ParseRoomPace(argv[i + 1], &o.pace, &error)) {
      std::cerr << "zev_room_bot: " << error << "\n";
      return 2;
    }
    o.paceName = argv[i + 1];
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    std::string value = argv[i + 1];
    int n = std::atoi(value.c_str());
    if (key == "--server") o.server = value;
    else if (key == "--port") o.port = static_cast<uint16_t>(n);
    else if (key == "--nick") o.nick = value;
    else if (key == "--lobby") o.lobby = value;
    else if (key == "--room") o.room = value;
    else if (key == "--room-name") o.roomName = value;
    else if (key == "--pace") continue;
    else if (key == "--seed") o.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10)), seeded = true;
    else if (key.size() > 2 && bot::SetPaceTime(&o.pace, key.substr(2), n)) continue;
    else if (key == "--house-player") o.housePlayer = value;
    else if (key == "--no-lobby") o.serveLobby = n == 0;
    else if (key == "--room-filter") o.roomFilter = n;
    else if (key == "--list") o.listedRooms.push_back(value);
    else if (key == "--filler-rooms") o.fillerRooms = n;
    else if (key == "--refuse-room-logons") o.refuseRoomLogons = value;
    else if (key == "--robots") {
      // "3-6", or one number for exactly that many; at most the eight names there are.
      size_t dash = value.find('-');
      o.robotsMin = std::clamp(std::atoi(value.c_str()), 0, 8);
      o.robotsMax = dash == std::string::npos ? o.robotsMin : std::clamp(std::atoi(value.c_str() + dash + 1), 0, 8);
      if (o.robotsMax < o.robotsMin) std::swap(o.robotsMin, o.robotsMax);
      o.playsOn = true;
    }
    else {
      std::cerr << "zev_room_bot: unknown option " << key << "\n";
      return 2;
    }
  }
  // The bot talks to loopback servers only.
  if (o.server.rfind("127.", 0) != 0) {
    std::cerr << "zev_room_bot: the server must be a loopback address\n";
    return 2;
  }
  if (!seeded) o.seed = std::random_device()();
  bot::RoomBot roomBot(o);
  if (!roomBot.Start()) return 1;
  roomBot.Run();
  return 0;
}
