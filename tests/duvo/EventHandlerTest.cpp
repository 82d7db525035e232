#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "RecordingHandler.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"

namespace {

class EventTree : public ::testing::Test {
 protected:
  FakeClock clock;
  RecordingHandler root{nullptr, "root", &log};
  std::vector<std::string> log;

  void SetUp() override { xErrorCode = 0; }
};

TEST_F(EventTree, QueueGrowsByTriplingAndKeepsOrder) {
  RecordingHandler target(&root);
  EXPECT_EQ(target.GetEventQueueCapacity(), 10);
  // Leave the ring wrapped before growing: take three, add three more.
  for (int i = 1; i <= 10; ++i) target.AddEventQueue(Msg(i));
  for (int i = 0; i < 3; ++i) target.RemoveHeadEventQueue(nullptr);
  for (int i = 11; i <= 14; ++i) target.AddEventQueue(Msg(i));  // the 11th queued grows the queue
  EXPECT_EQ(target.GetEventQueueCapacity(), 30);
  std::vector<int32_t> order;
  Msg out;
  while (int32_t code = target.RemoveHeadEventQueue(&out)) order.push_back(code);
  std::vector<int32_t> expected = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(order, expected);
}

TEST_F(EventTree, FullQueueRaises37AtTheTailAnd38AtTheHead) {
  RecordingHandler target(&root);
  for (int i = 1; i <= 180; ++i) target.AddEventQueue(Msg(i));
  EXPECT_EQ(target.GetEventQueueCapacity(), 180);
  EXPECT_EQ(xGuard([&] { target.AddEventQueue(Msg(181)); }), ERR_QUEUE_OVERFLOW_TAIL);
  EXPECT_EQ(xGuard([&] { target.InsertHeadEventQueue(Msg(182)); }), ERR_QUEUE_OVERFLOW_HEAD);
  EXPECT_EQ(target.GetEventQueueCount(), 180);
  Msg first;
  EXPECT_EQ(target.RemoveHeadEventQueue(&first), 1);
}

TEST_F(EventTree, PostingQueuesACopySendingCallsAtOnce) {
  RecordingHandler target(&root);
  Msg event(ET_Start);
  event.SetParamString(0, "before");
  EXPECT_EQ(root.PostEvent(&target, event), 1);
  EXPECT_EQ(event.GetSender(), &root);  // stamped into the caller's message
  event.Reset();                        // the queued copy is independent
  EXPECT_TRUE(target.codes.empty());
  EXPECT_EQ(target.GetEventQueueCount(), 1);

  target.answer = 7;
  Msg sent(ET_Stop);
  EXPECT_EQ(root.SendEvent(&target, sent), 7);
  ASSERT_EQ(target.codes.size(), 1u);
  EXPECT_EQ(target.codes[0], ET_Stop);

  Msg none(ET_None);
  EXPECT_EQ(root.PostEvent(&target, none), 0);
  EXPECT_EQ(root.SendEvent(&target, none), 0);
  EXPECT_EQ(target.GetEventQueueCount(), 1);
  EXPECT_EQ(target.codes.size(), 1u);

  target.onEvent = [](Msg& m) { EXPECT_STREQ(m.GetParamText(0), "before"); };
  target.execute();
  EXPECT_EQ(target.codes.back(), ET_Start);
  EXPECT_EQ(target.senders.back(), &root);
}

TEST_F(EventTree, ToChildrenInListOrder) {
  RecordingHandler a(&root, "a", &log), b(&root, "b", &log);
  EXPECT_EQ(root.PostEventCodeToChildren(ET_Stop), 2);
  EXPECT_EQ(a.GetEventQueueCount(), 1);
  EXPECT_EQ(b.GetEventQueueCount(), 1);
  log.clear();
  EXPECT_EQ(root.SendEventCodeToChildren(ET_Start), 0);
  std::vector<std::string> expected = {"a:2", "b:2"};
  EXPECT_EQ(log, expected);
}

TEST_F(EventTree, EndOfBatchAtTheHeadEndsTheBatchUnhandled) {
  RecordingHandler target(&root);
  target.AddEventQueue(Msg(50));
  target.AddEventQueue(Msg(51));
  target.InsertHeadEventQueue(Msg(ET_EndOfBatch));
  target.InsertHeadEventQueue(Msg(49));
  target.execute();
  EXPECT_EQ(target.codes, (std::vector<int32_t>{49}));
  EXPECT_EQ(target.GetEventQueueCount(), 2);  // consumed the batch end, kept the rest
  target.execute();
  EXPECT_EQ(target.codes, (std::vector<int32_t>{49, 50, 51}));
}

TEST_F(EventTree, BudgetOf200msPerObjectPerStepAcrossTheWrap) {
  for (uint32_t start : {1000u, 0xFFFFFF00u}) {
    FakeClock::SetTicks(start);
    RecordingHandler target(&root);
    target.onEvent = [](Msg&) { FakeClock::Advance(90); };
    for (int i = 1; i <= 5; ++i) target.AddEventQueue(Msg(i));
    target.execute();  // 0, 90, 180 ms: three events fit, the fourth starts at 270
    EXPECT_EQ(target.codes.size(), 3u) << start;
    target.execute();
    EXPECT_EQ(target.codes.size(), 5u) << start;
  }
}

// Quick events need no clock read each: a step of them reads it a few times.
// Once events take time the clock moves between reads and is read after
// every one again, so a step stops within a few events of its budget.
TEST_F(EventTree, QuickEventsShareClockReadsAndSlowOnesStopTheStepSoon) {
  RecordingHandler quick(&root);
  // Codes of no meaning to the queue (a batch end among them would stop it).
  constexpr int32_t kFirst = 1000;
  for (int i = 1; i <= 160; ++i) quick.AddEventQueue(Msg(kFirst + i));
  const int before = FakeClock::Reads();
  quick.execute();
  EXPECT_EQ(quick.codes.size(), 160u);
  EXPECT_LE(FakeClock::Reads() - before, 160 / EventHandler::kMostEventsPerClockRead + 2);

  RecordingHandler mixed(&root);
  mixed.onEvent = [](Msg& m) {
    if (m.GetCode() > kFirst + 40) FakeClock::Advance(90);
  };
  for (int i = 1; i <= 60; ++i) mixed.AddEventQueue(Msg(kFirst + i));
  mixed.execute();
  // 40 quick ones, then 90 ms each: the budget ends during the third slow
  // one, and the step stops before the clock has gone unread for more than
  // one stretch of quick-event reads.
  EXPECT_GE(mixed.codes.size(), 43u);
  EXPECT_LE(mixed.codes.size(), 43u + EventHandler::kMostEventsPerClockRead);
}

TEST_F(EventTree, PostedEventsAreHandledInTheSameStepWhenTheTargetRunsLater) {
  RecordingHandler first(&root, "first", &log), second(&root, "second", &log);
  first.onEvent = [&](Msg& m) {
    if (m.GetCode() != 59) return;
    first.PostEventCode(&second, 60);  // second has not run yet: same step
    first.PostEventCode(&first, 61);   // own queue being handled: same batch
  };
  second.onEvent = [&](Msg& m) {
    if (m.GetCode() == 60) second.PostEventCode(&first, 62);  // first already ran: next step
  };
  first.AddEventQueue(Msg(59));
  root.execute();
  EXPECT_EQ(first.codes, (std::vector<int32_t>{59, 61}));
  EXPECT_EQ(second.codes, (std::vector<int32_t>{60}));
  root.execute();
  EXPECT_EQ(first.codes, (std::vector<int32_t>{59, 61, 62}));
}

// Handlers of a step share one message; a step run from inside a handler (a
// nested pump) must not overwrite the message that handler is reading.
TEST_F(EventTree, AStepRunInsideAHandlerLeavesThatHandlersMessageAlone) {
  RecordingHandler outer(&root, "outer", &log);
  RecordingHandler other(nullptr, "other", &log);
  std::string seenAfterNestedStep;
  outer.onEvent = [&](Msg& m) {
    other.execute();
    seenAfterNestedStep = m.GetParamText(0);
  };
  Msg inner(71);
  inner.SetParamString(0, "the nested step's event, longer than the outer one");
  other.AddEventQueue(inner);
  Msg first(70);
  first.SetParamString(0, "outer");
  outer.AddEventQueue(first);
  root.execute();
  EXPECT_EQ(other.codes, (std::vector<int32_t>{71}));
  EXPECT_EQ(seenAfterNestedStep, "outer");
}

// A handler reads its event where it was queued; whatever the handler does
// to its own queue meanwhile must leave that event whole, and every event it
// queues must come out in order.
TEST_F(EventTree, AHandlersOwnQueueingLeavesItsEventWhole) {
  struct Case {
    const char* what;
    std::function<void(EventHandler&)> queueing;
    std::vector<int32_t> handledAfter;  // codes handled after the first event, in order
  };
  const Case cases[] = {
      // 10 queued in 10 slots: the last reaches the slot being handled.
      {"tail fills the ring", [](EventHandler& h) { for (int i = 2; i <= 11; ++i) h.AddEventQueue(Msg(i)); },
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"queue grows", [](EventHandler& h) { for (int i = 2; i <= 14; ++i) h.AddEventQueue(Msg(i)); },
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"head onto the slot", [](EventHandler& h) { h.InsertHeadEventQueue(Msg(3)); h.InsertHeadEventQueue(Msg(2)); },
       {2, 3}},
      {"cleared, then refilled", [](EventHandler& h) {
         h.ClearEventQueue();
         for (int i = 2; i <= 5; ++i) h.AddEventQueue(Msg(i));
       }, {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    RecordingHandler target(&root);
    const std::string text(200, 'x');
    std::string seenAfter;
    target.onEvent = [&](Msg& m) {
      if (m.GetCode() != 1) return;
      c.queueing(target);
      // Queued events fill their slots with a text of their own.
      seenAfter = m.GetParamText(0);
    };
    Msg first(1);
    first.SetParamString(0, text.c_str());
    target.AddEventQueue(first);
    target.execute();
    EXPECT_EQ(seenAfter, text) << c.what;
    std::vector<int32_t> expected = {1};
    expected.insert(expected.end(), c.handledAfter.begin(), c.handledAfter.end());
    EXPECT_EQ(target.codes, expected) << c.what;
  }
}

// A message built in the slot a queue lends is queued there when posted:
// its handler reads it at the address it was built at.
TEST_F(EventTree, APostSlotsMessageIsQueuedWhereItWasBuilt) {
  RecordingHandler target(&root);
  target.AddEventQueue(Msg(1));
  const Msg* built = nullptr;
  {
    EventHandler::PostSlot slot(&target);
    Msg& m = slot.message();
    EXPECT_EQ(m.GetCode(), 0);  // it starts empty
    m.SetCode(2);
    m.SetParamString(0, "built in place");
    built = &m;
    EXPECT_EQ(target.GetEventQueueCount(), 1);  // nothing queued before the post
    EXPECT_EQ(root.PostEvent(&target, m), 1);
  }
  const Msg* handled = nullptr;
  std::string text;
  target.onEvent = [&](Msg& m) {
    if (m.GetCode() != 2) return;
    handled = &m;
    text = m.GetParamText(0);
  };
  target.execute();
  EXPECT_EQ(target.codes, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(target.senders.back(), &root);
  EXPECT_EQ(handled, built);
  EXPECT_EQ(text, "built in place");
}

// Nothing is queued before the post: a raise that unwinds past the slot, or
// a message never posted, leaves the queue as it was, and it lends its slot
// again.
TEST_F(EventTree, AnAbandonedPostSlotLeavesTheQueueAsItWas) {
  RecordingHandler target(&root);
  for (int i = 1; i <= 3; ++i) target.AddEventQueue(Msg(i));
  EXPECT_EQ(xGuard([&] {
              EventHandler::PostSlot slot(&target);
              slot.message().SetCode(90);
              slot.message().SetParamString(0, "never posted");
              xThrow(ERR_QUEUE_OVERFLOW_TAIL);
              root.PostEvent(&target, slot.message());
            }),
            ERR_QUEUE_OVERFLOW_TAIL);
  EXPECT_EQ(target.GetEventQueueCount(), 3);
  {
    EventHandler::PostSlot slot(&target);
    slot.message().SetCode(91);
  }
  EXPECT_EQ(target.GetEventQueueCount(), 3);
  target.AddEventQueue(Msg(4));
  {
    EventHandler::PostSlot slot(&target);
    EXPECT_EQ(slot.message().GetCode(), 0);  // not the abandoned message
    slot.message().SetCode(5);
    root.PostEvent(&target, slot.message());
  }
  target.execute();
  EXPECT_EQ(target.codes, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

// Whatever is queued while a message is being built in a lent slot comes
// first, as it would before a message built elsewhere; the message stays
// whole and is posted after it.
TEST_F(EventTree, QueueingWhileAPostSlotIsOpenKeepsItsMessageWhole) {
  struct Case {
    const char* what;
    std::function<void(RecordingHandler&, EventHandler&)> meanwhile;
    std::vector<int32_t> handled;
  };
  const Case cases[] = {
      {"one at the tail", [](RecordingHandler& t, EventHandler&) { t.AddEventQueue(Msg(2)); }, {1, 2, 9}},
      {"the ring filled", [](RecordingHandler& t, EventHandler&) { for (int i = 2; i <= 10; ++i) t.AddEventQueue(Msg(i)); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9}},
      {"the queue grown", [](RecordingHandler& t, EventHandler&) { for (int i = 2; i <= 14; ++i) t.AddEventQueue(Msg(i)); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 9}},
      {"at the head", [](RecordingHandler& t, EventHandler&) { for (int i = 2; i <= 10; ++i) t.InsertHeadEventQueue(Msg(i)); },
       {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 9}},
      {"cleared and refilled", [](RecordingHandler& t, EventHandler&) {
         t.ClearEventQueue();
         for (int i = 2; i <= 12; ++i) t.AddEventQueue(Msg(i));
       }, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 9}},
      {"a second slot, posted first", [](RecordingHandler& t, EventHandler& poster) {
         EventHandler::PostSlot inner(&t);
         inner.message().SetCode(3);
         poster.PostEvent(&t, inner.message());
       }, {1, 3, 9}},
  };
  for (const Case& c : cases) {
    RecordingHandler target(&root);
    target.AddEventQueue(Msg(1));
    const std::string text(300, 'b');
    {
      EventHandler::PostSlot slot(&target);
      Msg& m = slot.message();
      m.SetCode(9);
      m.SetParamString(0, text.c_str());
      c.meanwhile(target, root);
      EXPECT_EQ(m.GetParamText(0), text) << c.what;
      root.PostEvent(&target, m);
      EXPECT_EQ(m.GetParamText(0), text) << c.what;  // readable until the slot goes
    }
    std::string seen;
    target.onEvent = [&](Msg& m) {
      if (m.GetCode() == 9) seen = m.GetParamText(0);
    };
    while (target.GetEventQueueCount() > 0) target.execute();
    EXPECT_EQ(target.codes, c.handled) << c.what;
    EXPECT_EQ(seen, text) << c.what;
  }
}

// A full queue lends nothing: the message is the slot's own, and posting it
// raises as posting any message to that queue would.
TEST_F(EventTree, AFullQueueLendsNoSlotAndItsPostRaisesAsBefore) {
  RecordingHandler target(&root);
  for (int i = 1; i <= EventHandler::kMaxCapacity; ++i) target.AddEventQueue(Msg(i));
  EventHandler::PostSlot slot(&target);
  slot.message().SetCode(500);
  EXPECT_EQ(xGuard([&] { root.PostEvent(&target, slot.message()); }), ERR_QUEUE_OVERFLOW_TAIL);
  EXPECT_EQ(target.GetEventQueueCount(), EventHandler::kMaxCapacity);
  EventHandler::PostSlot none(nullptr);
  none.message().SetCode(7);
  EXPECT_EQ(root.PostEvent(nullptr, none.message()), 0);
}

// A handler that builds the next event for its own queue: the event it is
// reading and the one it builds are both whole, however its queue moves.
TEST_F(EventTree, AHandlerBuildingForItsOwnQueueKeepsBothMessages) {
  RecordingHandler target(&root);
  const std::string first(200, 'f'), next(200, 'n');
  std::string seenFirst, seenNext;
  target.onEvent = [&](Msg& m) {
    if (m.GetCode() == 1) {
      EventHandler::PostSlot slot(&target);
      slot.message().SetCode(2);
      slot.message().SetParamString(0, next.c_str());
      for (int i = 3; i <= 14; ++i) target.AddEventQueue(Msg(i));  // fills the ring and grows it
      target.PostEvent(&target, slot.message());
      seenFirst = m.GetParamText(0);
    } else if (m.GetCode() == 2) {
      seenNext = m.GetParamText(0);
    }
  };
  Msg m(1);
  m.SetParamString(0, first.c_str());
  target.AddEventQueue(m);
  target.execute();
  EXPECT_EQ(seenFirst, first);
  EXPECT_EQ(seenNext, next);
  EXPECT_EQ(target.codes, (std::vector<int32_t>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 2}));
}

TEST_F(EventTree, InactiveObjectHandlesItsQueueButSkipsItsChildren) {
  RecordingHandler parent(&root, "parent", &log);
  RecordingHandler child(&parent, "child", &log);
  parent.SetActive(0);
  EXPECT_EQ(child.IsActive(), 0);
  EXPECT_EQ(child.GetActive(), 1);
  parent.AddEventQueue(Msg(70));
  child.AddEventQueue(Msg(71));
  root.execute();
  EXPECT_EQ(parent.codes, (std::vector<int32_t>{70}));
  EXPECT_TRUE(child.codes.empty());
  parent.SetActive(1);
  root.execute();
  EXPECT_EQ(child.codes, (std::vector<int32_t>{71}));
}

TEST_F(EventTree, ChildAddedDuringExecuteRunsInTheSameStep) {
  RecordingHandler a(&root, "a", &log);
  std::unique_ptr<RecordingHandler> late;
  a.onEvent = [&](Msg&) { late = std::make_unique<RecordingHandler>(&root, "late", &log); };
  a.AddEventQueue(Msg(1));
  root.execute();
  EXPECT_EQ(log, (std::vector<std::string>{"root:run", "a:run", "a:1", "late:run"}));
}

TEST_F(EventTree, ChildRemovingItselfDuringExecuteIsSafe) {
  RecordingHandler a(&root, "a", &log), b(&root, "b", &log), c(&root, "c", &log);
  b.onEvent = [&](Msg&) { root.RemoveChild(&b); };
  b.AddEventQueue(Msg(2));
  root.execute();
  log.clear();
  root.execute();
  EXPECT_EQ(log, (std::vector<std::string>{"root:run", "a:run", "c:run"}));
  EXPECT_EQ(root.GetChildCount(), 2);
}

TEST_F(EventTree, FlagsAndBoundsCallInvalidateOnlyOnChange) {
  RecordingHandler node(&root);
  RecordingHandler child(&node);
  node.invalidations = child.invalidations = 0;
  EXPECT_EQ(node.SetVisible(1), 1);
  EXPECT_EQ(node.SetBounds(kScreenRect), kScreenRect);
  EXPECT_EQ(node.invalidations, 0);
  node.SetActive(1);  // always
  EXPECT_EQ(node.invalidations, 1);
  EXPECT_EQ(child.invalidations, 1);  // passed to the children
  node.SetVisible(0);
  EXPECT_EQ(child.IsVisible(), 0);
  EXPECT_EQ(node.invalidations, 2);
}

TEST_F(EventTree, GeometryHelpers) {
  RecordingHandler node(&root);
  node.SetBounds(xRect(0, 0, 200, 100));
  node.CenterOnScreen(200, 100);
  EXPECT_EQ(node.GetBounds(), xRect(220, 190, 420, 290));
  root.SetBounds(xRect(10, 20, 650, 500));
  EXPECT_EQ(node.GetScreenBounds(), xRect(230, 210, 430, 310));
  EXPECT_EQ(node.MoveBy(xPoint(-20, -10)), xRect(220, 190, 420, 290));
  EXPECT_EQ(node.GetBounds(), xRect(200, 180, 400, 280));
  EXPECT_TRUE(xRect(0, 0, 10, 10).Contains(xPoint(10, 10)));
  EXPECT_FALSE(xRect(0, 0, 10, 10).Contains(xPoint(11, 0)));
  EXPECT_TRUE(xRect(5, 5, 5, 9).IsEmpty());
}

TEST_F(EventTree, DestructionUnlinksFromTheParent) {
  {
    RecordingHandler child(&root);
    EXPECT_EQ(root.GetChildCount(), 1);
  }
  EXPECT_EQ(root.GetChildCount(), 0);
  root.execute();
}

}  // namespace
