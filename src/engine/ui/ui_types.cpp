/*
 * Registers the interface components, with their enums and small structs, in a type registry, so
 * that designer data can refer to them by string. One function does it in a single pass: sprite
 * types, then enums, then the structs ColorBlock and RectOffset, then the components. A base is
 * registered ahead of the types that name it with Base, so Graphic precedes Image and Selectable
 * precedes Button. Field ties a string to a member, while Property ties it to a getter and a
 * setter. Renaming a C++ member needs only its pointer changed here; changing a string changes the
 * name that data must use.
 */
#include "ui/ui_types.h"

#include "assets/type_registry.h"
#include "camera/camera.h"
#include "renderdata/renderdata_types.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/canvas_group.h"
#include "ui/event_system.h"
#include "ui/graphic.h"
#include "ui/image.h"
#include "ui/joystick.h"
#include "ui/layout_group.h"
#include "ui/raw_image.h"
#include "ui/rect_transform.h"
#include "ui/safe_area.h"
#include "ui/selectable.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/toggle.h"
#include "ui/toggle_group.h"

namespace eng {

// Values kept behind setters (a graphic's colour, a label's text, alphas, fill amounts, a slider's
// range and value, a toggle's state) are properties: the loader calls the setters, which clamp.
void RegisterUiTypes(TypeRegistry& reg) {
    RegisterSpriteTypes(reg);  // images show them

    // Each pair joins a data name to a C++ value. The compiler does not compare the two lists, so
    // an enumerator added to RenderMode without a row here still builds but has no registered
    // name.
    reg.Enum<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                        {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                        {"WorldSpace", RenderMode::WorldSpace}});
    reg.Enum<CanvasScaleMode>("CanvasScaleMode", {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                                  {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    // The fill entries of Image are registered whatever the type, so data can carry a fillAmount
    // for a Simple image too.
    reg.Enum<ImageType>("ImageType",
                        {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
    reg.Enum<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                        {"Vertical", FillMethod::Vertical},
                                        {"Radial360", FillMethod::Radial360}});
    // The nine names are three rows (Upper, Middle, Lower) times three columns (Left, Center,
    // Right).
    reg.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                        {"UpperCenter", TextAnchor::UpperCenter},
                                        {"UpperRight", TextAnchor::UpperRight},
                                        {"MiddleLeft", TextAnchor::MiddleLeft},
                                        {"MiddleCenter", TextAnchor::MiddleCenter},
                                        {"MiddleRight", TextAnchor::MiddleRight},
                                        {"LowerLeft", TextAnchor::LowerLeft},
                                        {"LowerCenter", TextAnchor::LowerCenter},
                                        {"LowerRight", TextAnchor::LowerRight}});
    // Bold and italic together are a value of their own, not two flags joined in data: a label
    // takes exactly one of these names.
    reg.Enum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                      {"Bold", FontStyle::Bold},
                                      {"Italic", FontStyle::Italic},
                                      {"BoldAndItalic", FontStyle::BoldAndItalic}});
    // One transition is chosen at a time, but Selectable registers both colors and pressedScale,
    // so the settings of the one not chosen can stay in the data.
    reg.Enum<Transition>(
        "Transition", {{"None", Transition::None}, {"ColorTint", Transition::ColorTint}, {"Scale", Transition::Scale}});
    reg.Enum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                  {"RightToLeft", SliderDirection::RightToLeft},
                                                  {"BottomToTop", SliderDirection::BottomToTop},
                                                  {"TopToBottom", SliderDirection::TopToBottom}});
    reg.Enum<GridConstraint>("GridConstraint", {{"Flexible", GridConstraint::Flexible},
                                                {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                                {"FixedRowCount", GridConstraint::FixedRowCount}});
    reg.Enum<AxisOptions>(
        "AxisOptions",
        {{"Both", AxisOptions::Both}, {"Horizontal", AxisOptions::Horizontal}, {"Vertical", AxisOptions::Vertical}});

    // A struct is registered so that it can be the value of a component's field, here the colors
    // of Selectable, and so it comes before the components.
    reg.Struct<ColorBlock>("ColorBlock")
        .Field("normalColor", &ColorBlock::normalColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier);
    // The sides are separate entries, so uneven padding such as left 10 and right 20 can be given.
    reg.Struct<RectOffset>("RectOffset")
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);

    // The canvas entries are plain fields, with no setter to run on loading, so nothing in this
    // table limits a planeDistance or scaleFactor.
    reg.Component<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("raycastTarget", &Canvas::raycastTarget);
    // feedbackScale is the buttons' press feedback, set while running.
    reg.Component<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("ignoreLayout", &RectTransform::ignoreLayout);
    // The three flags are written to their members, while alpha passes through SetAlpha. A new
    // limit on alpha belongs in that setter, where loading meets it as well.
    reg.Component<CanvasGroup>("CanvasGroup")
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha);

    // Shared root of Image, RawImage and Text: its two entries are listed once here and not
    // repeated in the derived types.
    reg.Component<Graphic>("Graphic")
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Property("color", &Graphic::color, &Graphic::SetColor);
    // Of the image's own entries only fillAmount has a setter. A new member that needs clamping or
    // other work on change should be a Property like it, since a Field bypasses setters.
    reg.Component<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
    // Takes a texture and a rectangle where Image takes a sprite, so it shares the Graphic entries
    // but none of the fill settings.
    reg.Component<RawImage>("RawImage")
        .Base<Graphic>()
        .Field("texture", &RawImage::texture)
        .Field("uvRect", &RawImage::uvRect);
    // The string is a property and the styling is plain fields. It is listed after them, so
    // applying the entries in this order calls SetText with the font, size and wrapping already in
    // place.
    reg.Component<Text>("Text")
        .Base<Graphic>()
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("fontStyle", &Text::fontStyle)
        .Field("richText", &Text::richText)
        .Field("wordWrap", &Text::wordWrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Property("text", &Text::text, &Text::SetText);

    // Shared root of Button, Slider and Toggle. Its interactable is a different member from the
    // one on CanvasGroup, and data sets the two independently.
    reg.Component<Selectable>("Selectable")
        .Field("interactable", &Selectable::interactable)
        .Field("transition", &Selectable::transition)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("colors", &Selectable::colors)
        .Field("pressedScale", &Selectable::pressedScale);
    // Adds no entries: what a designer can set on a button is what Selectable offers.
    reg.Component<Button>("Button").Base<Selectable>();
    // The order of the properties matters. With a range of 0 to 100 and a value of 30, setting the
    // value while the maximum still stood at 1 would clamp it to 1, and raising the maximum later
    // would not bring the 30 back.
    reg.Component<Slider>("Slider")
        .Base<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        // The value after its range and rounding, which clamp it.
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValueWithoutNotify);
    // Loading uses SetIsOnWithoutNotify, as the slider uses SetValueWithoutNotify, to keep
    // restoring a state apart from a change that listeners should hear about.
    reg.Component<Toggle>("Toggle")
        .Base<Selectable>()
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group)
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
    // Membership is stored on the other side, in the group field of a toggle, so no list of
    // toggles is registered here.
    reg.Component<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);

    // Root of two branches: rows and columns on one side, the grid on the other.
    reg.Component<LayoutGroup>("LayoutGroup")
        .Field("padding", &LayoutGroup::padding)
        .Field("childAlignment", &LayoutGroup::childAlignment);
    // Middle layer for what rows and columns share. Width and height have separate control and
    // expand flags, so a layout can force its children wide while leaving their height alone.
    reg.Component<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup")
        .Base<LayoutGroup>()
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
    // The row and the column differ in type only: neither adds an entry, so a setting added to
    // their shared base reaches both.
    reg.Component<HorizontalLayoutGroup>("HorizontalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    reg.Component<VerticalLayoutGroup>("VerticalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    // The grid derives straight from LayoutGroup, so its spacing is a separate member from the row
    // and column one. A fixed constraint goes with its number in constraintCount, for example
    // FixedColumnCount with 3.
    reg.Component<GridLayoutGroup>("GridLayoutGroup")
        .Base<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);

    // Names no base, so the entries listed here are its whole set; a new joystick setting has to
    // be added to this list to be open to designers.
    reg.Component<Joystick>("Joystick")
        .Field("background", &Joystick::background)
        .Field("handle", &Joystick::handle)
        .Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone)
        .Field("axisOptions", &Joystick::axisOptions)
        .Field("dynamic", &Joystick::dynamic)
        .Field("hideWhenReleased", &Joystick::hideWhenReleased)
        .Field("keyboard", &Joystick::keyboard);
    // The axes are separate switches, so an element can conform on one and not the other, for
    // example conformY true with conformX false.
    reg.Component<SafeArea>("SafeArea").Field("conformX", &SafeArea::conformX).Field("conformY", &SafeArea::conformY);
    reg.Component<EventSystem>("EventSystem").Field("dragThreshold", &EventSystem::dragThreshold);
}

}  // namespace eng
