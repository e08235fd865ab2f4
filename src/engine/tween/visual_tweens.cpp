/*
 * Each tween is built from a getter and a setter on the widget or material, handed to To or
 * ToAlpha together with the object itself as the target. The lambdas copy a plain pointer, so the
 * object must stay alive for as long as they can run. The integer counter goes through the
 * DOCounter overload that takes a callback, which turns each value into label text.
 */
#include "tween/visual_tweens.h"

#include <string>

#include "renderdata/material.h"
#include "ui/canvas_group.h"
#include "ui/image.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace eng {

Tween DOColor(Graphic& graphic, const color& end, float duration) {
    Graphic* g = &graphic;
    return To(
        graphic, [g] { return g->color(); }, [g](const color& c) { g->SetColor(c); }, end, duration);
}

Tween DOFade(Graphic& graphic, float endAlpha, float duration) {
    Graphic* g = &graphic;
    return ToAlpha(
        graphic, [g] { return g->color(); }, [g](const color& c) { g->SetColor(c); }, endAlpha, duration);
}

Tween DOFade(CanvasGroup& group, float endAlpha, float duration) {
    CanvasGroup* g = &group;
    return To(
        group, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha, duration);
}

Tween DOFillAmount(Image& image, float end, float duration) {
    Image* i = &image;
    return To(
        image, [i] { return i->fillAmount(); }, [i](float v) { i->SetFillAmount(v); }, end, duration);
}

Tween DOValue(Slider& slider, float end, float duration) {
    Slider* s = &slider;
    return To(
        slider, [s] { return s->value(); }, [s](float v) { s->SetValue(v); }, end, duration);
}

Tween DOCounter(Text& text, int from, int to, float duration, bool addThousandsSeparator) {
    Text* t = &text;
    return DOCounter(text, from, to, duration, [t, addThousandsSeparator](int v) {
        t->SetText(addThousandsSeparator ? FormatWithThousands(v) : std::to_string(v));
    });
}

Tween DOColor(Material& material, const color& end, float duration) {
    Material* m = &material;
    return To(
        material, [m] { return m->color(); }, [m](const color& c) { m->SetColor(c); }, end, duration);
}

Tween DOColor(Material& material, const color& end, std::string_view property, float duration) {
    Material* m = &material;
    // Each lambda owns a std::string copy of the name, because the characters behind the view may
    // be gone by the time the tween runs.
    return To(
        material, [m, p = std::string(property)] { return m->GetColor(p); },
        [m, p = std::string(property)](const color& c) { m->SetColor(p, c); }, end, duration);
}

Tween DOFade(Material& material, float endAlpha, float duration) {
    Material* m = &material;
    return ToAlpha(
        material, [m] { return m->color(); }, [m](const color& c) { m->SetColor(c); }, endAlpha, duration);
}

std::string FormatWithThousands(long long value) {
    const bool negative = value < 0;
    // Through unsigned so the most negative value has a magnitude too.
    const auto bits = static_cast<unsigned long long>(value);
    // Unsigned subtraction wraps modulo 2^64, so for -5 the bits are 2^64 - 5 and 0 - bits gives
    // 5.
    const std::string digits = std::to_string(negative ? 0ull - bits : bits);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three: "1234567" gets them at i = 1 (6 left) and i = 4 (3 left). The i > 0 test keeps
        // "123" from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace eng
