// The balance displays and the grant buttons: the haven-bag menu's buttons as the game loads them,
// and displays built in code.
#include "core/log.h"
#include "menus_fixture.h"
#include "ui/image.h"

namespace menagerie {
namespace {

using CT = CurrencyType;
using By = CurrencyButton::ObtainableBy;

// Padding applies only below two digits and grouping starts at the thousands. Reading back must
// undo both, because a counting display takes its starting number from the text it shows.
TEST(BalanceText, FormatsAndReadsBack) {
    EXPECT_EQ(FormatBalanceTwoDigits(5), "05");
    EXPECT_EQ(FormatBalanceTwoDigits(0), "00");
    EXPECT_EQ(FormatBalanceTwoDigits(12345), "12,345");
    EXPECT_EQ(FormatBalanceTwoDigits(2147483647), "2,147,483,647");
    EXPECT_EQ(FormatBalanceGrouped(5), "5");
    EXPECT_EQ(FormatBalanceGrouped(-1234), "-1,234");
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // Spaces around the number and separators within it are accepted, but a leading separator is
    // not. The last case would fit the int64_t result and is still refused: it is beyond the int
    // range that balances have.
    const Case cases[] = {{"05", 5},
                          {"12,345", 12345},
                          {"-7", -7},
                          {" 42 ", 42},
                          {"", std::nullopt},
                          {"abc", std::nullopt},
                          {"1.5", std::nullopt},
                          {",5", std::nullopt},
                          {"99999999999", std::nullopt}};
    // The text is quoted in the failure message so that spaces and the empty case can be seen.
    for (const Case& c : cases) EXPECT_EQ(ParseBalance(c.text), c.value) << '"' << c.text << '"';
}

// The haven-bag menu's three buttons: Gold for an ad, Gems for Gold, a Key for Gems.
struct Shop : MenusFixture {
    CurrencyButton* goldForAd = nullptr;
    CurrencyButton* gemForGold = nullptr;
    CurrencyButton* keyForGems = nullptr;
    explicit Shop(const std::function<void(Shop&)>& tune = {}) {
        goldForAd = Widget("GoldForAd");
        gemForGold = Widget("GemForGold");
        keyForGems = Widget("KeyForGems");
        // Runs after the buttons are found and before the fixture's frames below, so a test can
        // change a price or currency before the button sets up its price text and icon.
        if (tune) tune(*this);
        Frames(2);
        game->menuHavreBag->Display();
    }
    // Null when the scene has no object at this path or the object has no CurrencyButton.
    CurrencyButton* Widget(const char* name) const {
        eng::GameObject* g = scene->Find(std::string("/Canvas/MenuHavreBag/Safe/Card/") + name);
        return g ? g->GetComponent<CurrencyButton>() : nullptr;
    }
    // Asserts that the click was accepted, not that anything was paid: a press with too little
    // Gold passes here too. A failed assertion leaves only this function, and the calling test
    // goes on.
    static void Press(CurrencyButton* b) { ASSERT_TRUE(b->button()->Click()); }
};

TEST(CurrencyButton, APricePaysOnlyWhenTheBalanceCoversIt) {
    Shop f([](Shop& s) {
        s.gemForGold->priceCurrency = 100;
        s.gemForGold->value = 3;
    });
    EXPECT_EQ(f.gemForGold->priceText->text(), "100");
    EXPECT_TRUE(f.gemForGold->priceText->gameObject().activeSelf());
    EXPECT_FALSE(f.gemForGold->rewardedIcon->gameObject().activeSelf());
    // Half the price: the press must neither take the 50 Gold nor grant a Gem.
    CurrencyManager::Instance->SetCurrency(CT::Gold, 50);
    Shop::Press(f.gemForGold);
    EXPECT_EQ(f.Balance(CT::Gold), 50);
    EXPECT_EQ(f.Balance(CT::Gem), 0);
    // Exactly the price, the edge of the rule: 100 - 100 leaves 0 and the press grants the 3 Gems.
    CurrencyManager::Instance->SetCurrency(CT::Gold, 100);
    Shop::Press(f.gemForGold);
    EXPECT_EQ(f.Balance(CT::Gold), 0);
    EXPECT_EQ(f.Balance(CT::Gem), 3);
}

TEST(CurrencyButton, ARewardedAdPaysOnlyWhenWatchedToItsEnd) {
    Shop f;
    EXPECT_TRUE(f.goldForAd->rewardedIcon->gameObject().activeSelf());
    EXPECT_FALSE(f.goldForAd->priceText->gameObject().activeSelf());
    // No ad loaded yet: refused, nothing paid.
    Shop::Press(f.goldForAd);
    EXPECT_EQ(f.Balance(CT::Gold), 0);
    // A refused press must not leave the button waiting, or the later presses would be ignored.
    EXPECT_FALSE(f.goldForAd->waitingForAd());
    // Skipped before its end.
    f.RewardedReady();
    Shop::Press(f.goldForAd);
    f.Frames(30);
    ASSERT_TRUE(f.ads().rewardedVisible);
    f.CloseAd();
    EXPECT_EQ(f.Balance(CT::Gold), 0);
    // Watched: paid once, however often it was pressed while the ad loaded and played.
    f.RewardedReady();
    Shop::Press(f.goldForAd);
    Shop::Press(f.goldForAd);
    f.Frames(1);
    // Third press of the same wait, one frame after the first two.
    Shop::Press(f.goldForAd);
    ASSERT_TRUE(f.Until([&] { return !f.goldForAd->waitingForAd(); }, 30.0));
    // The earlier attempts paid nothing, so 100 is a single grant for three presses; paying per
    // press would give 300.
    EXPECT_EQ(f.Balance(CT::Gold), 100);
}

TEST(CurrencyButton, AnInterstitialPaysOnceAfterTheTutorialAndNeverBefore) {
    // Reuses the ad button with the other kind of ad, switched before the first frame.
    Shop f([](Shop& s) { s.goldForAd->obtainableBy = By::Inter; });
    Shop::Press(f.goldForAd);
    EXPECT_EQ(f.Balance(CT::Gold), 0) << "before the tutorial is completed the button does nothing";
    // Replaces the question the button asks of the game, so no tutorial has to be played.
    f.game->isTutorialCompleted = [] { return true; };
    f.ArmInterstitials();
    Shop::Press(f.goldForAd);
    Shop::Press(f.goldForAd);  // refused by the facade: it would pay at once a second time
    f.Frames(2);
    ASSERT_TRUE(f.ads().interstitialVisible);
    // Pressed again with the ad on screen. The balance must stay 0 until the ad closes, then rise
    // by one grant of 100.
    Shop::Press(f.goldForAd);
    EXPECT_EQ(f.Balance(CT::Gold), 0);
    f.CloseAd();
    EXPECT_EQ(f.Balance(CT::Gold), 100);
    // Within the interval no ad shows: the grant comes at once.
    Shop::Press(f.goldForAd);
    EXPECT_EQ(f.Balance(CT::Gold), 200);
}

TEST(CurrencyButton, ReEnablingDoesNotMakeOnePressPayTwice) {
    Shop f;
    CurrencyManager::Instance->SetCurrency(CT::Gem, 100);
    // If each enabling attached the click handler again without detaching the old one, the press
    // below would run it four times and sell 4 Keys for 80 Gems. One sale costs 20, so 100 must
    // become 80.
    for (int i = 0; i < 3; ++i) {
        f.keyForGems->gameObject().SetActive(false);
        f.keyForGems->gameObject().SetActive(true);
    }
    Shop::Press(f.keyForGems);
    EXPECT_EQ(f.Balance(CT::Key), 1);
    EXPECT_EQ(f.Balance(CT::Gem), 80);
}

// Does without MenusFixture, whose scene brings a currency manager, and builds a bare scene with a
// button and its grant component.
TEST(CurrencyButton, WithoutACurrencyManagerItSaysSoAndStaysOff) {
    eng::LogCapture log;
    auto store = eng::PrefStore::OpenInMemory();
    // Makes the in-memory store the current one while the test runs, so no saved preferences are
    // read or written.
    eng::Prefs::Scope scope(*store);
    eng::Scene scene("NoManager");
    eng::App app(scene);
    eng::GameObject& g = scene.CreateObject("Grant");
    eng::Button& button = g.AddComponent<eng::Button>();
    CurrencyButton& grant = g.AddComponent<CurrencyButton>();
    // One frame is enough for the component to look for the manager, log the error and disable
    // itself.
    app.Frame(1.0 / 60.0);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "There is no Currency manager in this scene"));
    EXPECT_FALSE(grant.enabled());
    button.Click();  // nothing attached, nothing to crash on
}

