#include "framework/messenger.h"

#include <algorithm>
#include <vector>

#include "framework/log.h"

namespace zelmora {

namespace {
// Registration order. Expired entries (holders that let go) are swept on the next post.
std::vector<std::weak_ptr<Messenger>> messengers;
}  // namespace

void Messenger::clear() { inbox.clear(); }

std::deque<Announcement> Messenger::drain() {
    std::deque<Announcement> taken;
    taken.swap(inbox);
    clear();
    return taken;
}

void announce(int sourceId, std::string_view message, int otherId, float value) {
    if (messengers.empty()) return;
    const Announcement announcement{sourceId, otherId, std::string(message), value};
    bool sawExpired = false;
    for (const std::weak_ptr<Messenger>& entry : messengers) {
        const std::shared_ptr<Messenger> messenger = entry.lock();
        if (!messenger) {
            sawExpired = true;
            continue;
        }
        if (messenger->inbox.size() >= Messenger::capacity) messenger->inbox.pop_front();
        messenger->inbox.push_back(announcement);
    }
    if (sawExpired) {
        std::erase_if(messengers, [](const std::weak_ptr<Messenger>& m) { return m.expired(); });
    }
}

std::shared_ptr<Messenger> newMessenger() {
    auto messenger = std::make_shared<Messenger>();
    messengers.push_back(messenger);
    return messenger;
}

void resetMessengers() {
    printLine("Messengers reset");
    // What was waiting is lost with the level: a holder that reads its old messenger after the
    // reset must not see the last level's hits and scores.
    for (const std::weak_ptr<Messenger>& entry : messengers) {
        if (const std::shared_ptr<Messenger> messenger = entry.lock()) messenger->clear();
    }
    messengers.clear();
}

std::size_t messengerCount() {
    return static_cast<std::size_t>(std::count_if(messengers.begin(), messengers.end(),
        [](const std::weak_ptr<Messenger>& m) { return !m.expired(); }));
}

}  // namespace zelmora
