// Every menu on a small and a tall phone, with a notch and a home bar: buttons inside the safe
// area, thumb-sized and apart; texts big enough to read at arm's length and translated.
#include <set>

#include "game/services/i18n_manager.h"
#include "menus_fixture.h"
#include "support/screen_layout.h"
#include "ui/canvas.h"
#include "ui/rect_transform.h"
#include "ui/safe_area.h"

namespace menagerie {
namespace {

// A phone screen is about 6.8 cm wide: a thumb needs 9 mm, a text at arm's length 3.5 mm.
constexpr float kScreenWidthMm = 68.0f;
constexpr float kThumbMm = 9.0f;
constexpr float kTextMm = 3.5f;

const char* const kMenus[] = {"MenuHome",     "MenuGame",  "MenuWin",    "MenuLose",
                              "MenuHavreBag", "MenuFront", "NewMonPopup"};

TEST(MenuLayout, FitsSmallAndTallPhonesWithThumbSizedButtonsAndReadableTexts) {
    const Phone phones[] = {{540, 960, {}}, {1080, 2400, {0, 110, 0, 70}}, {1080, 2400, {}}};
    for (const Phone& phone : phones) {
        SCOPED_TRACE(std::to_string(phone.width) + "x" + std::to_string(phone.height));
        ScreenScope screen(phone);
        MenusFixture f(false);
        f.Frames(1);
        const eng::Rect safe = eng::ScreenSafeArea();
        const float pxPerMm = static_cast<float>(phone.width) / kScreenWidthMm;
        for (const char* name : kMenus) {
            SCOPED_TRACE(name);
            eng::GameObject* menu = f.scene->Find(std::string("/Canvas/") + name);
            ASSERT_NE(menu, nullptr);
            menu->SetActive(true);
            // Hidden parts of a menu count too: the front layer's open button, the price texts.
            std::vector<eng::Button*> buttons = menu->GetComponentsInChildren<eng::Button>(true);
            ASSERT_FALSE(buttons.empty());
            std::vector<eng::Rect> rects;
            for (eng::Button* b : buttons) {
                const eng::Rect r = b->GetComponent<eng::RectTransform>()->GetScreenRect();
                EXPECT_TRUE(Inside(r, safe)) << b->gameObject().Path();
                EXPECT_GE(r.height, kThumbMm * pxPerMm) << b->gameObject().Path();
                EXPECT_GE(r.width, kThumbMm * pxPerMm) << b->gameObject().Path();
                for (const eng::Rect& other : rects) EXPECT_FALSE(Overlap(r, other)) << b->gameObject().Path();
                rects.push_back(r);
            }
            const float scale = f.scene->Find("/Canvas")->GetComponent<eng::Canvas>()->ScaleFactor();
            for (eng::Text* t : menu->GetComponentsInChildren<eng::Text>(true)) {
                EXPECT_GE(t->fontSize * scale, kTextMm * pxPerMm) << t->gameObject().Path();
                const eng::Rect r = t->GetComponent<eng::RectTransform>()->GetScreenRect();
                EXPECT_TRUE(Inside(r, safe)) << t->gameObject().Path();
            }
            menu->SetActive(false);
        }
    }
}

TEST(MenuLayout, EveryWordOfTheMenusComesInEnglishAndFrench) {
    MenusFixture f(false);
    f.Frames(1);
    std::vector<I18nText*> texts;
    for (const char* name : kMenus) {
        eng::GameObject* menu = f.scene->Find(std::string("/Canvas/") + name);
        menu->SetActive(true);
        for (I18nText* t : menu->GetComponentsInChildren<I18nText>(true)) texts.push_back(t);
        // Any other text shows a number: a balance, a price, an amount.
        for (eng::Text* t : menu->GetComponentsInChildren<eng::Text>(true)) {
            if (t->GetComponent<I18nText>()) continue;
            EXPECT_TRUE(ParseBalance(t->text())) << t->gameObject().Path();
        }
    }
    ASSERT_GT(texts.size(), 20u);
    I18nManager* i18n = OVManager::Instance->i18nManager();
    ASSERT_EQ(i18n->currentLanguage(), "EN");
    std::vector<std::string> english;
    for (I18nText* t : texts) {
        EXPECT_NE(t->text(), t->key) << t->key << " has no English text";
        english.push_back(t->GetComponent<eng::Text>()->text());
    }
    i18n->NextLanguages();
    ASSERT_EQ(i18n->currentLanguage(), "FR");
    std::set<std::string> same;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& fr = texts[i]->GetComponent<eng::Text>()->text();
        EXPECT_NE(fr, texts[i]->key);
        if (fr == english[i]) same.insert(fr);
    }
    // Words French writes as English does.
    EXPECT_TRUE(same.empty() || same == std::set<std::string>{"OK"}) << *same.begin();
}

}  // namespace
}  // namespace menagerie
