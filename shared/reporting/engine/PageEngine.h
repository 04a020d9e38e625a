#pragma once

// The report page engine: counts a report's tables and pages, plans what every line slot of
// a table shows, and draws one page on any QPainter device (the preview, a printer, a PDF
// file) at any zoom, from the device's own resolution. The report window owns one engine
// beside its layout and data; the engine only reads them and keeps no state beyond the
// current page and the counts.
//
// Pagination is plain data (planTable, slotText), so it is tested without fonts, printer or
// screen. A layout that leaves no room for data rows, or whose columns all have width 0, is
// refused (layoutProblem) instead of being paginated.

#include "ReportGrid.h"
#include "ReportSettings.h"

#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>

class QPainter;
class QPagedPaintDevice;
class QPaintDevice;

// What one line slot of a table shows.
enum class SlotKind
{
    Data,        // a data row of the grid
    Carry,       // "承前页"
    Subtotal,    // the table's subtotal line
    Forward,     // "过次页"
    EndSubtotal, // the subtotal of the last table, after the data
    Total,       // the grid's total row
    Empty        // an empty ruled line (NullLine)
};

struct Slot
{
    SlotKind kind = SlotKind::Data;
    int row = -1;     // the grid row of a data line (and of the total line)
    int sumFirst = 0; // the rows a subtotal adds up, both included
    int sumLast = -1;
    int span = 1; // the slots the line takes: a data row whose text wraps takes more
    bool operator==(const Slot &) const = default;
};

// A page's geometry in device units at one zoom (see geometry()).
struct PageGeometry
{
    double pxX = 0, pxY = 0; // device units per millimetre
    double Z = 1;
    double PW = 0, PH = 0; // page width and height
    double LM = 0, RM = 0, TM = 0, BM = 0;
    double PWid = 0;                                            // printable width
    double GS = 0;                                              // space between tables
    double BH = 0;                                              // block height
    double HA = 0, FA = 0;                                      // room for head and foot lines
    double TH = 0;                                              // table height
    double BT(int d) const { return (BH + GS) * (d - 1) + TM; } // top of block d (1-based)
};

// One print job (BeginPrint).
struct PrintJob
{
    int FromPage = 0; // both 0: every page
    int ToPage = 0;
    int Copies = 1;
    // 0 every page of the range ("所选页面"), 1 odd pages ("奇数页"), 2 even pages ("偶数页")
    int Kind = 0;
    int Scale = 100;     // per cent
    QString PrinterName; // empty or unknown: the current printer
    QString OutputFile;  // a PDF file instead of the printer; with the PDF entry and no file,
                         // a new file in the documents folder
};

// The shortest general text of a number: at most 15 significant digits, no trailing zeros.
QString generalNumber(double v);

// Whether a text is a number, a date, a time or a period: digits with signs and separators
// only. Such a text is never broken across lines; a cell too narrow for it narrows it.
bool unbreakableText(const QString &text);

// The smallest type the fit of a built-in layout goes down to, in points.
inline constexpr int MinFitFontSize = 5;
// The side margins a built-in layout gives up before its type is made smaller, in mm.
inline constexpr double MinFitSideMargin = 10;

// Fits a built-in layout to its paper so that every caption and every printed text of the
// grid stands whole on one line: the shown columns keep their share of the printable width
// (their Width values) where it is wide enough and are widened to their texts where it is
// not. Portrait when that fits, else landscape; when even landscape is too narrow, the side
// margins narrow to MinFitSideMargin and then the type gets smaller, down to
// MinFitFontSize. Starts from the layout's own fonts and margins. Saved layouts are printed
// as the user made them and are not fitted.
void fitToPaper(ReportLayout &layout, const ReportGrid &grid,
                ReportEdition edition = ReportEdition::Full);

class PageEngine
{
public:
    // The layout is read where it lives (the editor changes it in place) and must outlive
    // the engine.
    explicit PageEngine(const ReportLayout &layout, ReportEdition edition = ReportEdition::Full);

    // The data grid (optional: without one, pages hold only heads, feet, lines and texts) and
    // the optional head and foot sources, whose row t holds the texts of table t. Borrowed.
    void setGrid(const ReportGrid *grid) { m_grid = grid; }
    void setHeadSource(const ReportGrid *grid) { m_headSource = grid; }
    void setFootSource(const ReportGrid *grid) { m_footSource = grid; }
    const ReportGrid *grid() const { return m_grid; }
    // 1 draws the maker line on every page (always in the second edition).
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    ReportEdition edition() const { return m_edition; }
    const ReportLayout &layout() const { return *m_layout; }

    // Millimetres between a table cell's text and the rules at its sides.
    static constexpr double CellMargin = 1.0;

    int CurPage = 1;
    // The preview's zoom, shown in the status text also while printing.
    double PreviewZoom = 1;
    // Status panels 1 and 2 ("共n页，当前第m页", "当前显示比例：z%"), set by Report.
    std::function<void(int panel, const QString &text)> onStatus;

