#pragma once
// Number fields of the setup dialogs: a mask of an optional minus sign, digits, at most one
// decimal separator and digits, where the separator is the program's (point or comma), and the
// conversions between a field's text and its number with that separator.

#include <QString>
#include <optional>

class QLineEdit;

namespace quv {

// Puts the number mask on the edit.
void SetNumberMask(QLineEdit& edit);
// The number as the program shows it: up to 15 significant digits, never an exponent (the mask
// would refuse it once the user edits the field).
QString NumberText(double value);
// The number of a field; none for a text the mask lets through but that is no number ("", "-",
// ".", "-.").
std::optional<double> NumberOf(const QString& text);

} // namespace quv
