/*
 * Builds, edits and empties the tree of sections, blocks, columns and rows that makes up a report.
 * Adding goes down from document to section to block to row, and the add calls other than
 * AddColumn return the new node for the caller to fill in further. Nodes live on the heap behind
 * unique pointers, so such a reference stays valid while siblings are added and ends when the
 * parent drops the node. Cell access by index is forgiving: reads out of range give defaults and
 * writes do nothing.
 */
#include "report/ucSetupReportModel.h"

namespace quv {

// Kinds and swatches are sized from the value list, so the one check in inRange, which looks at
// FValues only, guards all three arrays.
TSetupReportTableRow::TSetupReportTableRow(const QStringList& AValues)
    : FValues(AValues),
      FCellKinds(static_cast<std::size_t>(AValues.size()), srckText),
      FSwatchColors(static_cast<std::size_t>(AValues.size()), clNone)
{
}

QString TSetupReportTableRow::ValueAt(int Index) const
{
    return inRange(Index) ? FValues.at(Index) : QString();
}

void TSetupReportTableRow::SetValueAt(int Index, const QString& AValue)
{
    if (inRange(Index))
        FValues[Index] = AValue;
}

TSetupReportCellKind TSetupReportTableRow::KindAt(int Index) const
{
    return inRange(Index) ? FCellKinds[static_cast<std::size_t>(Index)] : srckText;
}

QColor TSetupReportTableRow::SwatchColorAt(int Index) const
{
    return inRange(Index) ? FSwatchColors[static_cast<std::size_t>(Index)] : clNone;
}

void TSetupReportTableRow::SetCellPresentation(int Index, TSetupReportCellKind AKind, const QColor& ASwatchColor)
{
    if (!inRange(Index))
        return;
    FCellKinds[static_cast<std::size_t>(Index)] = AKind;
    FSwatchColors[static_cast<std::size_t>(Index)] = ASwatchColor;
}

// ---------------------------------------------------------------------------------------------

void TSetupReportTableBlock::AddColumn(const QString& ACaption, int AWeight, TSetupReportTextAlign AAlignment)
{
    FColumns.push_back(std::make_unique<TSetupReportTableColumn>(ACaption, AWeight, AAlignment));
}

TSetupReportTableRow& TSetupReportTableBlock::AddRow(const QStringList& AValues)
{
    FRows.push_back(std::make_unique<TSetupReportTableRow>(AValues));
    return *FRows.back();
}

void TSetupReportTableBlock::SetColumnWeights(const std::vector<int>& AWeights)
{
    // Weights beyond the last column are ignored. Three columns given {2, 1} end with 2, 1 and 0,
    // so a short list also resets old weights.
    for (std::size_t i = 0; i < FColumns.size(); ++i)
        FColumns[i]->Weight = i < AWeights.size() ? AWeights[i] : 0;
}

// ---------------------------------------------------------------------------------------------

TSetupReportNoteBlock& TSetupReportSection::AddNote(const QString& AText, const QString& ATitle)
{
    auto block = std::make_unique<TSetupReportNoteBlock>(ATitle, AText);
    // The reference is taken before the move, because block is null once the section owns the
    // object.
    TSetupReportNoteBlock& result = *block;
    FBlocks.push_back(std::move(block));
    return result;
}

TSetupReportTableBlock& TSetupReportSection::AddTable(const QString& ATitle, TSetupReportTableStyle AStyle,
                                                      const QStringList& AHeaders)
{
    auto block = std::make_unique<TSetupReportTableBlock>(ATitle, AStyle);
    for (const QString& header : AHeaders)
        block->AddColumn(header, 0, srtaLeft);
    block->ShowHeader = !AHeaders.isEmpty();
    TSetupReportTableBlock& result = *block;
    FBlocks.push_back(std::move(block));
    return result;
}

bool TSetupReportSection::IsVisible(TSetupReportRenderTarget ATarget) const
{
    return ATarget == srrtExport ? ExportVisible : PreviewVisible;
}

void TSetupReportSection::MarkAsPlaceholder(const QString& AText, bool AExportVisible)
{
    // References to the old blocks dangle from here on.
    FBlocks.clear();
    State = srssPlaceholder;
    PlaceholderText = AText;
    PreviewVisible = true;
    ExportVisible = AExportVisible;
    StartsOnNewPage = true;
}

// ---------------------------------------------------------------------------------------------

TSetupReportSection& TSetupReportDocument::AddSection(const QString& ATitle)
{
    FSections.push_back(std::make_unique<TSetupReportSection>(ATitle));
    return *FSections.back();
}

void TSetupReportDocument::Clear()
{
    // This destroys the blocks, columns and rows below the sections too, so references handed out
    // earlier must no longer be used.
    FSections.clear();
    for (QString* text : {&ReportTitle, &DeviceDisplayName, &SerialNumber, &VersionText, &GeneratedAtText,
                          &FooterText, &TemplateName, &CoverHeroSvgResourceName})
        text->clear();
}

} // namespace quv
