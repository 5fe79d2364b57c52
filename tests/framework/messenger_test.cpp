#include "framework/messenger.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/testing.h"

namespace zelmora {
namespace {

std::vector<std::string> words(const std::deque<Announcement>& inbox) {
    std::vector<std::string> out;
    for (const Announcement& a : inbox) out.push_back(a.message);
    return out;
}

class MessengerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::CaptureStdout quiet;
        resetMessengers();
    }
    void TearDown() override {
        testing::CaptureStdout quiet;
        resetMessengers();
    }
};

TEST_F(MessengerTest, EveryInboxGetsItsOwnCopyInPostingOrder) {
    // Fan-out over 0, 1 and 2 messengers with 1 and 3 posts.
    for (int count : {0, 1, 2}) {
        for (int posts : {1, 3}) {
            std::vector<std::shared_ptr<Messenger>> readers;
            for (int i = 0; i < count; ++i) readers.push_back(newMessenger());
            const char* sent[] = {"damaged", "bullet_hit", "destroyed"};
            for (int p = 0; p < posts; ++p) announce(7 + p, sent[p], 0, p == 2 ? 150.0f : 0.0f);
            for (const auto& r : readers) {
                ASSERT_EQ(r->inbox.size(), static_cast<size_t>(posts));
                for (int p = 0; p < posts; ++p) {
                    EXPECT_EQ(r->inbox[p].message, sent[p]);
                    EXPECT_EQ(r->inbox[p].sourceId, 7 + p);
                    EXPECT_EQ(r->inbox[p].otherId, 0);
                }
                if (posts == 3) {
                    EXPECT_EQ(r->inbox[2].value, 150.0f);
                }
            }
            {
                testing::CaptureStdout quiet;
                resetMessengers();
            }
        }
    }
}

TEST_F(MessengerTest, DrainingOneInboxLeavesTheOtherUntouched) {
    auto a = newMessenger();
    auto b = newMessenger();
    announce(3, "going_down", 0, 40.0f);
    const auto taken = a->drain();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().value, 40.0f);
    EXPECT_TRUE(a->inbox.empty());
    ASSERT_EQ(b->inbox.size(), 1u);
    b->clear();
    EXPECT_TRUE(b->inbox.empty());
}

TEST_F(MessengerTest, LateMessengerMissesEarlierPosts) {
    auto early = newMessenger();
    announce(1, "damaged");
    auto late = newMessenger();
    announce(2, "destroyed", 0, 10.0f);
    EXPECT_EQ(words(early->inbox), (std::vector<std::string>{"damaged", "destroyed"}));
    EXPECT_EQ(words(late->inbox), (std::vector<std::string>{"destroyed"}));
}

TEST_F(MessengerTest, ResetPrintsEveryTimeAndUnregistersButNeverFreesAHeldMessenger) {
    auto old = newMessenger();
    announce(1, "damaged");
    {
        testing::CaptureStdout out;
        resetMessengers();
        resetMessengers();
        EXPECT_EQ(out.take(), "Messengers reset\r\nMessengers reset\r\n");
    }
    // The holder still references the old messenger: it stays valid, but what was waiting in
    // it went with the level, and it receives nothing new.
    auto fresh = newMessenger();
    announce(2, "rocket_hit");
    EXPECT_TRUE(old->inbox.empty());
    EXPECT_EQ(words(fresh->inbox), (std::vector<std::string>{"rocket_hit"}));
    EXPECT_EQ(messengerCount(), 1u);
}

TEST_F(MessengerTest, PostingWithNobodyRegisteredIsHarmless) {
    announce(5, "destroyed", 0, 1.0f);
    EXPECT_EQ(messengerCount(), 0u);
}

TEST_F(MessengerTest, AMessengerItsHolderDroppedLeavesTheBus) {
    auto kept = newMessenger();
    {
        auto dropped = newMessenger();
        EXPECT_EQ(messengerCount(), 2u);
    }
    announce(1, "damaged");
    EXPECT_EQ(messengerCount(), 1u);
    EXPECT_EQ(kept->inbox.size(), 1u);
}

TEST_F(MessengerTest, AnUndrainedInboxStaysBoundedAndKeepsTheNewest) {
    auto idle = newMessenger();
    const int posts = static_cast<int>(Messenger::capacity) * 3 + 5;
    for (int i = 1; i <= posts; ++i) announce(i, "damaged");
    ASSERT_EQ(idle->inbox.size(), Messenger::capacity);
    EXPECT_EQ(idle->inbox.back().sourceId, posts);
    EXPECT_EQ(idle->inbox.front().sourceId, posts - static_cast<int>(Messenger::capacity) + 1);
}

TEST_F(MessengerTest, AHandlerMayAnnounceWhileDraining) {
    auto reader = newMessenger();
    announce(1, "destroyed", 0, 5.0f);
    int handled = 0;
    for (const Announcement& a : reader->drain()) {
        if (a.message == "destroyed") announce(a.sourceId, "mission_critical_destroyed");
        ++handled;
    }
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(words(reader->inbox), (std::vector<std::string>{"mission_critical_destroyed"}));
}

}  // namespace
}  // namespace zelmora
