/*
 * Keeps the players' counters and the pending revenue in the stored keys, and turns chosen counts
 * into events. An increment method reads the stored count, writes back the raised one and hands it
 * to CheckMmpEvent, which reaches the attribution and analytics managers through the root that
 * ovManager() returns. Pending revenue is filtered each time it is read, before a caller can use
 * it.
 */
#include "game/services/ov_data_manager.h"

#include <cmath>

#include <fmt/format.h>

#include "core/clock.h"
#include "core/log.h"
#include "game/services/analytics.h"
#include "game/services/ov_manager.h"

namespace menagerie {

OVDataManager::OVDataManager()
    : ADataManager("", 1),
      interstitialsWatchedMilestones{10, 15, 20},
      rewardedsWatchedMilestones{2, 5, 7},
      levelPlayedMilestones{1, 5, 10, 20, 50},
      levelsReachedMilestones{3, 5, 7, 10, 15, 20, 25, 30, 40, 50} {}

void OVDataManager::Awake() {
    ADataManager::Awake();
    // Written only while the key is absent, so later launches keep the first stamp and
    // GetDiffTimestamp goes on measuring from it.
    if (!HasKey(TIMESTAMP)) SetInt64(TIMESTAMP, GetTimestamp());
}

std::map<std::string, double> OVDataManager::GetCobaltRevenue() const {
    std::map<std::string, double> dict;
    if (!TryGetObject(COBALT_REVENUE, dict, "{}")) dict.clear();
    // A negative amount would hold its key below the report threshold for ever, and one that is
    // not finite would be reported as it stands.
    for (auto it = dict.begin(); it != dict.end();) {
        if (std::isfinite(it->second) && it->second >= 0.0) {
            ++it;
            continue;
        }
        // Logged before the erase, which ends the life of the entry that `it` points to.
        eng::Log::Warningf("OVDataManager : the pending revenue {} under {} is dropped", it->second, it->first);
        // erase returns the next entry, which is why the loop header has no increment. Only the
        // local copy shrinks; the stored text stays as it was until SetCobaltRevenue.
        it = dict.erase(it);
    }
    return dict;
}

void OVDataManager::IncrementInterstitialsNb() {
    const int v = eng::CountUp(GetInterstitialsNb());
    SetInt(INTERSTITIALS_NB, v);
    CheckMmpEvent(v, interstitialsWatchedMilestones, "_interstitials_watched");
}

void OVDataManager::IncrementRewardedsNb() {
    const int v = eng::CountUp(GetRewardedsNb());
    SetInt(REWARDEDS_NB, v);
    CheckMmpEvent(v, rewardedsWatchedMilestones, "_rewardeds_watched");
}

void OVDataManager::IncrementLevelPlayed(bool win) {
    const int played = eng::CountUp(GetLevelPlayed());
    SetInt(LEVEL_PLAYED, played);
    CheckMmpEvent(played, levelPlayedMilestones, "_level_played");
    if (win) {
        // Wins have their own count: a fifth game that is the third win sends both
        // "5_level_played" and "3_level_reached".
        const int won = eng::CountUp(GetLevelWon());
        SetInt(LEVEL_WON, won);
        CheckMmpEvent(won, levelsReachedMilestones, "_level_reached");
    }
    if (OVManager* ov = ovManager(); ov && ov->analyticsManager())
        ov->analyticsManager()->LogEvent("ov_level_finished", {{"level_played", played}, {"win", win}});
}

void OVDataManager::CheckMmpEvent(int value, const std::vector<int>& milestones, std::string_view endString) {
    // An exact match, so a milestone fires as the count lands on it: 10 interstitials send
    // "10_interstitials_watched" to attribution and "ov_10_interstitials_watched" to analytics,
    // while 11 send nothing.
    if (std::find(milestones.begin(), milestones.end(), value) == milestones.end()) return;
    const std::string name = fmt::format("{}{}", value, endString);
    OVManager* ov = ovManager();
    if (!ov) return;
    if (MmpManager* mmp = ov->mmpManager()) mmp->SendEvent(name);
    if (AnalyticsManager* analytics = ov->analyticsManager()) analytics->LogEvent("ov_" + name);
}

int64_t OVDataManager::GetTimestamp() { return eng::Clock::UnixTimeMilliseconds() / 1000; }

}  // namespace menagerie