// Displays built in code beside the menus scene, waking with it: two of Gold (plain text, counting
// rich text), one of Gems, and a lone counting one of Gold.
template <class D>
void MakeDisplay(eng::Scene& scene, const char* name, CT type, bool plainText, bool richText, const char* shown) {
    eng::GameObject& g = scene.CreateObject(name);
    D& d = g.AddComponent<D>();
    d.currencyType = type;
    eng::Text& text = scene.CreateObject("Text", &g.transform()).AddComponent<eng::Text>();
    text.SetText(shown);
    // Settled at compile time: the plain text field is touched only for CurrencyDisplay, and
    // `plainText` has no effect on a CurrencyDisplayAlone.
    if constexpr (std::is_same_v<D, CurrencyDisplay>) {
        if (plainText) d.textDisplay = &text;
    }
    if (richText) d.tmpDisplay = &text;
    // The image starts without a sprite, so a test that finds one knows the display filled it in.
    d.currencyIcon = &scene.CreateObject("Icon", &g.transform()).AddComponent<eng::Image>();
}

struct Displays : MenusFixture {
    // `shown`: what the designer left in the texts.
    explicit Displays(const char* shown = "0", int gold = 0)
        : MenusFixture(true, [shown, gold](eng::Scene& s) {
              // The saved Gold is written while the scene is being prepared, so that the displays
              // start from a balance of `gold`.
              eng::Prefs::Current().SetInt("CURRENCY_GOLD1", gold);
              MakeDisplay<CurrencyDisplay>(s, "Plain", CT::Gold, true, false, shown);
              MakeDisplay<CurrencyDisplay>(s, "Counting", CT::Gold, false, true, shown);
              MakeDisplay<CurrencyDisplay>(s, "Gems", CT::Gem, true, false, shown);
              MakeDisplay<CurrencyDisplayAlone>(s, "Alone", CT::Gold, false, true, shown);
          }) {
        // Looked up only now because the callback above runs while the base class is being built,
        // before these members exist.
        plain = scene->Find("/Plain")->GetComponent<CurrencyDisplay>();
        counting = scene->Find("/Counting")->GetComponent<CurrencyDisplay>();
        gems = scene->Find("/Gems")->GetComponent<CurrencyDisplay>();
        alone = scene->Find("/Alone")->GetComponent<CurrencyDisplayAlone>();
    }
    CurrencyDisplay* plain;
    CurrencyDisplay* counting;
    CurrencyDisplay* gems;
    CurrencyDisplayAlone* alone;
    static std::string Shown(const eng::Ref<eng::Text>& t) { return t->text(); }
};

