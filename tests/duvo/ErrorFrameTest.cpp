/*
 * Checks how xThrow leaves a body run by xGuard and how the error code reaches the guard's caller.
 * Recorder objects log their destruction in a shared trail, so the order of unwinding can be
 * compared as a list of strings. The fixture clears the trail and the code, and requires an empty
 * frame stack before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"

namespace {

std::vector<std::string> trail;

struct Recorder {
  explicit Recorder(const char* name) : name_(name) {}
  ~Recorder() { trail.push_back(std::string("~") + name_); }
  const char* name_;
};

class ErrorFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    trail.clear();
    // The code is global and outlives the guard that caught it, so it would carry over from an
    // earlier test.
    xErrorCode = 0;
    ASSERT_EQ(xErrorFrameTop, nullptr);
  }
  void TearDown() override { EXPECT_EQ(xErrorFrameTop, nullptr); }
};

TEST_F(ErrorFrames, ZeroOrNoFrameOnlyStoresTheCode) {
  EXPECT_EQ(xThrow(ERR_FILE_READ), 0);
  EXPECT_EQ(xErrorCode, ERR_FILE_READ);
  bool ranOn = false;
  int16_t code = xGuard([&] {
    EXPECT_EQ(xThrow(0), 0);  // clears the code, returns, also under a frame
    EXPECT_EQ(xErrorCode, 0);
    ranOn = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ranOn);
}

void innermostBody() {
  Recorder local("inner-local");
  xThrow(ERR_FILE_MISSING);
  trail.push_back("after-raise");  // never runs
}

TEST_F(ErrorFrames, NestedGuardsUnwindAndPassTheCodeOutward) {
  int16_t outerCode = xGuard([] {
    Recorder outer("outer-local");
    int16_t innerCode = xGuard([] {
      Recorder middle("middle-local");
      EXPECT_EQ(xErrorFrameDepth(), 2);
      innermostBody();
    });
    trail.push_back("inner-guard=" + std::to_string(innerCode));
    EXPECT_EQ(xErrorFrameDepth(), 1);  // the inner frame is popped before the code is seen
    EXPECT_EQ(xErrorCode, ERR_FILE_MISSING);
    xThrow(innerCode);                 // passed on to the next frame out
    trail.push_back("after-rethrow");
  });
  EXPECT_EQ(outerCode, ERR_FILE_MISSING);
  EXPECT_EQ(xErrorCode, ERR_FILE_MISSING);
  // Both inner locals are destroyed before the inner guard returns 3, and the outer one only after
  // the code is thrown again. Neither "after" entry may appear.
  std::vector<std::string> expected = {"~inner-local", "~middle-local", "inner-guard=3", "~outer-local"};
  EXPECT_EQ(trail, expected);
}

TEST_F(ErrorFrames, HandledErrorLetsTheOuterBodyComplete) {
  int16_t outer = xGuard([] {
    int16_t inner = xGuard([] { xThrow(ERR_SOCKET); });
    EXPECT_EQ(inner, ERR_SOCKET);
    // Clears the caught code, which would otherwise still read ERR_SOCKET after the outer guard.
    xThrow(0);
  });
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(xErrorCode, 0);
}

TEST_F(ErrorFrames, NegativeControlCodesTravelLikeAnyOther) {
  EXPECT_EQ(xGuard([] { xThrow(ERR_QUIT); }), ERR_QUIT);
  EXPECT_EQ(xGuard([] { xThrow(ERR_RESTART); }), ERR_RESTART);
}

TEST_F(ErrorFrames, ErrorSubjectForms) {
  struct Case {
    std::string name;
    // A std::string cannot hold a null pointer, so this flag tells null from empty; the two give
    // different results.
    bool null;
    std::string expected;
  };
  // Of 300 characters 251 are kept; with the space and both brackets the result is 254 long.
  std::string longName(300, 'n');
  const Case cases[] = {
      {"", true, ""},
      {"", false, " ()"},
      {"Foo.srf", false, " (Foo.srf)"},
      {longName, false, " (" + std::string(251, 'n') + ")"},
  };
  for (const Case& c : cases) {
    xSetErrorSubject(c.null ? nullptr : c.name.c_str());
    EXPECT_EQ(std::string(xGetErrorSubject()), c.expected) << c.name.size();
  }
  // The subject is global too; cleared so that later tests do not see the long name.
  xSetErrorSubject(nullptr);
}

}  // namespace
