/*
 * Checks how CurrencyManager stores, limits and announces balances. Changes go through its set,
 * add and subtract calls; the test reads them back from the manager, from the saved preferences
 * and from a listener on the static change event. The fixture supplies a running game, and a
 * second manager in the same scene must give way to the first.
 */
#include <gtest/gtest.h>

#include "core/log.h"
#include "game_fixture.h"

using namespace menagerie;

TEST(Currency, ClampsAndNotifies) {
    GameFixture f;
    CurrencyManager& cm = *CurrencyManager::Instance;
    // The lowest int is written as a subtraction because 2147483648 on its own does not fit an
    // int.
    const int max = 2147483647, min = -2147483647 - 1;
    std::vector<CurrencyType> changes;
    std::vector<int> seen;  // what a listener reads: the new balance, already stored
    auto c = CurrencyManager::onCurrencyValueChange.Connect([&](CurrencyType t) {
        changes.push_back(t);
        seen.push_back(cm.GetCurrency(t));
    });
    f.Frames(1);  // the first frame announces every configured currency once
    EXPECT_EQ(changes, (std::vector<CurrencyType>{CurrencyType::Gold, CurrencyType::Gem, CurrencyType::Key}));
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0}));
    changes.clear();
    seen.clear();

    cm.SetCurrency(CurrencyType::Key, 3);
    // SetCurrency is silent; adding and subtracting are what notify.
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(cm.CanBuy(CurrencyType::Key, 5));
    cm.SubCurrency(CurrencyType::Key, 5);
    EXPECT_EQ(cm.GetCurrency(CurrencyType::Key), 0);
    // 3 - 5 stops at 0 and still counts as one change.
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(eng::Prefs::Current().GetInt("CURRENCY_KEY1"), 0);

    cm.SetCurrency(CurrencyType::Gold, 12);
    cm.AddCurrency(CurrencyType::Gold, 0);
    EXPECT_EQ(cm.GetCurrency(CurrencyType::Gold), 12);
    // Adding zero leaves 12 in place but notifies all the same.
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(seen, (std::vector<int>{0, 12}));  // the key after the clamped subtraction, then the gold
    cm.AddCurrency(CurrencyType::Gold, 30);
    EXPECT_EQ(seen.back(), 42);

    // A balance set from outside is never stored negative.
    cm.SetCurrency(CurrencyType::Key, -5);
    EXPECT_EQ(cm.GetCurrency(CurrencyType::Key), 0);
    EXPECT_EQ(eng::Prefs::Current().GetInt("CURRENCY_KEY1"), 0);
    cm.SetCurrency(CurrencyType::Key, min);
    EXPECT_EQ(eng::Prefs::Current().GetInt("CURRENCY_KEY1"), 0);

    struct Case {
        int start, delta;
        int expected;
    };
    // The first sum would pass the int limit by 3 and stops at max; sums below zero end at 0.
    for (const Case& k :
         {Case{max - 7, 10, max}, Case{max, max, max}, Case{5, min, 0}, Case{0, -1, 0}, Case{100, -40, 60}}) {
        cm.SetCurrency(CurrencyType::Gem, k.start);
        cm.AddCurrency(CurrencyType::Gem, k.delta);
        EXPECT_EQ(cm.GetCurrency(CurrencyType::Gem), k.expected) << k.start << " + " << k.delta;
    }
    cm.SetCurrency(CurrencyType::Gem, 10);
    cm.SubCurrency(CurrencyType::Gem, min);  // subtracting the most negative int adds, clamped
    EXPECT_EQ(cm.GetCurrency(CurrencyType::Gem), max);
    EXPECT_TRUE(cm.CanBuy(CurrencyType::Gem, min));
    cm.SetCurrency(CurrencyType::Gem, 0);
    EXPECT_FALSE(cm.CanBuy(CurrencyType::Gem, max));
    // None holds no balance, so it reads as zero.
    EXPECT_EQ(cm.GetCurrency(CurrencyType::None), 0);
}

TEST(Currency, MissingIconAndSecondManager) {
    GameFixture f;
    eng::LogCapture log;
    EXPECT_EQ(CurrencyManager::Instance->GetCurrencyIcon(CurrencyType::None), nullptr);
    EXPECT_TRUE(
        log.Contains(eng::LogLevel::Error, "There isn't currency item : None on the currency manager component"));
    eng::GameObject& second = f.scene->CreateObject("Second");
    second.AddComponent<CurrencyManager>();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "A singleton can only be instantiated once!"));
    // The duplicate's object is gone after a frame, and Instance still points to the first
    // manager.
    f.Frames(1);
    EXPECT_EQ(f.scene->Find("/Second"), nullptr);
    EXPECT_EQ(CurrencyManager::Instance, f.currency);
}
