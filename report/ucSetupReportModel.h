#pragma once
// The setup report as a plain document: sections of note and table blocks, tables of columns
// and rows, and for every cell a presentation kind that tells the renderer how to draw it. It
// knows nothing of loggers, report engines or files. The document owns the whole tree; the adding
// operations return references into it.

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace quv {

enum TSetupReportTextAlign : std::uint8_t { srtaLeft = 0, srtaCenter = 1, srtaRight = 2 };
enum TSetupReportRenderTarget : std::uint8_t { srrtPreview = 0, srrtExport = 1 };
enum TSetupReportOutputMode : std::uint8_t { sromPreview = 0, sromExport = 1 };
enum TSetupReportSectionState : std::uint8_t { srssNormal = 0, srssPlaceholder = 1 };
enum TSetupReportSectionLayout : std::uint8_t {
    srslGeneric = 0, srslReportInfo = 1, srslDevice = 2, srslDisplay = 3, srslRecord = 4, srslCalibration = 5
};
enum TSetupReportCellKind : std::uint8_t {
    srckText = 0,
    srckMetric = 1,
    srckStatusPositive = 2,
    srckStatusNeutral = 3,
    srckStatusWarning = 4,
    srckStatusInactive = 5,
    srckCheckboxChecked = 6,
    srckCheckboxUnchecked = 7,
    srckColorSwatch = 8,
    srckAccentText = 9,
    srckEmpty = 10,
};
enum TSetupReportTableStyle : std::uint8_t { srtsKeyValue = 0, srtsGrid = 1, srtsCompactGrid = 2 };
enum TSetupReportBlockKind : std::uint8_t { srbkNote = 0, srbkTable = 1 };

// "No swatch" is an invalid colour.
inline const QColor clNone;

class TSetupReportTableColumn {
public:
    TSetupReportTableColumn(const QString& ACaption, int AWeight, TSetupReportTextAlign AAlignment)
        : Caption(ACaption), Weight(AWeight), Alignment(AAlignment)
    {
    }

    QString Caption;
    int Weight = 0;  // 0 or less: the renderer's default weight
    TSetupReportTextAlign Alignment = srtaLeft;
};

// The three arrays keep the length the row was made with.
class TSetupReportTableRow {
public:
    explicit TSetupReportTableRow(const QStringList& AValues);

    int ColumnCount() const { return static_cast<int>(FValues.size()); }
    const QStringList& Values() const { return FValues; }
    QString ValueAt(int Index) const;
    void SetValueAt(int Index, const QString& AValue);
    TSetupReportCellKind KindAt(int Index) const;
    QColor SwatchColorAt(int Index) const;
    void SetCellPresentation(int Index, TSetupReportCellKind AKind, const QColor& ASwatchColor);

private:
    bool inRange(int Index) const { return Index >= 0 && Index < ColumnCount(); }

    QStringList FValues;
    std::vector<TSetupReportCellKind> FCellKinds;
    std::vector<QColor> FSwatchColors;
};

class TSetupReportBlock {
public:
    virtual ~TSetupReportBlock() = default;

    TSetupReportBlockKind Kind() const { return FKind; }
    QString Title;

protected:
    TSetupReportBlock(TSetupReportBlockKind AKind, const QString& ATitle) : Title(ATitle), FKind(AKind) {}

private:
    TSetupReportBlockKind FKind;
};

class TSetupReportNoteBlock : public TSetupReportBlock {
public:
    TSetupReportNoteBlock(const QString& ATitle, const QString& AText)
        : TSetupReportBlock(srbkNote, ATitle), Text(AText)
    {
    }

    QString Text;
};

class TSetupReportTableBlock : public TSetupReportBlock {
public:
    TSetupReportTableBlock(const QString& ATitle, TSetupReportTableStyle AStyle)
        : TSetupReportBlock(srbkTable, ATitle), Style(AStyle)
    {
    }

    void AddColumn(const QString& ACaption, int AWeight, TSetupReportTextAlign AAlignment);
    TSetupReportTableRow& AddRow(const QStringList& AValues);
    // Column i gets weight i, or 0 beyond the list.
    void SetColumnWeights(const std::vector<int>& AWeights);
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }

    const std::vector<std::unique_ptr<TSetupReportTableColumn>>& Columns() const { return FColumns; }
    const std::vector<std::unique_ptr<TSetupReportTableRow>>& Rows() const { return FRows; }

    bool ShowHeader = true;
    TSetupReportTableStyle Style;

private:
    std::vector<std::unique_ptr<TSetupReportTableColumn>> FColumns;
    std::vector<std::unique_ptr<TSetupReportTableRow>> FRows;
};

class TSetupReportSection {
public:
    explicit TSetupReportSection(const QString& ATitle) : Title(ATitle) {}

    // The text first, the title second.
    TSetupReportNoteBlock& AddNote(const QString& AText, const QString& ATitle);
    // One left-aligned column of default weight per header; a header row only with headers.
    TSetupReportTableBlock& AddTable(const QString& ATitle, TSetupReportTableStyle AStyle,
                                     const QStringList& AHeaders);
    bool IsVisible(TSetupReportRenderTarget ATarget) const;
    // Drops the blocks; keeps title and layout.
    void MarkAsPlaceholder(const QString& AText, bool AExportVisible);

    const std::vector<std::unique_ptr<TSetupReportBlock>>& Blocks() const { return FBlocks; }

    QString Title;
    TSetupReportSectionLayout LayoutKind = srslGeneric;
    TSetupReportSectionState State = srssNormal;
    QString PlaceholderText;
    bool PreviewVisible = true;
    bool ExportVisible = true;
    bool StartsOnNewPage = true;

private:
    std::vector<std::unique_ptr<TSetupReportBlock>> FBlocks;
};

class TSetupReportDocument {
public:
    TSetupReportSection& AddSection(const QString& ATitle);
    // No sections and eight empty texts.
    void Clear();

    const std::vector<std::unique_ptr<TSetupReportSection>>& Sections() const { return FSections; }

    QString ReportTitle;
    QString DeviceDisplayName;
    QString SerialNumber;
    QString VersionText;
    QString GeneratedAtText;
    QString FooterText;
    QString TemplateName;
    QString CoverHeroSvgResourceName;

private:
    std::vector<std::unique_ptr<TSetupReportSection>> FSections;
};

} // namespace quv
