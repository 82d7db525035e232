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
