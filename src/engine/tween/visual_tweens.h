// Tween shortcuts for interface widgets and materials, over the generic form in tween.h. Each
// tween's target is the widget or material itself, so DOKill(image) or DOKill(material) stops it.
#pragma once
#include <string>
#include <string_view>

#include "tween/tween.h"

namespace eng {

class CanvasGroup;
class Graphic;
class Image;
class Material;
class Slider;
class Text;

// Colour and alpha of an image or a text label.
Tween DOColor(Graphic& graphic, const color& end, float duration);
Tween DOFade(Graphic& graphic, float endAlpha, float duration);
Tween DOFade(CanvasGroup& group, float endAlpha, float duration);
Tween DOFillAmount(Image& image, float end, float duration);
// The slider's value, notifying its listeners as it moves.
Tween DOValue(Slider& slider, float end, float duration);
// Counts on a label from `from` to `to`, as "12,345" with thousands separators if asked.
Tween DOCounter(Text& text, int from, int to, float duration, bool addThousandsSeparator = true);
// The material's main colour ("_Color"), or a named colour property.
Tween DOColor(Material& material, const color& end, float duration);
Tween DOColor(Material& material, const color& end, std::string_view property, float duration);
Tween DOFade(Material& material, float endAlpha, float duration);

// "-1,234,567": the invariant way of writing thousands.
std::string FormatWithThousands(long long value);

}  // namespace eng
