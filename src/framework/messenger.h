// The announcement bus: a poster calls `announce` once and every registered messenger gets its
// own copy; each reader drains its own inbox, usually once a frame.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace zelmora {

struct Announcement {
    int sourceId = 0;      // the entity the event is about
    int otherId = 0;       // a second entity; every poster passes 0
    std::string message;   // "destroyed", "going_down", "damaged", "bullet_hit", ...
    float value = 0.0f;    // score value for "destroyed" and "going_down", else 0
};

class Messenger {
public:
    // A reader that stops draining (a flight without a wingman, a screen that never reads) must
    // not make its inbox grow for the rest of the run: beyond this many the oldest are dropped.
    static constexpr std::size_t capacity = 1024;

    virtual ~Messenger() = default;
    virtual void clear();

    // Hands the waiting announcements to the reader, oldest first, and leaves the inbox empty,
    // so a handler that itself announces cannot disturb the walk.
    std::deque<Announcement> drain();

    // Oldest first.
    std::deque<Announcement> inbox;
};

// Copies one announcement into every registered inbox, in registration order.
void announce(int sourceId, std::string_view message, int otherId = 0, float value = 0.0f);

// A new messenger with an empty inbox, registered behind every earlier one. The caller keeps the
// only owning reference: the registry just watches it, so a messenger whose holder lets it go
// leaves the bus by itself, and one still held after a reset is never freed under its holder.
[[nodiscard]] std::shared_ptr<Messenger> newMessenger();

// Prints "Messengers reset", empties every registered inbox and unregisters every messenger:
// later announcements reach only messengers made afterwards.
void resetMessengers();

// How many registered messengers are still held (for the level clear's checks and the tests).
[[nodiscard]] std::size_t messengerCount();

}  // namespace zelmora