TEST(CurrencyDisplay, EnablingOneRefreshesEveryDisplayOfItsCurrency) {
    Displays f;
    f.Frames(2);
    EXPECT_EQ(Displays::Shown(f.plain->textDisplay), "00");
    ASSERT_NE(f.plain->currencyIcon->sprite, nullptr) << "the icon comes from the currency manager";
    // SetCurrency changes the balance silently, unlike AddCurrency and SubCurrency below, so the
    // texts stay at "00" although a frame passes.
    CurrencyManager::Instance->SetCurrency(CT::Gold, 1234);  // no event
    CurrencyManager::Instance->SetCurrency(CT::Gem, 7);
    f.Frames(1);
    EXPECT_EQ(Displays::Shown(f.plain->textDisplay), "00");
    // Switching one Gold display off and on makes it refresh its currency, which the plain display
    // follows at once. Gems already stand at 7 but keep showing "00", which proves the refresh is
    // limited to Gold.
    f.counting->gameObject().SetActive(false);
    f.counting->gameObject().SetActive(true);
    EXPECT_EQ(Displays::Shown(f.plain->textDisplay), "1,234") << "another display of Gold refreshed";
    EXPECT_EQ(Displays::Shown(f.gems->textDisplay), "00") << "Gems did not change";
    // This display counts up to its value, so its text is read only once the count is over.
    ASSERT_TRUE(f.Until([&] { return !f.counting->counting(); }, 1.0));
    EXPECT_EQ(Displays::Shown(f.counting->tmpDisplay), "1,234");
}