    // Why the layout cannot print this grid (no slot left for data rows, no column with a
    // width, no table per page), or an empty text.
    QString layoutProblem() const;
    void CalcPageCount();
    int PageCount() const { return m_pageCount; }
    int TableCount() const { return m_tableCount; }

    // The last data row (the grid's total row excluded), and the first row of table t.
    int lastDataRow() const;
    int firstRow(int table) const;
    // Whether the grid's total row (LastShowTotal) shows nothing in any printed column.
    bool totalRowBlank() const;
    // The slots of table t (1-based) from its first to its last drawn line.
    QVector<Slot> planTable(int table) const;
    // The text a column shows in a slot, before the number rules of DrawCellText.
    QString slotText(const Slot &slot, int col) const;
    // The number rules of a numeric column: blank zeros (PrintZero off) and thousands
    // separators (PrintSection on); other texts as they stand.
    QString numberText(const QString &text) const;
    QString ReplacePageTags(const QString &text, int page, int table) const;

    PageGeometry geometry(double dpiX, double dpiY, double Z) const;
    // The page's size in device units at zoom Z, orientation applied.
    QSizeF pageSize(double dpiX, double dpiY, double Z) const;

    // Draws the current page.
    void Report(QPainter &painter, double Z);
    // Draws the table of block d; answers the y of its bottom line.
    double Draw(QPainter &painter, int d, double TH, double top, double Z);
    // Draws one text in a rectangle: clip 0 unclipped, 1 clipped to the rectangle; align is
    // an alignment code. Texts wider than the rectangle wrap by GBK bytes. `numeric` applies
    // the number rules.
    void DrawCellText(QPainter &painter, const QRectF &rect, int clip, int align,
                      const QString &text, bool numeric = false);
    // Lines of at most `bytesPerLine` GBK bytes, never splitting a character (a character
    // wider than a line takes a line of its own); no text is lost.
    static QStringList wrapLines(const QString &text, int bytesPerLine);

    // Prints a range of pages on a printer of the system, or into job.OutputFile as PDF, at
    // the layout's paper size and orientation. Answers the PDF file written, if any. The
    // current page is restored afterwards, also when the printer fails. A refused layout
    // throws ReportError before anything is printed.
    QString BeginPrint(const PrintJob &job);
    // A new file in the documents folder (made when missing), named by the time.
    static QString proposedPdfFile();
    // Draws pages first..last of the given kind on a paged device whose pages the caller
    // has sized, `copies` times over; restores the current page in every case. Printer
    // failures, and a second job while one runs, throw EHPrinter.
    void printPages(QPagedPaintDevice &device, int first, int last, int kind, int scale,
                    int copies = 1);

    // The slots data row `row` (or the total row) takes: 1, or more when a text wraps into
    // more lines than one slot holds. Measured in millimetres, so the preview and paper agree.
    int rowSpan(int row) const;

    // The text a cell of a slot prints: slotText with the number rules of a numeric column.
    QString printedText(const Slot &slot, int col) const;
    // The texts that can be the widest of a column: its captions (head font), and of the
    // texts the report prints in it (body font) those longest by bytes, one for each group
    // of them whose characters advance alike. One walk over the rows; the widths at each
    // type size are measured from these alone.
    struct WidestTexts
    {
        QStringList captions;
        QStringList body;
    };
    WidestTexts widestTexts(int col) const;
    // The narrowest width, in millimetres, in which a column shows these texts on one line
    // at the layout's fonts as they stand, cell margins included.
    double naturalWidth(const WidestTexts &texts) const;
    // The same for column `col`: its captions and every text the report prints in it.
    double naturalWidth(int col) const { return naturalWidth(widestTexts(col)); }

private:
    // Rows of more than one slot break the closed form of the slot plan; tables are then
    // filled one after the other. Answers the plan of table `want` and sets *count to the
    // number of tables.
    QVector<Slot> fillTables(int want, int *count) const;
    void measureRows() const;
    int pixelHeight(const ReportFont &font, double Z) const;
    void useFont(QPainter &painter, const ReportFont &font, double Z);
    QString headText(const HeadRec &line, const ReportGrid *source, int k, int table) const;
    void drawHeadLines(QPainter &painter, const QVector<HeadRec> &lines, const ReportGrid *source,
                       const PageGeometry &g, int d, int table, double bottom, bool foot);
    void drawMakerLine(QPainter &painter, const PageGeometry &g);
    double columnSum(int col, int first, int last) const;
    QString precisionText(const QString &cell, int precision) const;

    const ReportLayout *m_layout;
    ReportEdition m_edition;
    const ReportGrid *m_grid = nullptr;
    const ReportGrid *m_headSource = nullptr;
    const ReportGrid *m_footSource = nullptr;
    int m_mode = 0;
    int m_tableCount = 0;
    int m_pageCount = 0;
    double m_dpiY = 96; // of the device being drawn on
    // The slots each grid row takes, for the layout and grid described by m_spanKey.
    mutable QVector<int> m_spans;
    mutable QString m_spanKey;
    mutable bool m_anySpan = false;
};
