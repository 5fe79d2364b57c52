// Long play without a window: each mission's script builds its world, every aircraft flies
// under its pilots for ten simulated minutes, and the world must stay finite, lose aircraft only
// as the damage rules destroy them, and stop growing once the first minute is over.
#include <gtest/gtest.h>
#include <malloc.h>
#include <ode/ode.h>

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "flight/aero.h"
#include "flight/aircraft.h"
#include "flight/cannon.h"
#include "flight/engine.h"
#include "flight/explosion.h"
#include "flight/rockets.h"
#include "framework/entity.h"
#include "framework/log.h"
#include "framework/messenger.h"
#include "framework/utils.h"
#include "game/missions.h"
#include "game/zelmora.h"
#include "presentation/effects.h"
#include "support/testing.h"

namespace zelmora {
namespace {

// A frame of a typical display; the physics runs its 0.01 s steps from the accumulator.
constexpr float frameTime = 1.0f / 60.0f;
constexpr float soakSeconds = 600.0f;
constexpr float settledSeconds = 60.0f;

bool finite(const dReal* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

Mission* missionWithScript(const std::string& script) {
    for (const auto& mission : missionList)
        if (mission->script == script) return mission.get();
    return nullptr;
}

// Bullets, rockets and explosions come and go with the fighting; everything else the script
// made (aircraft, wheels, turrets, islands, waypoints) must stay as many as it was.
bool isTransient(const std::string& kind) { return kind == "bullet" || kind == "rocket" || kind == "explosion"; }

// What the world holds at one moment.
struct Census {
    std::map<std::string, size_t> counts;
    size_t transients = 0;
    size_t heapBytes = 0;
};

Census takeCensus() {
    Census census;
    for (const auto& [id, entity] : Entity::entityRegistry()) {
        if (isTransient(entity->kind))
            ++census.transients;
        else
            ++census.counts["registry " + entity->kind];
    }
    census.counts["all aircraft"] = allAircraft().size();
    census.counts["live aircraft"] = liveAircraft().size();
    census.counts["handles"] = aircraftByHandle().size();
    census.counts["messengers"] = messengerCount();
    // The training mission keeps an inbox of its own, read by its rule.
    for (const auto& mission : missionList)
        if (auto* practise = dynamic_cast<PractiseMission*>(mission.get()); practise && practise->messenger)
            census.counts["inbox of " + mission->name] = practise->messenger->inbox.size();
    census.heapBytes = mallinfo2().uordblks;
    return census;
}

// Each transient lives a bounded time, so none may be older than its lifetime and a frame; and
// each is in its list exactly while it is registered, so none can linger outside the lifetimes.
void checkTransients(float clock) {
    std::map<std::string, size_t> registered;
    for (const auto& [id, entity] : Entity::entityRegistry())
        if (isTransient(entity->kind)) ++registered[entity->kind];
    EXPECT_EQ(registered["bullet"], bullets().size()) << "at " << clock << " s";
    EXPECT_EQ(registered["rocket"], rocketList().size()) << "at " << clock << " s";
    EXPECT_EQ(registered["explosion"], explosionList().size()) << "at " << clock << " s";
    for (const auto& [id, bullet] : bullets())
        EXPECT_LE(bullet->age, bulletLifetime + frameTime) << "bullet " << id << " at " << clock << " s";
    for (const Rocket* rocket : rocketList())
        EXPECT_LE(rocket->age, rocket->burnTime + frameTime) << "rocket " << rocket->id << " at " << clock << " s";
    for (const Explosion* explosion : explosionList())
        EXPECT_LE(explosion->age, explosion->duration + frameTime)
            << "explosion " << explosion->id << " at " << clock << " s";
}

class MissionSoak : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        testing::CaptureStdout quiet;
        // The same fight every run: the pilots' choices and the guns' spread draw from it.
        seedRandom(20261218);
        game.init(Screen());
        mission = missionWithScript(GetParam());
        ASSERT_NE(mission, nullptr) << "no mission flies " << GetParam();
        // What the mission's flight does with its mission: a fresh start, the flight's script,
        // and an inbox that it reads every frame.
        mission->reset();
        game.runScript(mission->createMissionState().script);
        inbox = newMessenger();
        for (Aircraft* aircraft : allAircraft()) known.insert(aircraft->id);
        for (Aircraft* aircraft : liveAircraft()) live.insert(aircraft->id);
    }
    void TearDown() override {
        testing::CaptureStdout quiet;
        game.clearLevel();
    }

