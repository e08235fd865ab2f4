/*
 * Builds small interface pieces from engine objects: canvases, rects, coloured panels, labels,
 * buttons and toggles. Node and Fill create the child objects, and the larger helpers stack
 * graphics and components on them. The references returned point to objects the scene created
 * under the given parent, so a caller sets further properties on them directly.
 */
#include "game/services/services_ui.h"

#include "game/services/i18n_manager.h"
#include "scene/scene.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/rect_transform.h"
#include "ui/text.h"
#include "ui/toggle.h"

namespace menagerie::services_ui {

namespace {
constexpr int kUILayer = 5;
}

void MakeCanvas(eng::GameObject& g, int sortingOrder) {
    g.layer = kUILayer;
    eng::Canvas& c = g.AddComponent<eng::Canvas>();
    c.sortingOrder = sortingOrder;
}

eng::GameObject& Node(eng::GameObject& parent, const char* name, eng::vec2 center, eng::vec2 size) {
    eng::GameObject& g = parent.scene().CreateObject(name, &parent.transform());
    g.layer = kUILayer;
    eng::RectTransform& rt = g.AddComponent<eng::RectTransform>();
    rt.anchoredPosition = center;
    rt.sizeDelta = size;
    return g;
}

eng::GameObject& Fill(eng::GameObject& parent, const char* name) {
    eng::GameObject& g = parent.scene().CreateObject(name, &parent.transform());
    g.layer = kUILayer;
    // Stretch ties the rect to its parent, so no centre or size is passed.
    g.AddComponent<eng::RectTransform>().Stretch();
    return g;
}

eng::Image& Panel(eng::GameObject& g, const eng::color& c) {
    eng::Image& image = g.AddComponent<eng::Image>();
    image.SetColor(c);
    return image;
}

eng::Text& Label(eng::GameObject& parent, const char* name, const char* key, eng::vec2 center, eng::vec2 size,
                 float fontSize) {
    eng::GameObject& g = Node(parent, name, center, size);
    eng::Text& text = g.AddComponent<eng::Text>();
    text.fontSize = fontSize;
    // Text takes no pointer hits, so it does not block a control lying beneath it.
    text.raycastTarget = false;
    // A null or empty key adds no I18nText, which leaves the text to the code that asked for the
    // label.
    if (key && *key) g.AddComponent<I18nText>().SetKey(key);
    return text;
}

eng::Button& MakeButton(eng::GameObject& parent, const char* name, const char* key, eng::vec2 center, eng::vec2 size,
                        const eng::color& c) {
    eng::GameObject& g = Node(parent, name, center, size);
    Panel(g, c);
    eng::Button& button = g.AddComponent<eng::Button>();
    eng::GameObject& label = Fill(g, "Label");
    eng::Text& text = label.AddComponent<eng::Text>();
    text.raycastTarget = false;
    text.fontSize = 28.0f;
    if (key && *key) label.AddComponent<I18nText>().SetKey(key);
    return button;
}

// The box takes a square column at the left end and the label the rest. For a size of 300 x 40 the
// box is centred at -150 + 20 = -130 and is 28 wide; the label is 260 wide, centred at 20, so it
// runs from -110 to the right edge at 150.
eng::Toggle& MakeToggle(eng::GameObject& parent, const char* name, const char* key, eng::vec2 center, eng::vec2 size) {
    eng::GameObject& g = Node(parent, name, center, size);
    eng::Toggle& toggle = g.AddComponent<eng::Toggle>();
    eng::GameObject& box = Node(g, "Box", {-size.x / 2 + size.y / 2, 0.0f}, {size.y * 0.7f, size.y * 0.7f});
    toggle.targetGraphic = &Panel(box, eng::color::white());
    eng::GameObject& check = Node(box, "Check", {0.0f, 0.0f}, {size.y * 0.45f, size.y * 0.45f});
    eng::Image& mark = Panel(check, kButtonColor);
    // Lets a click on the tick reach the box behind it.
    mark.raycastTarget = false;
    toggle.graphic = &mark;
    Label(g, "Label", key, {size.y / 2, 0.0f}, {size.x - size.y, size.y}, 26.0f).alignment =
        eng::TextAnchor::MiddleLeft;
    return toggle;
}

}  // namespace menagerie::services_ui
