#include "setup/wizards/ucNumberEdit.h"

#include "core/uLangText.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

namespace quv {
namespace {

QChar separator()
{
    return FormatSettings().DecimalSeparator;
}

} // namespace

void SetNumberMask(QLineEdit& edit)
{
    const QString sep = QRegularExpression::escape(QString(separator()));
    edit.setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d*") + sep + QStringLiteral("{0,1}\\d*")), &edit));
}

QString NumberText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Fixed notation with as many decimals as 15 significant digits need.
        const int magnitude = value == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
        text = QString::number(value, 'f', std::max(0, 14 - magnitude));
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    return text.replace(QLatin1Char('.'), separator());
}

std::optional<double> NumberOf(const QString& text)
{
    QString plain = text.trimmed();
    plain.replace(separator(), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace quv