    // One frame in the main loop's order, without the events and the drawing, which need a
    // window.
    float frame(float simulatedBefore) {
        game.updateState(simulatedBefore);
        game.realTimeUpdate(frameTime);
        float simulated = game.simulate(frameTime);
        game.updateView(simulated);
        game.removeDead();
        return simulated;
    }

    // The view turns a frame's effect requests into flames, particles and sounds and empties
    // the queues; a frame makes a few dozen requests at most, so queues that are never emptied
    // pass this within seconds of fighting.
    static constexpr size_t maxQueuedRequests = 4096;
    void checkEffectQueues(float clock) {
        const std::pair<const char*, size_t> queues[] = {
            {"cannon fire", cannonFireQueue().size()}, {"rocket exhaust", rocketExhaustQueue().size()},
            {"explosion", explosionQueue().size()},    {"dust puff", dustPuffQueue().size()},
            {"flame", flameQueue().size()}};
        for (const auto& [what, size] : queues)
            EXPECT_LE(size, maxQueuedRequests) << what << " requests pile up at " << clock << " s";
    }

    void checkFinite(float clock) {
        for (const auto& [id, entity] : Entity::entityRegistry()) {
            if (!entity->body) continue;
            ASSERT_TRUE(finite(dBodyGetPosition(entity->body), 3) && finite(dBodyGetLinearVel(entity->body), 3) &&
                        finite(dBodyGetAngularVel(entity->body), 3) && finite(dBodyGetQuaternion(entity->body), 4))
                << entity->kind << " " << id << " has a non-finite state at " << clock << " s";
        }
        for (Aircraft* aircraft : liveAircraft()) {
            bool controls = std::all_of(aircraft->aero->controls.begin(), aircraft->aero->controls.end(),
                                        [](float c) { return std::isfinite(c); });
            ASSERT_TRUE(controls && std::isfinite(aircraft->engine->throttle) &&
                        std::isfinite(aircraft->engine->targetThrottle) && std::isfinite(aircraft->gLoad) &&
                        std::isfinite(aircraft->core->health))
                << aircraft->name << " has non-finite controls, throttle, load or health at " << clock << " s";
        }
    }

    // An aircraft may leave the live list only as the damage rules destroy it: a dead core
    // that sank below -2000, a small aircraft's explosion after a hit killed its core (its
    // auto repair may have mended a little of the core in the half second before it blew up),
    // or a fall below -3500. It stays registered until the level is cleared.
    void checkLosses(float clock) {
        for (int32_t id : known) {
            auto* aircraft = static_cast<Aircraft*>(Entity::registered(id));
            ASSERT_NE(aircraft, nullptr) << "aircraft " << id << " left the registry at " << clock << " s";
            if (!live.contains(id) || std::find(liveAircraft().begin(), liveAircraft().end(), aircraft) != liveAircraft().end())
                continue;
            live.erase(id);
            const float height = aircraft->position().y;
            const bool coreDead = aircraft->core->health <= 0.001f;
            EXPECT_TRUE((coreDead && height < -2000.0f) || aircraft->exploding || height < -3500.0f)
                << aircraft->name << " was lost at " << clock << " s at height " << height << " with core health "
                << aircraft->core->health;
            EXPECT_FALSE(aircraft->active) << aircraft->name << " is still active after its destruction";
            ++losses;
        }
        for (const Announcement& announcement : inbox->drain()) {
            if (announcement.message == "destroyed") ++destroyedAnnouncements;
            ++announced[announcement.message];
            mission->handleAnnouncement(announcement);
        }
        mission->evaluate(&game);
    }

