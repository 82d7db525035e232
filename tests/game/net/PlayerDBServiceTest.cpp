// The shared player table and its change notices.
#include "ProtocolFixture.h"

namespace {

TEST_F(ProtocolFixture, PlayerTableKeepsFourteenClosesGapsAndNeverDuplicates) {
  PlayerDBService::Clear();
  // Fifteen adds meet a table of fourteen: the last one, ip15, is turned away and pushes nobody
  // out.
  for (int i = 0; i < 15; ++i)
    PlayerDBService::AddPlayer(("ip" + std::to_string(i + 1)).c_str(), i, ("P" + std::to_string(i)).c_str());
  EXPECT_EQ(PlayerDBService::CountPlayers(), 14);
  EXPECT_EQ(PlayerDBService::FindByNick("ip15"), nullptr);

  PlayerDBService::Clear();
  PlayerDBService::AddPlayer("a", 1, "Ann");
  PlayerDBService::AddPlayer("b", 2, "Ben");
  PlayerDBService::AddPlayer("c", 3, "Cat");
  // Removing the first player moves the others down a place: b goes from 1 to 0, c from 2 to 1,
  // and place 2 reads as null.
  PlayerDBService::RemovePlayer("a", "");
  EXPECT_EQ(PlayerDBService::GetPlayer(0)->nickname, "b");
  EXPECT_EQ(PlayerDBService::GetPlayer(1)->nickname, "c");
  EXPECT_EQ(PlayerDBService::GetPlayer(2), nullptr);

  // Adding a held nickname again updates it; one removal then leaves none.
  PlayerDBService::AddPlayer("b", 9, "Benny");
  EXPECT_EQ(PlayerDBService::CountPlayers(), 2);
  PlayerDBService::RemovePlayer("b", "");
  EXPECT_EQ(PlayerDBService::FindByNick("b"), nullptr);

  // "ip0" is told apart from a nickname that is merely not in the table: the two get different
  // texts.
  EXPECT_STREQ(PlayerDBService::GetName("ip0"), "-No Player-");
  EXPECT_STREQ(PlayerDBService::GetName("zz"), "-Not Found-");
  // An unknown player's score has its low 16 bits set. The mask makes the check hold for 65535 as
  // well as for a sign-extended -1.
  EXPECT_EQ(PlayerDBService::GetScore("zz") & 0xFFFF, 0xFFFF);
  EXPECT_EQ(PlayerDBService::FindByName("CAT")->nickname, "c");
  // Setting a score for a stranger adds no row, so Cat is still the one player left.
  PlayerDBService::SetScore("nobody", 5, 5);
  EXPECT_EQ(PlayerDBService::CountPlayers(), 1);
}

TEST_F(ProtocolFixture, BotPlayerCommandsUpdateTheTableButNeverTheOwnPlayer) {
  JoinGame();
  Recorder watcher{&client};
  PlayerDBService instance(&watcher, false);
  // This instance is never sent ET_Start, which is why its parent must see no change notice below,
  // while the started one's parent does.
  Recorder idle{&client};
  PlayerDBService idleInstance(&idle, false);
  Msg start(ET_Start);
  watcher.PostEvent(&instance, start);
  ASSERT_EQ(Step(2), 0);

  Bot("start_list player 2");
  Bot("list_item player 0 ip5 10 \"Bob\"");
  Bot("list_item player 1 " + Own() + " 0 \"Me\"");
  Bot("end_list player");
  Bot("player add " + Own() + " 0 \"Again\"");
  Bot("player add ip6 4 \"Dee\"");
  Bot("player remove " + Own() + " x");
  Bot("list_item score 0 ip5 25 3");
  Bot("list_item score 0 ghost 25 3");
  Bot("end_list score");
  ASSERT_EQ(Step(6), 0);
  // The three are ip5, the own player and ip6. The list gives the own player the name "Me"; the
  // later add doesn't rename it to "Again", the remove leaves it in, and the score for "ghost"
  // makes no row.
  EXPECT_EQ(PlayerDBService::CountPlayers(), 3);
  EXPECT_STREQ(PlayerDBService::GetName(Own().c_str()), "Me");
  EXPECT_EQ(PlayerDBService::GetScore("ip5"), 25);
  EXPECT_TRUE(PlayerDBService::IsListComplete());
  EXPECT_TRUE(watcher.Has(ET_PlayersChanged));
  EXPECT_TRUE(client.Has(ET_PlayersChanged));
  EXPECT_FALSE(idle.Has(ET_PlayersChanged));
}

// The table asks the master protocol for the own nickname only while that
// protocol lives: once it is gone, no nickname is the own one.
TEST_F(ProtocolFixture, TheOwnPlayerIsKeptOnlyWhileTheMasterProtocolLives) {
  LogOn();
  const std::string own = Own();
  ASSERT_FALSE(own.empty());
  PlayerDBService::AddPlayer(own.c_str(), 0, "Me");
  PlayerDBService::RemovePlayer(own.c_str(), "");
  EXPECT_NE(PlayerDBService::FindByNick(own.c_str()), nullptr);

  delete master;
  // TearDown deletes master again, which is harmless only on a null pointer.
  master = nullptr;
  PlayerDBService::RemovePlayer(own.c_str(), "");
  EXPECT_EQ(PlayerDBService::FindByNick(own.c_str()), nullptr);
}

}  // namespace
