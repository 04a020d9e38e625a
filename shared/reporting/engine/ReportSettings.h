#pragma once

// The print layout model: the report settings of one report window, its head and foot
// lines, printed columns, free lines and free texts, and the text forms in which the layout
// file keeps fonts and alignments. Plain values: the report window owns one ReportLayout,
// the layout editor works on a copy of it, and the page engine only reads it.

#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>

// Alignment codes as held in memory (the platform's order). The layout file keeps them as
// 0 left, 1 centre, 2 right; see alignToStored and alignFromStored.
enum ReportAlign
{
    AlignLeft = 0,
    AlignRight = 1,
    AlignCenter = 2
};

// The name of the built-in layout: always the first entry of a layout list, never stored.
inline const QString BuiltInWayName = QStringLiteral("默认方案");

// The two editions of the report window. The second one keeps fewer settings (one table a
// page, numbers as the grid holds them, zeros printed, no separators) and knows only the
// page tags %p and %P; both read and write the same layout file.
enum class ReportEdition
{
    Full,
    Second
};

// A font as a layout keeps it: face, point size, colour code and four styles.
struct ReportFont
{
    QString Name = QStringLiteral("宋体");
    int Size = 10;
    int Color = 0; // 0x00BBGGRR, or a negative system-colour code
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    // The font for a device: `pixelHeight` is the character height in device pixels.
    QFont toQFont(int pixelHeight) const;
    QColor color() const;
    bool operator==(const ReportFont &) const = default;
};

// "Name,Size,Color,B,I,U,S," as the layout file stores it.
QString FontToStr(const ReportFont &font);
// A new font from its text: no style to start with, at most seven comma-terminated fields,
// stopping at the first field without a comma; a size that is not an integer becomes 8, a
// colour that is not an integer 0, a style is set only by exactly "1".
ReportFont StrToFont(const QString &text);

// A colour code of the platform (0x00BBGGRR; negative codes name system colours, which
// print black) as a colour.
QColor colorFromCode(int code);

// Alignment code in memory -> code in the layout file, and back. Loading leaves `current`
// for a stored value other than 0, 1 and 2.
int alignToStored(int align);
int alignFromStored(int stored, int current);

// One head line; foot lines use the same record.
struct HeadRec
{
    bool Visible = true;
    bool OverPrint = true;
    ReportFont Font;
    double TopSpace = 0; // mm
    double LrSpace = 0;  // mm
    int Align = AlignLeft;
    QString Text;   // may hold page tags; not stored
    QString Remark; // the caller's description, shown by the layout editor; not stored
    bool operator==(const HeadRec &) const = default;
};

// One printed column, one per column of the data grid in grid order.
struct TableColRec
{
    QString Caption;  // the grid's row-0 text; not stored
    double Width = 0; // relative width; 0 hides the column
    int CapAlign = AlignCenter;
    int ColAlign = AlignLeft;
    int Merge = 0; // 0 none, 1 merge with the next column in header row 0, 2 span all header rows
    bool PageSum = false;
    int Precision = -1; // decimals when ColPrecition is on; -1 prints the grid text
    // Set by the caller for columns that hold numbers: only they get the number rules
    // (thousands separators, blank zeros), so a code such as "0101" prints as it stands.
    // Not stored.
    bool Numeric = false;
    bool operator==(const TableColRec &) const = default;
};

// One free line, drawn in every table block of a page.
struct LineRec
{
    bool Visible = true;
    bool OverPrint = false;
    double BeginX = 0, BeginY = 0, EndX = 0, EndY = 0; // mm from the block's top-left corner
    int LineWidth = 1;                                 // device pixels
    int LineColor = 0;
    bool operator==(const LineRec &) const = default;
};

// One free text box, drawn in every table block of a page.
struct TextRec
{
    bool Visible = true;
    bool OverPrint = false;
    double Left = 0, Top = 0, Right = 0, Buttom = 0; // mm from the block's top-left corner
    QString Text;                                    // at most 100 characters; may hold page tags
    ReportFont Font;
    int Align = AlignLeft;
    bool Back = true; // on: transparent background; off: the box behind the letters is painted
    bool operator==(const TextRec &) const = default;
};

// The report settings of one layout, with their values at the window's creation.
struct ReportSettings
{
    bool DefaultWay = false;
    bool OverPrint = false;
    double PaperWidth = 210, PaperHeight = 297; // mm, as held in portrait
    int Orientation = 0;                        // 0 portrait, 1 landscape
    double LeftMargin = 20, RightMargin = 20, TopMargin = 20, ButtomMargin = 20;
    int LineNumber = 30; // lines per table, header rows included
    bool NullLine = false;
    bool ColPrecition = false;
    bool CapLineHeightB = false;
    double CapLineHeight = 0;
    bool PageContinue = false;
    int PageContinueCol = 1; // 1-based
    bool PageSum = false;
    QString PageSumText = QStringLiteral("本页小计");
    int PageSumTextCol = 1; // 1-based
    bool EndPageShowSum = false;
    bool LastShowTotal = false;
    int PageGridNum = 1;
    double PageGridSpace = 0; // mm
    bool PrintZero = true;
    bool PrintSection = false;
    bool EveryPrintHead = true;
    bool EveryPrintFoot = true;
    bool OverPrintColCap = true;
    int LineColor = 0;
    int LineWidth = 1;
    ReportFont HeadFont;
    ReportFont FootFont;
    bool operator==(const ReportSettings &) const = default;

    // The settings the second edition does not keep take these values there.
    void setSecondEditionValues();
};

// Everything a layout says, plus the head and foot lines the caller added.
struct ReportLayout
{
    ReportSettings settings;
    QVector<HeadRec> heads;
    QVector<HeadRec> feet;
    QVector<TableColRec> cols;
    QVector<LineRec> lines;
    QVector<TextRec> texts;
    bool operator==(const ReportLayout &) const = default;

    // One column per grid column: Width shares the printable width among the shown ones
    // (0 for hidden ones), headers centred, bodies left, no merge; PageSum off and
    // Precision -1 for new columns. `shown` holds one flag per grid column.
    void makeColumns(const QStringList &captions, const QVector<bool> &shown);
    // The built-in layout "默认方案": new fonts, the fixed values of the built-in choice,
    // columns as by makeColumns (keeping PageSum and Precision), no free lines or texts.
    // Paper, margins, LineNumber, subtotal settings, LastShowTotal and the head and foot
    // attributes keep their values.
    void applyBuiltIn(const QStringList &captions, const QVector<bool> &shown);
};