    Zelmora game;
    Mission* mission = nullptr;
    std::shared_ptr<Messenger> inbox;
    std::set<int32_t> known;
    std::set<int32_t> live;
    size_t losses = 0;
    size_t destroyedAnnouncements = 0;
    std::map<std::string, size_t> announced;
};

// An allowance per bullet, rocket or explosion beyond those of the first minute's end: an
// entity with its body, geometry and list entries takes one to two kilobytes.
constexpr size_t bytesPerTransient = 4096;
// A steady world still moves its vectors and maps about; a leak of a few dozen bytes a frame
// adds more than this over the nine minutes.
constexpr size_t heapSlack = 1024 * 1024;

TEST_P(MissionSoak, TenMinutesStayFiniteLoseOnlyByDamageAndDoNotGrow) {
    ASSERT_FALSE(known.empty()) << "the script made no aircraft";
    testing::CaptureStdout quiet;
    float clock = 0.0f;
    float simulated = 0.0f;
    Census settled;
    std::map<std::string, size_t> peak;
    size_t peakTransients = 0;
    size_t peakHeap = 0;
    ptrdiff_t worstHeapExcess = std::numeric_limits<ptrdiff_t>::min();
    bool measuring = false;
    int frames = 0;
    while (clock < soakSeconds) {
        simulated = frame(simulated);
        clock += simulated;
        ++frames;
        checkFinite(clock);
        checkLosses(clock);
        checkTransients(clock);
        checkEffectQueues(clock);
        if (HasFailure()) {
            // The failures went into the capture with the game's own lines: show its end.
            std::string output = quiet.take();
            std::cerr << output.substr(output.size() > 8000 ? output.size() - 8000 : 0);
            return;
        }
        if (!measuring && clock >= settledSeconds) {
            settled = takeCensus();
            measuring = true;
        } else if (measuring && frames % 30 == 0) {
            Census now = takeCensus();
            for (const auto& [what, count] : now.counts) peak[what] = std::max(peak[what], count);
            peakTransients = std::max(peakTransients, now.transients);
            peakHeap = std::max(peakHeap, now.heapBytes);
            size_t extra = now.transients > settled.transients ? now.transients - settled.transients : 0;
            ptrdiff_t allowed = static_cast<ptrdiff_t>(settled.heapBytes + heapSlack + extra * bytesPerTransient);
            worstHeapExcess = std::max(worstHeapExcess, static_cast<ptrdiff_t>(now.heapBytes) - allowed);
        }
    }
    quiet.take();

    EXPECT_EQ(destroyedAnnouncements, losses);
    // One record per destroyed aircraft: it grows with the losses and with nothing else.
    EXPECT_EQ(destroyedAircraft().size(), losses);
    for (const auto& [what, count] : peak) EXPECT_LE(count, settled.counts[what]) << what << " grew after the first minute";
    EXPECT_LE(worstHeapExcess, 0) << "the heap grew beyond what the bullets, rockets and explosions explain: from "
                                  << settled.heapBytes << " to a peak of " << peakHeap << " bytes";

    // The figures, for whoever watches the run.
    std::cerr << GetParam() << ": " << losses << " of " << known.size() << " aircraft destroyed in " << clock
              << " s over " << frames << " frames; after the first minute, transients " << settled.transients << " -> peak "
              << peakTransients << ", heap " << settled.heapBytes << " -> peak " << peakHeap << " bytes; mission score "
              << mission->score << (mission->status.empty() ? "" : ", " + mission->status) << "; announced:";
    for (const auto& [word, count] : announced) std::cerr << " " << word << " " << count;
    std::cerr << "\n";
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionSoak,
                         ::testing::Values("targetpractise", "patrol", "convoy_defense", "escort"));

}  // namespace
}  // namespace zelmora
