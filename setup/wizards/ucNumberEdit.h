#pragma once
// Number fields of the setup dialogs. A field takes "." and "," alike as its decimal point (no
// field has digit grouping) and shows numbers with the program's separator. Nothing typed is
// dropped while typing: a text the field cannot read is refused when the dialog commits, with a
// message naming the field, and never turned into another number.

#include <QString>
#include <limits>
#include <optional>

class QLineEdit;

namespace quv {

// What a field takes. Every value ends in a logger's 4-byte float or in a smaller integer, so
// the default range is the float's; a field of whole numbers says so by 0 decimals.
struct TNumberRule {
    bool negative = true;  // a minus sign allowed
    int decimals = -1;     // at most this many decimals; -1 for any
    double minimum = -static_cast<double>(std::numeric_limits<float>::max());
    double maximum = static_cast<double>(std::numeric_limits<float>::max());
};
// Whole seconds and counts that the logger keeps in a byte.
inline constexpr TNumberRule kByteRule{false, 0, 0, 255};

// The number as the program shows it: up to 15 significant digits, never an exponent (a field
// would refuse it once the user edits it).
QString NumberText(double value);
// The number of a field's text under the rule: an optional sign, digits with at most one "." or
// "," and at least one digit; none for any other text and for a value outside the rule.
std::optional<double> NumberOf(const QString& text, const TNumberRule& rule = {});
// Why the field's text is refused, naming the field by its caption; empty when the rule takes it.
QString NumberProblem(const QString& text, const QString& caption, const TNumberRule& rule = {});
// Shows the value in the edit as the text, and keeps the value itself: while the text stays as
// shown, the field gives back that exact value, however few decimals the text has.
void ShowNumber(QLineEdit& edit, double value, const QString& text);
void ShowNumber(QLineEdit& edit, double value);
// The field's number: the value shown while the text is untouched, else its text's under the rule.
std::optional<double> NumberOfField(const QLineEdit& edit, const TNumberRule& rule = {});
// The problem of the field's text, none while it is untouched.
QString NumberFieldProblem(const QLineEdit& edit, const QString& caption, const TNumberRule& rule = {});
// Shows the problem of the field's text and puts the focus on the edit; false when there is none.
bool RefuseNumberField(QLineEdit& edit, const QString& caption, const TNumberRule& rule = {});

} // namespace quv
