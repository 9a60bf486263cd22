#include "report/ucSetupReportBuilderBase.h"

#include "control/ubController.h"
#include "core/uLangText.h"
#include "report/ucSetupReportError.h"

#include <QTime>
#include <cmath>
#include <cstdlib>

namespace quv {

namespace {

// Clears the held controller when the build leaves, also by an exception.
struct ControllerHold {
    TController*& held;
    ControllerHold(TController*& slot, TController* controller) : held(slot) { held = controller; }
    ~ControllerHold() { held = nullptr; }
};

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Digits and decimal exponent of a value rounded to `digits` significant digits: 0.1 with 15
// gives ("100000000000000", -1).
struct Decimal {
    bool negative = false;
    QString digits;
    int exponent = 0;
};

Decimal toDecimal(double value, int digits)
{
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    const QString e = QString::number(std::fabs(value), 'e', digits - 1); // "1.00000000000000e-01"
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    d.digits = e.left(ePos).remove(QLatin1Char('.'));
    d.exponent = e.mid(ePos + 1).toInt();
    return d;
}

QString trimZeros(QString digits)
{
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return digits;
}

QString exponentForm(const Decimal& d, QChar separator)
{
    const QString digits = trimZeros(d.digits);
    QString text = digits.left(1);
    if (digits.size() > 1)
        text += separator + digits.mid(1);
    text += QLatin1Char('E') + QString::number(d.exponent);
    return d.negative ? QLatin1Char('-') + text : text;
}

// The decimal digits placed around the point, trailing zeros of the fraction dropped.
QString fixedForm(const Decimal& d, QChar separator)
{
    QString intPart;
    QString fraction;
    if (d.exponent >= 0) {
        intPart = d.digits.left(d.exponent + 1).leftJustified(d.exponent + 1, QLatin1Char('0'));
        fraction = d.digits.mid(d.exponent + 1);
    } else {
        intPart = QStringLiteral("0");
        fraction = QString(-d.exponent - 1, QLatin1Char('0')) + d.digits;
    }
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const QString text = fraction.isEmpty() ? intPart : intPart + separator + fraction;
    return d.negative ? QLatin1Char('-') + text : text;
}

QString longTimeOf(std::int64_t seconds)
{
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    return FormatSettings().Locale.toString(time, QtDateTimePattern(FormatSettings().LongTimeFormat));
}

} // namespace

void TSetupReportBuilderBase::Build(TController* AController, const TBaseQUV* inQUV, TSetupReportDocument* ADocument)
{
    if (!AController)
        throw ESetupReport(QStringLiteral("Setup report export requires a controller."));
    if (!inQUV)
        throw ESetupReport(QStringLiteral("Setup report export requires an QUV snapshot."));
    if (!ADocument)
        throw ESetupReport(QStringLiteral("Setup report export requires a report document."));
    const ControllerHold hold(FController, AController);
    BuildDocument(*inQUV, *ADocument);
}

void TSetupReportBuilderBase::MarkSectionNotLoaded(TSetupReportSection& ASection)
{
    ASection.MarkAsPlaceholder(LoadLangText(ltThisDataHasNotBeen), false);
}

bool TSetupReportBuilderBase::IsSectionLoaded(const QString& ASectionName) const
{
    if (!FController)
        return false;
    const TSectionsList& sections = FController->Sections();
    for (int i = 0; i < sections.Count(); ++i) {
        const TSection& section = *sections.getItem(i);
        if (section.Name.compare(ASectionName, Qt::CaseInsensitive) == 0)
            return section.isRead;
    }
    return false;
}

TSetupReportTableBlock& TSetupReportBuilderBase::AddKeyValueTable(TSetupReportSection& ASection, const QString& ATitle)
{
    TSetupReportTableBlock& table = ASection.AddTable(ATitle, srtsKeyValue, {});
    table.AddColumn(QString(), 36, srtaLeft);
    table.AddColumn(QString(), 64, srtaLeft);
    table.ShowHeader = false;
    return table;
}

TSetupReportTableBlock& TSetupReportBuilderBase::AddGridTable(TSetupReportSection& ASection, const QString& ATitle,
                                                              const QStringList& AHeaders)
{
    return ASection.AddTable(ATitle, srtsGrid, AHeaders);
}

TSetupReportTableBlock& TSetupReportBuilderBase::AddCompactGridTable(TSetupReportSection& ASection,
                                                                     const QString& ATitle,
                                                                     const QStringList& AHeaders)
{
    return ASection.AddTable(ATitle, srtsCompactGrid, AHeaders);
}

TSetupReportTableRow& TSetupReportBuilderBase::AddCheckboxRow(TSetupReportTableBlock& ABlock, const QString& ACaption,
                                                              bool AChecked)
{
    TSetupReportTableRow& row = ABlock.AddRow({ACaption, CheckboxText(AChecked)});
    MarkCellCheckbox(&row, 1, AChecked);
    return row;
}

QString TSetupReportBuilderBase::CheckboxText(bool AChecked)
{
    return AChecked ? QString(QChar(0x2611)) : QString(QChar(0x2610));
}

void TSetupReportBuilderBase::SetCellKind(TSetupReportTableRow* ARow, int AIndex, TSetupReportCellKind AKind,
                                          const QColor& ASwatchColor)
{
    if (ARow)
        ARow->SetCellPresentation(AIndex, AKind, ASwatchColor);
}

void TSetupReportBuilderBase::MarkCellCheckbox(TSetupReportTableRow* ARow, int AIndex, bool AChecked)
{
    SetCellKind(ARow, AIndex, AChecked ? srckCheckboxChecked : srckCheckboxUnchecked);
}

void TSetupReportBuilderBase::MarkFilledCellsMetric(TSetupReportTableRow* ARow)
{
    if (!ARow)
        return;
    for (int i = 0; i < ARow->ColumnCount(); ++i)
        if (!ARow->ValueAt(i).trimmed().isEmpty())
            MarkCellMetric(ARow, i);
}

QString TSetupReportBuilderBase::FormatTimeDifference(bool AValid, std::int32_t ASeconds)
{
    if (!AValid)
        return QStringLiteral("?");
    // In 64 bits: the magnitude of the smallest 32-bit value does not fit 32 bits.
    const std::int64_t seconds = ASeconds;
    const std::int64_t magnitude = std::llabs(seconds);
    if (magnitude < 100)
        return QString::number(seconds) + QLatin1Char('s');
    if (magnitude >= 86400)
        return QLatin1Char('>') + QString::number(seconds / 3600) + QLatin1Char('h');
    if (seconds < 0)
        return QLatin1Char('-') + longTimeOf(magnitude);
    return longTimeOf(seconds);
}

QString TSetupReportBuilderBase::RecordStateText(bool AHasRecordInfo, int AState, int ARecCtrl)
{
    if (!AHasRecordInfo && (AState & 0x01) != 0)
        return LoadLangText(ltInactive_282);
    if ((ARecCtrl & 0x02) != 0)
        return LoadLangText(ltRecording_281);
    if ((ARecCtrl & 0x01) != 0)
        return LoadLangText(ltArmed);
    return LoadLangText(ltInactive_282);
}

QString TSetupReportBuilderBase::NumberText(double AValue)
{
    if (!std::isfinite(AValue))
        return nonFiniteText(AValue);
    const QChar separator = FormatSettings().DecimalSeparator;
    if (AValue == 0)
        return QStringLiteral("0");
    const Decimal d = toDecimal(AValue, 15);
    if (d.exponent >= 15 || d.exponent < -5)
        return exponentForm(d, separator);
    return fixedForm(d, separator);
}

QString TSetupReportBuilderBase::ReadingText(double AValue)
{
    if (!std::isfinite(AValue))
        return nonFiniteText(AValue);
    const QChar separator = FormatSettings().DecimalSeparator;
    if (std::fabs(AValue) >= 1e6)
        return exponentForm(toDecimal(AValue, 6), separator);
    const double rounded = QString::number(AValue, 'g', 6).toDouble();
    QString text = QString::number(rounded, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return text.replace(QLatin1Char('.'), separator);
}

} // namespace quv
