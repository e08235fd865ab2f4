// The publisher services' keys: sound and vibration switches, language, consent, counters with
// their milestones.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/core/data_manager.h"

namespace menagerie {

// Holds no copy of the stored values: the getters read through the ADataManager accessors with a
// default, and the setters write straight back. The default for an absent key is therefore decided
// in its getter, not written at start; TIMESTAMP is the exception, stamped in Awake.
class OVDataManager : public ADataManager {
public:
    // These texts name the stored values, so changing one makes an existing install read the
    // default again.
    static constexpr const char* ADVERTISING_ID = "ADVERTISING_ID";
    static constexpr const char* IOS_CONSENT_SHOWN = "IOS_CONSENT_SHOWN";
    static constexpr const char* VIBRATION = "VIBRATION";
    static constexpr const char* SOUNDEFFECT = "SOUNDEFFECT";
    static constexpr const char* SOUNDMUSIC = "SOUNDMUSIC";
    static constexpr const char* COBALT_REVENUE = "COBALT_REVENUE";
    static constexpr const char* LANGUAGE = "LANGUAGE";
    static constexpr const char* GDPR_ADS = "GDPR_ADS";
    static constexpr const char* GDPR_ANALYTICS = "GDPR_ANALYTICS";
    static constexpr const char* INTERSTITIALS_NB = "INTERSTITIALS_NB";
    static constexpr const char* REWARDEDS_NB = "REWARDEDS_NB";
    static constexpr const char* TIMESTAMP = "TIMESTAMP";
    static constexpr const char* LEVEL_PLAYED = "LEVEL_PLAYED";
    static constexpr const char* LEVEL_WON = "LEVEL_WON";
    static constexpr int DEFAULT_VIBRATION = 1;
    static constexpr int DEFAULT_SOUNDEFFECT = 1;
    static constexpr int DEFAULT_SOUNDMUSIC = 1;

    OVDataManager();

    // Compared for equality with a count just raised. The search is linear, so the order of the
    // numbers does not matter.
    std::vector<int> interstitialsWatchedMilestones;
    std::vector<int> rewardedsWatchedMilestones;
    std::vector<int> levelPlayedMilestones;
    std::vector<int> levelsReachedMilestones;

    void Awake() override;

    // Switches are stored as whole numbers and only 1 reads as on. An absent key gives the default
    // 1, so a new install starts with all three on.
    bool GetSoundEffect() const { return GetInt(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) == 1; }
    bool GetSoundMusic() const { return GetInt(SOUNDMUSIC, DEFAULT_SOUNDMUSIC) == 1; }
    bool GetVibration() const { return GetInt(VIBRATION, DEFAULT_VIBRATION) == 1; }
    void SetSoundEffect(bool enable) { SetInt(SOUNDEFFECT, enable ? 1 : 0); }
    void SetSoundMusic(bool enable) { SetInt(SOUNDMUSIC, enable ? 1 : 0); }
    void SetVibration(bool enable) { SetInt(VIBRATION, enable ? 1 : 0); }
    // Toggling goes through the getter, so the first toggle on a new install reads the default
    // "on" and stores 0.
    void ToggleSoundEffect() { SetSoundEffect(!GetSoundEffect()); }
    void ToggleSoundMusic() { SetSoundMusic(!GetSoundMusic()); }
    void ToggleVibration() { SetVibration(!GetVibration()); }

    std::string GetLanguage() const { return GetString(LANGUAGE, "EN"); }
    void SetLanguage(std::string_view lang) { SetString(LANGUAGE, lang); }
    // Tells a stored "EN" from the "EN" that GetLanguage gives when nothing is stored.
    bool HasLanguage() const { return HasKey(LANGUAGE); }

    // Both answers read as true until one is stored. OVManager::Awake copies the analytics answer
    // into AnalyticsManager::enabled.
    bool GetGdprAds() const { return GetBool(GDPR_ADS, true); }
    bool GetGdprAnalytics() const { return GetBool(GDPR_ANALYTICS, true); }
    void SetGdprAds(bool consent) { SetBool(GDPR_ADS, consent); }
    void SetGdprAnalytics(bool analytics) { SetBool(GDPR_ANALYTICS, analytics); }
    bool GetIosConsentFlowShown() const { return GetBool(IOS_CONSENT_SHOWN, false); }
    // Takes no argument because the flag goes one way: nothing in this class sets it back to
    // false.
    void SetIosConsentFlowShown() { SetBool(IOS_CONSENT_SHOWN, true); }

    std::string GetAdvertisingId() const { return GetString(ADVERTISING_ID, ""); }
    void SetAdvertisingId(std::string_view id) { SetString(ADVERTISING_ID, id); }

    // Revenue not yet reported; a stored text that does not read is treated as empty, and a
    // stored amount that is negative or not finite is dropped with a warning.
    std::map<std::string, double> GetCobaltRevenue() const;
    // The whole map lives under one key, so adding an amount means reading the map, changing it
    // and storing it again.
    void SetCobaltRevenue(const std::map<std::string, double>& dict) { SetObject(COBALT_REVENUE, dict); }

    int GetInterstitialsNb() const { return GetInt(INTERSTITIALS_NB, 0); }
    int GetRewardedsNb() const { return GetInt(REWARDEDS_NB, 0); }
    int GetLevelPlayed() const { return GetInt(LEVEL_PLAYED, 0); }
    int GetLevelWon() const { return GetInt(LEVEL_WON, 0); }
    void IncrementInterstitialsNb();
    void IncrementRewardedsNb();
    // Raises the played count for each finished game and the won count only when `win` is true.
    void IncrementLevelPlayed(bool win);

    // Expects the count after it was raised; passing the old one would send each milestone one
    // step late.
    void CheckMmpEvent(int value, const std::vector<int>& milestones, std::string_view endString);

    // Unix time in seconds. Stored 64-bit: it fits the 32-bit form (and older readers) until 2038.
    static int64_t GetTimestamp();
    // In seconds. Without a stored stamp it returns the full Unix time, and a device clock set
    // back 60 seconds just after the stamp gives -60.
    int64_t GetDiffTimestamp() const { return GetTimestamp() - GetInt64(TIMESTAMP, 0); }

protected:
    const char* _className() const override { return "OVDataManager"; }
};

}  // namespace menagerie
