/*
 * Draws sections by filling a small set of reusable bands and showing each one as often as needed.
 * RenderSectionContent walks the blocks, and RenderTable walks the rows of a table; both compare
 * the free space with a measured height and call ContinueOnNewPage when it is too small. The
 * Prepare and Render helpers write text, style and height into a band, which must be shown before
 * the same band is filled again. CreateBands has to run on the current page first, and an engine
 * must be set.
 */
#include "report/ucSetupReportSectionRenderer.h"

#include "report/ucSetupReportTheme.h"

#include <QRegularExpression>

#include <cmath>

namespace quv {

namespace {

// The ballot boxes are not in Arial: the first of these that is installed draws them.
const QStringList kSymbolFamilies{QStringLiteral("Segoe UI Symbol"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Symbola")};

void place(TReportObject& o, double left, double top, double width, double height)
{
    o.Bounds = QRectF(left, top, width, height);
}

void setFont(TReportMemo& memo, double size, bool bold, const QColor& color)
{
    memo.Font.families = {QStringLiteral("Arial")};
    memo.Font.size = size;
    memo.Font.bold = bold;
    memo.Font.color = color;
}

void frameAll(TReportMemo& memo, const QColor& color)
{
    memo.Frame = TFrameSides::All;
    memo.FrameColor = color;
}

// Pixel widths round to the nearest, halves to even.
int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

// The full set of column memos is made once per page; LayoutRowMemos later hides those a table
// does not use. The page owns the bands and memos, and the members only point at them.
void TSetupReportSectionRenderer::CreateBands(TReportPage& APage)
{
    ResetBands();
    FSectionBand = &APage.addBand(QStringLiteral("SectionBand"), 24);
    FSectionMemo = &CreateMemo(*FSectionBand, QStringLiteral("SectionMemo"));
    FBlockTitleBand = &APage.addBand(QStringLiteral("BlockTitleBand"), 20);
    FBlockTitleMemo = &CreateMemo(*FBlockTitleBand, QStringLiteral("BlockTitleMemo"));
    FNoteBand = &APage.addBand(QStringLiteral("NoteBand"), 24);
    FNoteMemo = &CreateMemo(*FNoteBand, QStringLiteral("NoteMemo"));
    FTableHeaderBand = &APage.addBand(QStringLiteral("TableHeaderBand"), 20);
    for (int i = 0; i < kMaxColumns; ++i)
        FTableHeaderMemos[static_cast<std::size_t>(i)] =
            &CreateMemo(*FTableHeaderBand, QStringLiteral("HeaderMemo%1").arg(i + 1));
    FTableHeaderRuleMemo = &CreateMemo(*FTableHeaderBand, QStringLiteral("TableHeaderRuleMemo"));
    FTableRowBand = &APage.addBand(QStringLiteral("TableRowBand"), 20);
    for (int i = 0; i < kMaxColumns; ++i)
        FRowMemos[static_cast<std::size_t>(i)] = &CreateMemo(*FTableRowBand, QStringLiteral("RowMemo%1").arg(i + 1));
}

// Only forgets the pointers and deletes nothing. With FSectionBand null, RenderSectionContent
// returns at once, so a renderer whose page is gone draws nothing.
void TSetupReportSectionRenderer::ResetBands()
{
    FSectionBand = FBlockTitleBand = FNoteBand = FTableHeaderBand = FTableRowBand = nullptr;
    FSectionMemo = FBlockTitleMemo = FNoteMemo = FTableHeaderRuleMemo = nullptr;
    FTableHeaderMemos.fill(nullptr);
    FRowMemos.fill(nullptr);
}

void TSetupReportSectionRenderer::moveDown(double n) const
{
    if (FEngine)
        FEngine->CurY += n;
}

// --- sections -------------------------------------------------------------------------------

void TSetupReportSectionRenderer::RenderSectionContent(const TSetupReportSection& ASection, bool ANewPage,
                                                       bool AWithTitle)
{
    // The code below uses the engine and the bands without further tests, so this check has to
    // stay first.
    if (!FEngine || !FSectionBand)
        return;
    const int gap = BlockSpacing(ASection.LayoutKind);
    // A page break needs both the caller's request and the section's own flag.
    if (ANewPage && ASection.StartsOnNewPage)
        FEngine->NewPage();
    if (AWithTitle) {
        ShowSectionTitle(ASection.Title, ASection.LayoutKind, false);
        if (ASection.LayoutKind == srslDisplay)
            moveDown(1);
    } else if (ASection.LayoutKind == srslReportInfo) {
        // Without a title bar the report information still keeps 10 pixels of space above its
        // first block.
        moveDown(10);
    }
    if (ASection.State == srssPlaceholder) {
        PreparePlaceholderNote(ASection.PlaceholderText);
        // The note starts 30 percent down the page, or 42 pixels below the current position if
        // that is lower. A page 1040 high gives 312, so a position of 100 moves to 312 and one of
        // 300 to 342.
        FEngine->CurY = std::max(FEngine->CurY + 42, std::nearbyint(PageHeight() * 0.3));
        ShowBand(*FNoteBand);
        return;
    }
    for (const auto& block : ASection.Blocks()) {
        // The lead is the height that must stay together at the start of a block. The gap is added
        // only if there is something to draw, so an empty block never forces a page break.
        // Measuring fills the shared bands, which are therefore prepared again before they are
        // shown.
        int lead = BlockLeadHeight(*block);
        if (lead > 0)
            lead += gap;
        // The block has not begun yet, so only the section title is repeated; the block's own
        // title and header follow below in the normal way.
        if (FEngine->FreeSpace() < lead)
            ContinueOnNewPage(ASection, QString(), nullptr, {}, false);
        if (!block->Title.isEmpty()) {
            if (AWithTitle) {
                PrepareBlockTitle(block->Title);
                ShowBand(*FBlockTitleBand);
            } else {
                // In a body drawn without its section title, block titles look like section bars.
                PrepareSectionTitle(block->Title, ASection.LayoutKind);
                ShowBand(*FSectionBand);
                moveDown(10);
            }
        }
        if (block->Kind() == srbkNote) {
            PrepareNote(static_cast<const TSetupReportNoteBlock&>(*block).Text);
            ShowBand(*FNoteBand);
        } else {
            RenderTable(ASection, static_cast<const TSetupReportTableBlock&>(*block), gap);
        }
        moveDown(gap);
    }
}

void TSetupReportSectionRenderer::RenderTable(const TSetupReportSection& ASection, const TSetupReportTableBlock& ATable,
                                              int AGap)
{
    // The widths are worked out once and passed to the header, the rows and the continuation
    // header, which keeps the columns aligned across pages.
    const std::vector<int> widths = ColumnWidths(ATable);
    const bool withHeader = HeaderWanted(ATable);
    if (withHeader) {
        RenderTableHeader(ATable, widths);
        ShowBand(*FTableHeaderBand);
    }
    const auto& rows = ATable.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The row is laid out before the space test, because its height is known only then.
        // ContinueOnNewPage fills the title and header bands but not the row band, so the prepared
        // row survives the page break and can be shown after it.
        RenderTableRow(ATable, *rows[i], widths, static_cast<int>(i));
        // The gap after the table is reserved for each row. With a row of 30 and a gap of 12, 41
        // free pixels break the page and 42 do not. The test runs once per row, so a row taller
        // than a page is still shown and cannot cause endless breaks.
        if (FEngine->FreeSpace() < FTableRowBand->Height + AGap)
            ContinueOnNewPage(ASection, ATable.Title, &ATable, widths, withHeader);
        ShowBand(*FTableRowBand);
        // Tile rows of wide tables get 8 pixels between them, but none after the last, where the
        // block gap follows.
        if (ATable.Style == srtsCompactGrid && ATable.ColumnCount() > 4 && i + 1 < rows.size())
            moveDown(8);
    }
}

// Starts a page and repeats what the reader needs there: the section title, then the block title
// and table header if given. The section title is drawn even when the section began without one.
// The caller's table row band is left untouched.
void TSetupReportSectionRenderer::ContinueOnNewPage(const TSetupReportSection& ASection, const QString& ABlockTitle,
                                                    const TSetupReportTableBlock* ATable,
                                                    const std::vector<int>& AWidths, bool AWithHeader)
{
    FEngine->NewPage();
    ShowSectionTitle(ASection.Title, ASection.LayoutKind, true);
    if (ASection.LayoutKind == srslDisplay)
        moveDown(1);
    if (!ABlockTitle.isEmpty()) {
        PrepareBlockTitle(ABlockTitle);
        ShowBand(*FBlockTitleBand);
    }
    if (AWithHeader && ATable) {
        RenderTableHeader(*ATable, AWidths);
        ShowBand(*FTableHeaderBand);
    }
}

void TSetupReportSectionRenderer::ShowSectionTitle(const QString& ATitle, TSetupReportSectionLayout ALayout,
                                                   bool AAfterBreak)
{
    // The title bar sits 12 pixels below the current position on a continuation page and 10
    // otherwise.
    if (AAfterBreak)
        moveDown(2);
    moveDown(10);
    PrepareSectionTitle(ATitle, ALayout);
    ShowBand(*FSectionBand);
    moveDown(10);
}

bool TSetupReportSectionRenderer::HeaderWanted(const TSetupReportTableBlock& ATable)
{
    // A table without columns gets no header even though ShowHeader starts as true.
    return ATable.ShowHeader && ATable.ColumnCount() > 0;
}

int TSetupReportSectionRenderer::BlockLeadHeight(const TSetupReportBlock& ABlock)
{
    // The 24 is the fixed height that PrepareBlockTitle gives its band.
    int lead = ABlock.Title.isEmpty() ? 0 : 24;
    if (ABlock.Kind() == srbkNote) {
        PrepareNote(static_cast<const TSetupReportNoteBlock&>(ABlock).Text);
        return lead + static_cast<int>(FNoteBand->Height);
    }
    const auto& table = static_cast<const TSetupReportTableBlock&>(ABlock);
    const std::vector<int> widths = ColumnWidths(table);
    if (HeaderWanted(table)) {
        RenderTableHeader(table, widths);
        lead += static_cast<int>(FTableHeaderBand->Height);
    }
    // Only the first row counts, since later rows can move to a new page one by one. A titled
    // table with a header of 24 and a first row of 25 returns 73, so its title is not left alone
    // at the foot of a page.
    if (!table.Rows().empty()) {
        RenderTableRow(table, *table.Rows().front(), widths, 0);
        lead += static_cast<int>(FTableRowBand->Height);
    }
    return lead;
}

// --- prepared bands -------------------------------------------------------------------------

void TSetupReportSectionRenderer::PrepareSectionTitle(const QString& ATitle, TSetupReportSectionLayout ALayout)
{
    const int W = ContentWidth();
    TReportMemo& m = *FSectionMemo;
    SetMemoText(&m, ATitle);
    setFont(m, 15, true, Qt::white);
    m.Fill = ALayout == srslReportInfo ? theme::grey : theme::accentBlue;
    m.Frame = TFrameSides::None;
    m.GapX = 12;
    // The font must be set before this line, as the measurement uses it. The 24 pixels taken off
    // are the side gaps of 12 each.
    const int textH = MeasureTextHeight(ATitle, std::max(W - 24, 120), m.Font);
    // Short titles get a bar of 36 and longer ones grow it. A text 23 high gives 36 and a top gap
    // of 6; one of 46 gives 56 and a gap of 5.
    const int h = std::max(textH + 10, 36);
    place(m, 20, 0, W, h);
    FSectionBand->Height = h;
    m.GapY = std::max((h - textH) / 2, 4);
}

void TSetupReportSectionRenderer::PrepareBlockTitle(const QString& ATitle)
{
    TReportMemo& m = *FBlockTitleMemo;
    SetMemoText(&m, ATitle);
    setFont(m, 12, true, theme::accentBlue);
    m.Fill = Qt::white;
    m.Frame = TFrameSides::None;
    m.GapX = 4;
    m.GapY = 0;
    // The height is fixed and the text is not measured.
    place(m, 20, 0, ContentWidth(), 24);
    FBlockTitleBand->Height = 24;
}

// The notes lay their text out at the width it is measured at, so no line is cut off.
void TSetupReportSectionRenderer::PrepareNote(const QString& AText)
{
    TReportMemo& m = *FNoteMemo;
    SetMemoText(&m, AText);
    setFont(m, 8, false, theme::navy);
    m.Fill = theme::paleBlue;
    // The placeholder note centres this same memo, so the alignment has to be set back here.
    ApplyAlignment(m, srtaLeft);
    frameAll(m, theme::frameBlue);
    m.GapX = 8;
    m.GapY = 10;
    place(m, 20, 0, ContentWidth(), 20);
    // The 16 is twice GapX and the padding of 10 equals GapY, so both must change together. The
    // height of 20 above is provisional and is replaced by the measured one.
    const int h = MeasurePaddedTextHeight(AText, std::max(static_cast<int>(std::lround(m.Bounds.width())) - 16, 32),
                                          m.Font, 10);
    FNoteBand->Height = h;
    m.Bounds.setHeight(h);
}

void TSetupReportSectionRenderer::PreparePlaceholderNote(const QString& AText)
{
    TReportMemo& m = *FNoteMemo;
    SetMemoText(&m, AText);
    setFont(m, 8, false, theme::darkBlue);
    m.Fill = theme::paleBlue;
    frameAll(m, theme::frameBlue);
    m.GapX = 12;
    m.GapY = 16;
    ApplyAlignment(m, srtaCenter);
    // The box is inset by 52 pixels on both sides of the content: with a content width of 680 it
    // runs from 72 to 648, inside 20 to 700.
    place(m, 72, 0, std::max(ContentWidth() - 104, 220), 20);
    // As in PrepareNote, the 24 and the 16 repeat the gaps set above.
    const int h = MeasurePaddedTextHeight(AText, std::max(static_cast<int>(std::lround(m.Bounds.width())) - 24, 180),
                                          m.Font, 16);
    FNoteBand->Height = h;
    m.Bounds.setHeight(h);
}

// --- tables ---------------------------------------------------------------------------------

std::vector<int> TSetupReportSectionRenderer::ColumnWidths(const TSetupReportTableBlock& ATable) const
{
    // Turns weights into pixel widths that add up to exactly ContentWidth. Columns beyond
    // kMaxColumns get no width and are not drawn.
    const int n = std::min(ATable.ColumnCount(), kMaxColumns);
    if (n == 0)
        return {};
    std::vector<int> weights;
    for (int i = 0; i < n; ++i) {
        const int w = ATable.Columns()[static_cast<std::size_t>(i)]->Weight;
        if (w >= 1)
            weights.push_back(w);
        else if (ATable.Style == srtsKeyValue && ATable.ColumnCount() == 2)
            weights.push_back(i == 0 ? 36 : 64);
        else
            weights.push_back(100 / n);
    }
    long long sum = 0;
    for (const int w : weights)
        sum += w;
    const int W = ContentWidth();
    std::vector<int> widths;
    int given = 0;
    for (int i = 0; i + 1 < n; ++i) {
        // With a content width of 680, weights 36 and 64 give 244.8, rounded to 245, and leave
        // 435. The product is formed in 64 bits so that a large weight cannot overflow it.
        widths.push_back(roundEven(static_cast<double>(static_cast<long long>(W) * weights[static_cast<std::size_t>(i)]) /
                                   static_cast<double>(sum)));
        given += widths.back();
    }
    // The last column takes what is left, which absorbs the rounding: three equal weights over 680
    // give 227, 227 and 226.
    widths.push_back(W - given);
    return widths;
}

void TSetupReportSectionRenderer::RenderTableHeader(const TSetupReportTableBlock& ATable,
                                                    const std::vector<int>& AWidths)
{
    Cells cells;
    for (std::size_t i = 0; i < AWidths.size(); ++i) {
        cells.values << ATable.Columns()[i]->Caption;
        cells.alignments.push_back(ATable.Columns()[i]->Alignment);
        cells.kinds.push_back(srckText);
        cells.swatches.push_back(clNone);
    }
    LayoutRowMemos(*FTableHeaderBand, FTableHeaderMemos, cells, AWidths, true, ATable.Style, 0);
    TReportMemo& rule = *FTableHeaderRuleMemo;
    rule.Visible = true;
    rule.Fill = theme::frameBlue;
    rule.Frame = TFrameSides::None;
    SetMemoText(&rule, QString());
    // The rule lies on the bottom pixel row of the header, so it can be placed only after
    // LayoutRowMemos has set the band height.
    place(rule, 20, std::max(std::lround(FTableHeaderBand->Height) - 1, 0L), ContentWidth(), 1);
}

// Collects the row's cells and lays them out without showing the band, which lets callers measure
// a row first. A row with fewer values than columns is allowed: LayoutRowMemos hides the spare
// memos and widens the last used one.
void TSetupReportSectionRenderer::RenderTableRow(const TSetupReportTableBlock& ATable, const TSetupReportTableRow& ARow,
                                                 const std::vector<int>& AWidths, int ARowIndex)
{
    // A row with more values than its table has columns draws only the columns there are.
    const int n = std::min({ARow.ColumnCount(), static_cast<int>(AWidths.size()), kMaxColumns});
    Cells cells;
    for (int i = 0; i < n; ++i) {
        cells.values << ARow.ValueAt(i);
        cells.alignments.push_back(ATable.Columns()[static_cast<std::size_t>(i)]->Alignment);
        cells.kinds.push_back(ARow.KindAt(i));
        cells.swatches.push_back(ARow.SwatchColorAt(i));
    }
    LayoutRowMemos(*FTableRowBand, FRowMemos, cells, AWidths, false, ATable.Style, ARowIndex);
}

// Shrinks the font in half-point steps until the longest word fits, because a caption wraps
// between words and a wider word would be cut. From 8 points it takes at most four steps to the
// limit of 6, where it stops even if a word is still too wide.
void TSetupReportSectionRenderer::FitCaptionWords(TReportMemo& AMemo, const QString& ACaption, int AWidth) const
{
    constexpr double kLeastCaptionSize = 6; // points
    const QStringList words = ACaption.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const auto longestFits = [&] {
        for (const QString& word : words)
            if (FMeasure.textWidth(word, AMemo.Font) > AWidth)
                return false;
        return true;
    };
    while (AMemo.Font.size > kLeastCaptionSize && !longestFits())
        AMemo.Font.size = std::max(kLeastCaptionSize, AMemo.Font.size - 0.5);
}

// Fills one band with a row of cells and gives all of them the height of the tallest. Each cell is
// placed and styled before it is measured, since font and gaps decide the height; the common
// height is applied after the loop.
void TSetupReportSectionRenderer::LayoutRowMemos(TReportBand& ABand, const std::array<TReportMemo*, kMaxColumns>& AMemos,
                                                 const Cells& ACells, const std::vector<int>& AWidths, bool AHeader,
                                                 TSetupReportTableStyle AStyle, int ARowIndex)
{
    // Body cells of a compact grid are drawn as separate framed tiles; its header is laid out like
    // the others.
    const bool tile = !AHeader && AStyle == srtsCompactGrid;
    const int g = tile ? 8 : 6;
    const int n = static_cast<int>(ACells.values.size());
    int x = 20;
    int h = 0;
    TReportMemo* last = nullptr;
    for (int i = 0; i < kMaxColumns; ++i) {
        TReportMemo& m = *AMemos[static_cast<std::size_t>(i)];
        // The memos are shared between tables, so those left over from a wider table must be
        // hidden.
        m.Visible = i < n;
        if (!m.Visible)
            continue;
        const auto ui = static_cast<std::size_t>(i);
        const int w = AWidths[ui];
        m.GapX = 8;
        m.GapY = g;
        // Header captions wrap too: a long caption (German ones are) would otherwise be cut off.
        m.WordWrap = true;
        m.FrameColor = theme::gridLine;
        m.Frame = AHeader || tile ? TFrameSides::All : TFrameSides::Bottom;
        m.VAlign = TVerticalAlign::Top;
        ApplyAlignment(m, ACells.alignments[ui]);
        SetMemoText(&m, ACells.values.at(i));
        // An inset of 4 on either side leaves 8 pixels between neighbouring tiles.
        if (tile)
            place(m, x + 4, 4, std::max(w - 8, 12), 20);
        else
            place(m, x, 0, w, 20);
        // Styling comes after the text and the defaults above: StyleCell reads the memo's text to
        // find blank tiles, and may replace the frame, alignment and gaps.
        StyleCell(m, ACells.kinds[ui], AHeader, AStyle, ARowIndex, ACells.swatches[ui]);
        // The key of a key/value row is drawn bold, so it is measured bold: bold lines break
        // sooner, and a row measured in regular type cuts off the key's last line.
        if (!AHeader && AStyle == srtsKeyValue && i == 0) {
            setFont(m, m.Font.size, true, theme::darkBlue);
            m.Fill = Qt::white;
            m.Frame = TFrameSides::Bottom;
        }
        // Tiles are measured with 10 pixels off each side, the widest side gap StyleCell sets, and
        // other cells with their 8. A column of 170 gives 142 for a tile and 154 otherwise.
        const int measureW = tile ? std::max(static_cast<int>(std::lround(m.Bounds.width())) - 20, 28)
                                  : std::max(w - 16, 32);
        // This may reduce the font size, so it has to happen before the heights are measured.
        if (AHeader)
            FitCaptionWords(m, ACells.values.at(i), measureW);
        const int lineH = MeasureLineHeight(m.Font);
        const int textH = MeasureTextHeight(ACells.values.at(i), measureW, m.Font);
        // A body cell of more than one line gets 4 pixels extra. With a line of 13 and gaps of 6,
        // one line makes a row of 25, and a text 26 high makes one of 42.
        const int extra = !AHeader && textH > lineH + 2 ? 4 : 0;
        h = std::max(h, textH + 2 * static_cast<int>(std::lround(m.GapY)) + extra);
        x += w;
        last = &m;
    }
    // A row without cells still takes 22 pixels.
    ABand.Height = h > 0 ? h : 22;
    for (TReportMemo* m : AMemos)
        if (m->Visible)
            m->Bounds.setHeight(ABand.Height);
    // A short row stretches its last cell to the right edge. With columns of 227, 227 and 226 and
    // two values, x ends at 474, so the second cell grows by 226 to reach 700.
    const int right = ContentWidth() + 20;
    if (last && x < right)
        last->Bounds.setWidth(last->Bounds.width() + (right - x));
}

// Sets the base look for the table style first, then lets the cell kind change parts of it.
// Headers return early and ignore the kind. Alignments set here win over that of the column.
void TSetupReportSectionRenderer::StyleCell(TReportMemo& AMemo, TSetupReportCellKind AKind, bool AHeader,
                                            TSetupReportTableStyle AStyle, int ARowIndex, const QColor& ASwatch)
{
    if (AHeader) {
        setFont(AMemo, 8, true, Qt::black);
        AMemo.Fill = theme::paleBlue;
        AMemo.FrameColor = theme::frameBlue;
        return;
    }
    const bool compact = AStyle == srtsCompactGrid;
    setFont(AMemo, 8, false, theme::navy);
    AMemo.Fill = Qt::white;
    AMemo.FrameColor = theme::gridLine;
    // Row indexes start at 0, so the second, fourth and further even rows are shaded. The index
    // counts through the whole table, and the stripes carry on across a page break.
    if (AStyle == srtsGrid && ARowIndex % 2 == 1)
        AMemo.Fill = theme::zebra;
    if (compact)
        AMemo.Fill = theme::paleBlue;
    // A blank tile disappears into the page: white, without a frame, whatever its kind. It still
    // takes its place, so the tiles after it stay in their columns.
    if (compact && AMemo.Text.trimmed().isEmpty()) {
        AMemo.Fill = Qt::white;
        AMemo.Frame = TFrameSides::None;
        AMemo.FrameColor = Qt::white;
        AMemo.Font.color = theme::muted;
        return;
    }
    switch (AKind) {
    // Outside compact grids a metric looks like ordinary text.
    case srckMetric:
        if (!compact)
            return;
        AMemo.Fill = theme::paleBlue;
        frameAll(AMemo, theme::frameBlue);
        setFont(AMemo, 9, true, theme::darkBlue);
        AMemo.HAlign = srtaCenter;
        AMemo.VAlign = TVerticalAlign::Center;
        AMemo.GapY = 8;
        AMemo.GapX = 10;
        return;
    case srckCheckboxChecked:
    case srckCheckboxUnchecked: {
        const QColor color = AKind == srckCheckboxChecked ? (compact ? theme::darkBlue : theme::accentBlue) : theme::muted;
        // Only the look is set here; the box or words must already be in the cell's value. A tile
        // shows them in bold Arial on the left, other tables in a larger symbol font in the
        // centre.
        if (compact) {
            AMemo.Fill = theme::paleBlue;
            frameAll(AMemo, theme::frameBlue);
            setFont(AMemo, 9, true, color);
            AMemo.HAlign = srtaLeft;
        } else {
            AMemo.Font.families = kSymbolFamilies;
            AMemo.Font.size = 11;
            AMemo.Font.bold = false;
            AMemo.Font.color = color;
            AMemo.HAlign = srtaCenter;
        }
        return;
    }
    case srckColorSwatch:
        // The fill is settled first, because the text colour is chosen from it. clNone is invalid
        // and so gives the default swatch.
        AMemo.Fill = ASwatch.isValid() ? ASwatch : theme::swatchDefault;
        frameAll(AMemo, theme::frameBlue);
        AMemo.Font.bold = true;
        AMemo.Font.color = SwatchTextColor(AMemo.Fill);
        AMemo.HAlign = srtaCenter;
        return;
    case srckAccentText:
        AMemo.Font.bold = true;
        AMemo.Font.color = theme::accentBlue;
        return;
    case srckEmpty:
        AMemo.Fill = Qt::white;
        AMemo.Font.color = theme::muted;
        AMemo.HAlign = srtaCenter;
        return;
    // Plain text and the four status kinds keep the base look.
    default:
        return;
    }
}

} // namespace quv
