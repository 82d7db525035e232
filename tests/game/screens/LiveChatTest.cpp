// The chat box against the testbed's room bot on a real InspIRCd (both on
// the loopback, started and stopped here by their ids), typed into through
// the game's window: the player's own lines reach another player in the
// channel, that player's lines are shown, the bot's relay is shown in the
// bot's colour, ignoring hides a player, and the log file is written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LiveRoomFixture.h"

namespace {

using livetest::OtherPlayer;

class LiveChat : public livetest::LiveRoom {};

TEST_F(LiveChat, TheChatBoxTalksWithAnotherPlayerThroughTheServer) {
  ASSERT_TRUE(EnterRoom()) << "raised " << raised;

  box = std::make_unique<ChatBox>(parent.get());
  box->Setup(100);
  router.box = box.get();
  host.SetChatBox(box.get());
  parent->SendEventCode(box.get(), ET_Start);
  ASSERT_TRUE(Until([&] { return parent->Count(ET_Started) > 0; }));

  OtherPlayer bob;
  ASSERT_TRUE(bob.Join(server.Port(), "bob", "Bob"));
  ASSERT_TRUE(Until([&] { return PlayerDBService::FindByNick("bob") != nullptr; })) << "the bot's player add";

  // Bob's line in the channel is shown with his name.
  bob.irc.Send("PRIVMSG #room :chat \"hello from bob\"");
  ASSERT_TRUE(Until([&] { return HasRow("<Bob>: hello from bob"); }));

  // The player's own line reaches Bob through the server.
  Say("hi bob");
  ASSERT_TRUE(Until([&] { return HasRow("<Tester>: hi bob"); }));
  const std::string own = master->GetOwnNick();
  EXPECT_TRUE(bob.WaitFor([&](const bot::IrcLine& line) {
    return line.prefixNick == own && line.command == "PRIVMSG" && line.params.size() == 2 &&
           line.params[0] == "#room" && line.params[1] == "chat \"hi bob\"";
  })) << "Bob did not hear the line";

  // The bot relays Bob's private chat to the channel: shown as the bot's.
  bob.irc.Send("PRIVMSG zbot :chat \"via the bot\"");
  ASSERT_TRUE(Until([&] { return HasRow("<Zoroziz>: Bob: via the bot"); }));

  // Ignored, Bob's lines are not shown; shown again, they are, and logged.
  Say("/ignore Bob");
  ASSERT_TRUE(Until([&] { return HasRow("<Zoroziz>: Ignoring messages from Bob."); }));
  bob.irc.Send("PRIVMSG #room :chat \"unseen\"");
  // The bot's relay comes after Bob's own line: once it is here, so is that.
  bob.irc.Send("PRIVMSG zbot :chat \"marker\"");
  ASSERT_TRUE(Until([&] { return HasRow("<Zoroziz>: Bob: marker"); }));
  EXPECT_FALSE(HasRow("<Bob>: unseen"));
  Say("/ignore Bob");
  ASSERT_TRUE(Until([&] { return HasRow("<Zoroziz>: Showing messages from Bob."); }));
  Say("/log on");
  ASSERT_TRUE(Until([&] { return box->IsLogging(); }));
  bob.irc.Send("PRIVMSG #room :chat \"for the log\"");
  ASSERT_TRUE(Until([&] { return HasRow("<Bob>: for the log"); }));
  std::ifstream in(folder + "/ZantLog.txt", std::ios::binary);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("<Zoroziz>: Messages are now being logged to ZANTLOG.TXT\r\n<Bob>: for the log\r\n"),
            std::string::npos)
      << log.str();
  EXPECT_EQ(raised, 0);
}

}  // namespace