TEST(CurrencyDisplay, ACountInterruptedByANewChangeEndsOnTheTrueBalance) {
    Displays f;
    f.Frames(2);
    // Large enough for the count to pass 1,000 within a few frames and so show a separator.
    CurrencyManager::Instance->AddCurrency(CT::Gold, 10000);
    f.Frames(4);  // part of the 0.15 s count
    ASSERT_TRUE(f.counting->counting());
    // Midway the text has a group separator, which the next count must read back.
    const std::string midway = f.counting->tmpDisplay->text();
    ASSERT_NE(midway.find(','), std::string::npos) << midway;
    CurrencyManager::Instance->SubCurrency(CT::Gold, 4000);
    f.Frames(1);
    // Arrives one frame into the count caused by the subtraction. The end must be 10,000 - 4,000 +
    // 2 = 6,002, whatever number was on screen when each count was cut off.
    CurrencyManager::Instance->AddCurrency(CT::Gold, 2);
    ASSERT_TRUE(f.Until([&] { return !f.counting->counting() && !f.alone->counting(); }, 1.0));
    EXPECT_EQ(Displays::Shown(f.counting->tmpDisplay), "6,002");
    EXPECT_EQ(Displays::Shown(f.alone->tmpDisplay), "6,002");
    // A balance set without an event during a count still ends the count on the truth.
    CurrencyManager::Instance->AddCurrency(CT::Gold, 8);
    f.Frames(2);
    // The running count was heading for 6,002 + 8 = 6,010. Ending on 77 shows that the last step
    // takes the manager's balance and not the target the count began with.
    CurrencyManager::Instance->SetCurrency(CT::Gold, 77);
    ASSERT_TRUE(f.Until([&] { return !f.counting->counting(); }, 1.0));
    EXPECT_EQ(Displays::Shown(f.counting->tmpDisplay), "77");
}

TEST(CurrencyDisplay, ARichTextWithoutANumberIsLeftAloneButTheAloneDisplayWritesTheBalanceFirst) {
    // "Gold!" cannot be read as a number, so the counting display has no value to start from and
    // leaves the text alone. The lone display first writes the saved 40 over it and can then count
    // to 40 + 2 = 42.
    Displays f("Gold!", 40);
    f.Frames(2);
    CurrencyManager::Instance->AddCurrency(CT::Gold, 2);
    f.Frames(20);
    EXPECT_EQ(Displays::Shown(f.counting->tmpDisplay), "Gold!");
    EXPECT_EQ(Displays::Shown(f.alone->tmpDisplay), "42");
}

}  // namespace
}  // namespace menagerie
