/*
 * Turns the text of number fields into doubles and doubles into text. ShowNumber leaves two
 * dynamic properties on the line edit: the value and the text it set for it. While the edit still
 * holds that text, reading returns the stored value and the rule is not consulted; once the text
 * differs, it is parsed and checked against the rule. The functions that report a problem ask the
 * same question first, so a field that can be read is not refused.
 */
#include "setup/wizards/ucNumberEdit.h"

#include "core/uLangText.h"
#include "core/ucQuvDlg.h"

#include <QLineEdit>
#include <QVariant>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace quv {
namespace {

constexpr TNumberRule kAnyNumber{};
const char* const kShownValue = "shownNumber";
const char* const kShownText = "shownNumberText";

// Only the texts are compared, so a user who edits the field and then types the shown text back
// gets the stored value again.
std::optional<double> shownValue(const QLineEdit& edit)
{
    // An edit that ShowNumber has not touched lacks the property; the invalid variant then sends
    // the caller to the text.
    const QVariant text = edit.property(kShownText);
    if (!text.isValid() || edit.text() != text.toString())
        return std::nullopt;
    return edit.property(kShownValue).toDouble();
}

// The text as the C locale reads it, or none where its form is not a plain decimal number.
std::optional<double> plainNumber(const QString& text, const TNumberRule& rule)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(([+-]?)(\d*)(?:[.,](\d*))?)")));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    // The pattern alone also matches an empty text, "-" and "."; a digit on either side is enough,
    // so ".5" and "5." pass.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    // The sign itself is refused, so "-0" fails such a rule too.
    if (!rule.negative && m.captured(1) == QLatin1String("-"))
        return std::nullopt;
    // Typed digits are counted, not their worth: with 0 decimals "1." passes and "1.0" does not.
    if (rule.decimals >= 0 && m.capturedLength(3) > rule.decimals)
        return std::nullopt;
    // Both sides are padded so that the C locale gets a complete decimal: ",5" becomes "0.50" and
    // "7." becomes "7.0".
    const QString normal = m.captured(1) + (m.capturedLength(2) ? m.captured(2) : QStringLiteral("0"))
                           + QLatin1Char('.') + m.captured(3) + QLatin1Char('0');
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool hasOwnRange(const TNumberRule& rule)
{
    return rule.minimum != kAnyNumber.minimum || rule.maximum != kAnyNumber.maximum;
}

} // namespace

QString NumberText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Fixed notation with as many decimals as 15 significant digits need.
        const int magnitude = value == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
        // For 2e-5 the magnitude is -5, which gives 19 decimals, and trimming leaves 0.00002. For
        // 2e15 it is 15 and the count stops at 0.
        text = QString::number(value, 'f', std::max(0, 14 - magnitude));
        // Without a point the zeros at the end belong to a whole number and must stay.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    return text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

std::optional<double> NumberOf(const QString& text, const TNumberRule& rule)
{
    const std::optional<double> value = plainNumber(text, rule);
    if (!value || *value < rule.minimum || *value > rule.maximum)
        return std::nullopt;
    return value;
}

QString NumberProblem(const QString& text, const QString& caption, const TNumberRule& rule)
{
    const QString name = caption.trimmed();
    const std::optional<double> value = plainNumber(text, rule);
    if (value && *value >= rule.minimum && *value <= rule.maximum)
        return {};
    // Beyond the float's range a value is as unreadable as any other text; a field's own range
    // is named.
    if (!value || !hasOwnRange(rule))
        return LoadLangText(ltPleaseEnterANumberFor).replace(QStringLiteral("%s"), name);
    // One call fills the three places in a single pass, so a "%2" inside a caption is not
    // replaced.
    return LoadLangText(ltPleaseEnterANumberFromTo)
        .arg(name, NumberText(rule.minimum), NumberText(rule.maximum));
}

void ShowNumber(QLineEdit& edit, double value, const QString& text)
{
    // The text goes in before the properties, so a slot on the edit's textChanged signal still
    // meets the previous pair.
    edit.setText(text);
    edit.setProperty(kShownValue, value);
    edit.setProperty(kShownText, text);
}

void ShowNumber(QLineEdit& edit, double value)
{
    ShowNumber(edit, value, NumberText(value));
}

std::optional<double> NumberOfField(const QLineEdit& edit, const TNumberRule& rule)
{
    if (const std::optional<double> shown = shownValue(edit))
        return shown;
    return NumberOf(edit.text(), rule);
}

QString NumberFieldProblem(const QLineEdit& edit, const QString& caption, const TNumberRule& rule)
{
    return shownValue(edit) ? QString() : NumberProblem(edit.text(), caption, rule);
}

bool RefuseNumberField(QLineEdit& edit, const QString& caption, const TNumberRule& rule)
{
    const QString problem = NumberFieldProblem(edit, caption, rule);
    if (problem.isEmpty())
        return false;
    QuvDlg().ShowErrMsg(problem);
    edit.setFocus();
    return true;
}

} // namespace quv
