#include "uikit/cp932_field_validator.h"

#include "uikit/qt_text.h"

namespace mireva::ui {

// Not the conversion of the meter's text, which would save "é" as "e" as Windows
// writes it: a field takes only what code page 932 holds as it is.
bool Cp932FieldValidator::holds(const QString& text) { return toSjExact(text).has_value(); }

QValidator::State Cp932FieldValidator::validate(QString& input, int&) const {
    if (input.contains(u',') || input.contains(u'\r') || input.contains(u'\n')) return Invalid;
    const std::optional<Sj> form = toSjExact(input);
    if (!form) return Invalid;
    const QString saved = fromSj(*form);
    // Code page 932 maps one character to one, so the cursor keeps its place.
    if (saved != input && saved.size() == input.size()) input = saved;
    return Acceptable;
}

}  // namespace mireva::ui
