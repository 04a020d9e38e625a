/*
 * Splits a report grid into tables and pages, decides what fills each ruled line of a table, and
 * draws pages with QPainter. It also fits column widths to the paper and prints to a printer or a
 * PDF file. CalcPageCount sets m_tableCount and m_pageCount. planTable(t) then lists the slots of
 * table t, which are data, carry, subtotal, forward, end subtotal, total or empty lines. Draw
 * renders the fixed caption rows and those slots, and Report lays a page's tables out with their
 * heads, feet, free lines and texts. measureRows caches how many ruled lines each wrapped row
 * needs; once any row needs more than one, the greedy fillTables replaces the arithmetic layout.
 * BeginPrint picks the device and printPages walks the pages, restoring CurPage afterwards.
 */
#include "PageEngine.h"

#include "Gbk.h"
#include "NumberFormat.h"
#include "Printers.h"
#include "ReportError.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

// Gives up to 15 significant digits with trailing zeros dropped, and an empty string for NaN or
// infinity. For 123.45 the magnitude is 2, so formatNumber gives 12 decimals ("123.450000000000"),
// and the zeros and any bare point are chopped to leave "123.45". Magnitudes of 15 or more, or
// below -5, fall back to 'g' notation with 15 significant digits.
QString generalNumber(double v)
{
    if (!std::isfinite(v))
        return QString();
    if (v == 0)
        return QStringLiteral("0");
    const int magnitude = int(std::floor(std::log10(std::fabs(v))));
    if (magnitude >= 15 || magnitude < -5)
        return QString::number(v, 'g', 15);
    QString text = formatNumber(v, qMax(0, 14 - magnitude));
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text;
}

// True only when the text has at least one digit and every other character is one of "+-.,:/%".
// "12.50" and "3/4" qualify, while "-", "12a" and the empty string do not. Such texts are kept on
// one line rather than wrapped.
bool unbreakableText(const QString &text)
{
    bool digit = false;
    for (const QChar ch : text) {
        if (ch.isDigit())
            digit = true;
        else if (!QStringLiteral("+-.,:/%").contains(ch))
            return false;
    }
    return digit;
}

namespace {

// Printed in column PageContinueCol - 1 of a carry slot (top of a later table) and of a forward
// slot (bottom of a table that continues).
const QString CarryText = QStringLiteral("承前页");
const QString ForwardText = QStringLiteral("过次页");
// The maker line, written up the left edge of every page in mode 1.
const QString MakerText =
    QStringLiteral("Tarvok软件提供技术支持") + QStringLiteral("(www.tarvok.com)");

// A number with exactly `decimals` decimals and no separators ("###0." and n zeros).
QString fixedNumber(double v, int decimals)
{
    // NaN and infinity print as an empty cell.
    if (!std::isfinite(v))
        return QString();
    return formatNumber(v, qMax(0, decimals));
}

// Thousands separators in the whole part of a formatted number.
QString withSeparators(const QString &plain)
{
    const bool negative = plain.startsWith('-');
    QString digits = negative ? plain.mid(1) : plain;
    const qsizetype point = digits.indexOf('.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString rest = point < 0 ? QString() : digits.mid(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, ',');
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

// Counts the digits right after the first '.', stopping at the first non-digit: "12.50" gives 2
// and "12" gives 0.
int decimalsOf(const QString &text)
{
    const qsizetype point = text.indexOf('.');
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype i = point + 1; i < text.size() && text.at(i).isDigit(); ++i)
        ++n;
    return n;
}

// Text widths in millimetres: fonts measured at 10 pixels a millimetre.
constexpr double MeasurePerMm = 10;
// Room left in a fitted column for a device whose hinted type runs a little wider.
constexpr double FitSlack = 1.06;

// Converts a point size to a pixel size at MeasurePerMm pixels a millimetre (size / 72 inches *
// 25.4 mm * 10). A 12-point font becomes 42 pixels, and the result is never below 1.
QFont measureFont(const ReportFont &font)
{
    return font.toQFont(qMax(1, int(std::lround(font.Size / 72.0 * 25.4 * MeasurePerMm))));
}

// Restores the current page when a print job ends, however it ends.
class PageKeeper
{
public:
    // Saves the value at construction and writes it back in the destructor, so CurPage is restored
    // even when printPages throws.
    explicit PageKeeper(int &page) : m_page(page), m_saved(page) {}
    ~PageKeeper() { m_page = m_saved; }

private:
    int &m_page;
    int m_saved;
};

} // namespace

// Holds a pointer to the layout, not a copy, so the layout must outlive the engine and every later
// change to it is seen.
PageEngine::PageEngine(const ReportLayout &layout, ReportEdition edition)
    : m_layout(&layout), m_edition(edition)
{
}

// ---- Counting and planning --------------------------------------------------------------

QString PageEngine::layoutProblem() const
{
    // Returns an empty string when the layout can be printed, else the message to show. Without a
    // grid only PageGridNum is checked. With one, LineNumber must leave at least one data line
    // after the F fixed rows, 2 lines for carry and forward (PageContinue) and 1 for the subtotal
    // (PageSum). LineNumber 5 with F = 2 and both options set leaves 0 and is refused. The column
    // widths must also add up to more than 0.
    const ReportSettings &s = m_layout->settings;
    if (s.PageGridNum < 1)
        return QStringLiteral("每页表格数不能小于1，请在打印参数中修改。");
    if (!m_grid)
        return {};
    const int F = m_grid->fixedRows();
    const int c = s.PageContinue ? 1 : 0;
    const int p = s.PageSum ? 1 : 0;
    if (s.LineNumber - F - 2 * c - p < 1)
        return QStringLiteral(
                   "每页打印数据行数（%1）太少：除去%2行列标题%3%4后，表格中没有打印数据的行。"
                   "请在打印参数中增加每页打印数据行数。")
            .arg(s.LineNumber)
            .arg(F)
            .arg(c ? QStringLiteral("和“承前页”、“过次页”") : QString())
            .arg(p ? QStringLiteral("和小计行") : QString());
    double sum = 0;
    for (const TableColRec &col : m_layout->cols)
        sum += col.Width;
    if (!(sum > 0))
        return QStringLiteral("所有列的宽度都为0，没有可以打印的列。请在打印参数中设置列的宽度。");
    return {};
}

// With LastShowTotal the grid's last row is the total row, so the data ends one row earlier. The
// result is -1 without a grid, and can fall below fixedRows() when the body holds no data rows.
int PageEngine::lastDataRow() const
{
    if (!m_grid)
        return -1;
    return m_grid->rowCount() - (m_layout->settings.LastShowTotal ? 2 : 1);
}

// True when a total row is shown and each of its cells in a column that exists in the layout and
// has a non-zero width is blank after trimming. False without a grid, without a total row, or when
// the grid has no body rows.
bool PageEngine::totalRowBlank() const
{
    if (!m_grid || !m_layout->settings.LastShowTotal || m_grid->rowCount() <= m_grid->fixedRows())
        return false;
    const int row = m_grid->rowCount() - 1;
    for (int c = 0; c < m_grid->colCount(); ++c)
        if (c < m_layout->cols.size() && m_layout->cols.at(c).Width != 0 &&
            !m_grid->cell(c, row).trimmed().isEmpty())
            return false;
    return true;
}

// The first grid row a table's slots start at in the arithmetic layout, where slot N stands for
// grid row N. With F = 1, LineNumber = 20 and both options on, the stride is 20 - 2 - 1 - 1 = 16.
// Table 1 starts at row 1 and table 2 at row 17, where its carry slot sits, so its data starts at
// 18. Table 1 holds one row more than later tables because it has no carry line.
int PageEngine::firstRow(int table) const
{
    const ReportSettings &s = m_layout->settings;
    const int F = m_grid ? m_grid->fixedRows() : 0;
    const int c = s.PageContinue ? 1 : 0;
    const int p = s.PageSum ? 1 : 0;
    return F + (table - 1) * (s.LineNumber - 2 * c - p - F);
}

void PageEngine::CalcPageCount()
{
    const ReportSettings &s = m_layout->settings;
    m_tableCount = 0;
    m_pageCount = 0;
    // Without a grid the page count comes from the head source, one page for each row after the
    // first, or 1 when there is none.
    if (!m_grid) {
        m_tableCount = qMax(0, s.PageGridNum);
        m_pageCount = m_headSource ? qMax(0, m_headSource->rowCount() - 1) : 1;
        return;
    }
    // A refused layout has no pages: it would leave no room for the data.
    if (!layoutProblem().isEmpty())
        return;
    const int F = m_grid->fixedRows();
    if (m_grid->rowCount() <= F)
        return;
    // Must run before m_anySpan is read: it refreshes the span cache.
    measureRows();
    if (m_anySpan) {
        int count = 0;
        // want = 0 matches no table, so fillTables walks every table and only reports the count.
        fillTables(0, &count);
        m_tableCount = count;
        m_pageCount = (count + s.PageGridNum - 1) / s.PageGridNum;
        return;
    }
    const int c = s.PageContinue ? 1 : 0;
    const int p = s.PageSum ? 1 : 0;
    // e adds an end subtotal line and z adds a total line after the last data row.
    const int k = s.LineNumber - F - 2 * c - p; // data rows a table adds (at least 1 here)
    const int e = (s.PageSum && s.EndPageShowSum) ? 1 : 0;
    // A blank total row (a window whose last row only closes the list) is printed where the
    // last table has room for it, but never opens a table of its own.
    const int z = s.LastShowTotal && !totalRowBlank() ? 1 : 0;
    const int L = lastDataRow();
    // The smallest T >= 1 with L <= F + T k + c - 1 and L + e + z <= F + T k + 2c + p - 1.
    const auto tablesFor = [k](long long need) { return need <= 0 ? 0LL : (need + k - 1) / k; };
    // With F = 1, k = 16, c = p = 1, L = 40 and no end subtotal or total, the first need is 40 - 1
    // - 1 + 1 = 39 and the second is 40 - 1 - 2 - 1 + 1 = 37. Both need 3 tables, so T = 3, and
    // with two tables a page that is 2 pages.
    const long long T = std::max(
        {1LL, tablesFor(0LL + L - F - c + 1), tablesFor(0LL + L + e + z - F - 2 * c - p + 1)});
    m_tableCount = int(T);
    m_pageCount = int((T + s.PageGridNum - 1) / s.PageGridNum);
}

// Lists table t's slots (t counts from 1) in order, one for each line under the captions. The list
// is empty without a grid, for t < 1, or when the layout is refused. Whether t is the last table
// comes from m_tableCount, so CalcPageCount must have run; Report calls it before drawing.
QVector<Slot> PageEngine::planTable(int t) const
{
    QVector<Slot> plan;
    if (!m_grid || t < 1 || !layoutProblem().isEmpty())
        return plan;
    measureRows();
    if (m_anySpan)
        return fillTables(t, nullptr);
    const ReportSettings &s = m_layout->settings;
    const int F = m_grid->fixedRows();
    const bool c = s.PageContinue;
    const bool p = s.PageSum;
    const bool e = s.PageSum && s.EndPageShowSum;
    const bool z = s.LastShowTotal;
    const int S = s.LineNumber - F;
    const int R = firstRow(t);
    const int W = R + S - 1;
    const int L = lastDataRow();
    // After the first table the top slot holds the carry line, so the subtotal starts summing one
    // row lower.
    const int firstData = (c && t > 1) ? R + 1 : R;
    const bool last = t >= m_tableCount;
    // The subtotal sits directly above the forward slot when there is one, otherwise on the
    // table's last line.
    const int subtotalSlot = c ? W - 1 : W;
    for (int N = R; N <= W; ++N) {
        const bool isSubtotalSlot = p && N == subtotalSlot;
        const bool isForwardSlot = c && N == W;
        Slot slot;
        // Past the data, a table that is not the last keeps its subtotal and "过次页" slots:
        // the data ends on the subtotal slot and its last row goes to the next table.
        if (N > L && (last || !(isSubtotalSlot || isForwardSlot))) {
            // After the last data row L come the end subtotal (L + 1), then the total, which moves
            // to L + 2 when an end subtotal is shown. With L = 40 and both shown, slot 41 is the
            // end subtotal and slot 42 the total.
            if (z && N == L + 1 + (e ? 1 : 0)) {
                slot.kind = SlotKind::Total;
                slot.row = m_grid->rowCount() - 1;
            } else if (e && N == L + 1) {
                slot.kind = SlotKind::EndSubtotal;
                slot.sumFirst = firstData;
                slot.sumLast = L;
            } else if (s.NullLine) {
                slot.kind = SlotKind::Empty;
            } else {
                // Without NullLine the table ends after its last content instead of padding with
                // empty ruled lines.
                break;
            }
        } else if (c && N == R && t > 1) {
            slot.kind = SlotKind::Carry;
        } else if (isSubtotalSlot) {
            slot.kind = SlotKind::Subtotal;
            slot.sumFirst = firstData;
            // The data slots end just above the subtotal slot, that is W - 2 with a forward line
            // and W - 1 without, capped at the last data row L.
            slot.sumLast = qMin(c ? W - 2 : W - 1, L);
        } else if (isForwardSlot) {
            slot.kind = SlotKind::Forward;
        } else {
            slot.kind = SlotKind::Data;
            slot.row = N;
        }
        plan << slot;
    }
    return plan;
}

// Fills m_spans with the number of ruled lines each body row needs when its text wraps, and sets
// m_anySpan when any row needs more than one. It is const but updates cached members, and does the
// work again only when the key string built below changes.
void PageEngine::measureRows() const
{
    const ReportSettings &s = m_layout->settings;
    const QVector<TableColRec> &cols = m_layout->cols;
    // Everything the measure depends on.
    QString key;
    {
        QTextStream k(&key);
        k << quintptr(m_grid) << ' ' << (m_grid ? m_grid->rowCount() : 0) << ' '
          << (m_grid ? m_grid->colCount() : 0) << ' ' << (m_grid ? m_grid->fixedRows() : 0) << ' '
          << FontToStr(s.FootFont) << ' ' << s.PaperWidth << ' ' << s.PaperHeight << ' '
          << s.Orientation << ' ' << s.LeftMargin << ' ' << s.RightMargin << ' ' << s.TopMargin
          << ' ' << s.ButtomMargin << ' ' << s.LineNumber << ' ' << s.PageGridNum << ' '
          << s.PageGridSpace << ' ' << s.ColPrecition << ' ' << s.LastShowTotal << ' '
          << s.PrintZero << ' ' << s.PrintSection << ' ';
        for (const HeadRec &h : m_layout->heads)
            k << h.TopSpace << ',';
        k << ' ';
        for (const HeadRec &h : m_layout->feet)
            k << h.TopSpace << ',';
        for (const TableColRec &c : cols)
            k << ' ' << c.Width << ':' << c.Precision << ':' << c.Numeric;
    }
    if (key == m_spanKey)
        return;
    m_spanKey = key;
    m_spans.clear();
    m_anySpan = false;
    if (!m_grid || s.LineNumber < 1)
        return;
    // Millimetres: a device of 25.4 dots per inch; fonts measured at 10 pixels a millimetre.
    const PageGeometry g = geometry(25.4, 25.4, 1);
    // The height of one ruled line in millimetres: the table height split into LineNumber lines.
    const double RH = g.TH / s.LineNumber;
    if (!(RH > 0))
        return;
    const double perMm = 10;
    const QFont font =
        s.FootFont.toQFont(qMax(1, int(std::lround(s.FootFont.Size / 72.0 * 25.4 * perMm))));
    const QFontMetricsF fm(font);
    // The width of a letter "a" counts as one byte, so a column's line holds inner / a bytes.
    const double a = fm.horizontalAdvance(QLatin1Char('a')) / perMm;
    const double lineHeight = fm.height() / perMm;
    if (!(a > 0) || !(lineHeight > 0))
        return;
    double total = 0;
    for (const TableColRec &c : cols)
        total += c.Width;
    if (!(total > 0))
        return;
    QVector<double> inner(cols.size());
    QVector<int> bytesPerLine(cols.size());
    for (int c = 0; c < cols.size(); ++c) {
        const double w = cols.at(c).Width * g.PWid / total;
        // The cell margin is taken off both sides but is capped at a quarter of the width, which
        // keeps a narrow column from going negative.
        inner[c] = w - 2 * qMin(CellMargin, w / 4);
        bytesPerLine[c] = inner[c] > 0 ? int(inner[c] / a) : 0;
    }
    // One line for every grid row, fixed rows included, until a row is measured taller.
    m_spans.fill(1, m_grid->rowCount());
    // A column repeats its texts (codes, names, dates): each distinct text is measured once.
    std::vector<QHash<QString, int>> measured(size_t(cols.size()));
    // The data rows, and the total row after them: both take the height their texts need.
    const int totalRow = s.LastShowTotal ? m_grid->rowCount() - 1 : -1;
    for (int r = m_grid->fixedRows(); r <= lastDataRow() || r == totalRow; ++r) {
        int lines = 1;
        Slot data;
        data.kind = r == totalRow ? SlotKind::Total : SlotKind::Data;
        data.row = r;
        for (int c = 0; c < cols.size(); ++c) {
            if (cols.at(c).Width == 0 || bytesPerLine[c] <= 0)
                continue;
            const QString text = printedText(data, c);
            // At most two bytes a character, and no glyph wider than two letters "a"; a
            // number keeps to one line.
            if (text.size() * 4 <= bytesPerLine[c] || unbreakableText(text))
                continue;
            QHash<QString, int> &known = measured[size_t(c)];
            auto it = known.constFind(text);
            if (it == known.cend())
                it = known.insert(text, fm.horizontalAdvance(text) / perMm <= inner[c]
                                            ? 1
                                            : int(wrapLines(text, bytesPerLine[c]).size()));
            lines = qMax(lines, it.value());
        }
        if (lines > 1) {
            // Lines of text are converted into ruled lines and rounded up; the 1e-9 keeps an exact
            // fit from rounding up one more. For 3 lines of 4.2 mm under 6 mm rules, 12.6 / 6 =
            // 2.1 gives 3.
            m_spans[r] = qMax(1, int(std::ceil(lines * lineHeight / RH - 1e-9)));
            m_anySpan = m_anySpan || m_spans[r] > 1;
        }
    }
}

// Rows outside the cache, or not measured, count as one line.
int PageEngine::rowSpan(int row) const
{
    measureRows();
    return m_spans.value(row, 1);
}

// Builds tables one after another, taking rows greedily by their spans. With count given it walks
// to the last table, stores the table count and returns the plan only if want is that last table.
// With count null it returns table want as soon as that table is built, and an empty list if want
// is past the end. m_spans must already be measured.
QVector<Slot> PageEngine::fillTables(int want, int *count) const
{
    const ReportSettings &s = m_layout->settings;
    const int F = m_grid->fixedRows();
    const int c = s.PageContinue ? 1 : 0;
    const int p = s.PageSum ? 1 : 0;
    const bool e = s.PageSum && s.EndPageShowSum;
    const bool z = s.LastShowTotal;
    const bool blankTotal = totalRowBlank();
    const int S = s.LineNumber - F;
    // Lines left for the carry line and the data once the subtotal and forward lines are set
    // aside.
    const int capacity = S - p - c; // slots for the carry line and the data rows
    const int L = lastDataRow();
    int row = F;
    for (int t = 1;; ++t) {
        QVector<Slot> plan;
        int used = 0;
        if (c && t > 1) {
            plan << Slot{SlotKind::Carry};
            used = 1;
        }
        const int firstData = row;
        while (row <= L) {
            const int room = capacity - used;
            int span = m_spans.value(row, 1); // measured by the caller
            // A row taller than the room left waits for the next table, unless it is the table's
            // first row. In that case it is squeezed into what remains: with capacity 10 and a
            // carry line used, a 12-line row gets 9.
            if (span > room) {
                if (row != firstData)
                    break;
                span = qMax(1, room); // taller than a whole table: it takes what there is
            }
            Slot data;
            data.row = row;
            data.span = span;
            plan << data;
            used += span;
            ++row;
        }
        const int totalSpan = m_spans.value(m_grid->rowCount() - 1, 1);
        // A blank total row is not counted here, so it never forces an extra table.
        const int closing = (e ? 1 : 0) + (z && !blankTotal ? totalSpan : 0);
        // It is the last table once every row is placed and the closing lines fit in all S lines:
        // the last table has no subtotal or forward line, so those lines are free.
        if (row > L && used + closing <= S) {
            // The last table: the end subtotal, the total row, then empty ruled lines.
            if (e) {
                plan << Slot{SlotKind::EndSubtotal, -1, firstData, L};
                ++used;
            }
            // The total is cut to the lines left and dropped when none are left.
            if (z && used < S) {
                const int span = qMin(totalSpan, S - used);
                plan << Slot{SlotKind::Total, m_grid->rowCount() - 1, 0, -1, span};
                used += span;
            }
            for (; s.NullLine && used < S; ++used)
                plan << Slot{SlotKind::Empty};
            if (count)
                *count = t;
            return t == want ? plan : QVector<Slot>();
        }
        // Rows that did not fill the table leave empty ruled lines above the subtotal.
        for (; used < capacity; ++used)
            plan << Slot{SlotKind::Empty};
        if (p)
            plan << Slot{SlotKind::Subtotal, -1, firstData, row - 1};
        if (c)
            plan << Slot{SlotKind::Forward};
        if (t == want && !count)
            return plan;
    }
}

// Adds up the cells of rows first to last that parse as numbers. Blank or non-numeric cells are
// skipped, and an empty range gives 0.
double PageEngine::columnSum(int col, int first, int last) const
{
    double sum = 0;
    for (int r = first; r <= last; ++r) {
        bool ok = false;
        const double v = parseNumber(m_grid->cell(col, r), &ok);
        if (ok)
            sum += v;
    }
    return sum;
}

// Reformats a cell to a fixed number of decimals, without separators.
QString PageEngine::precisionText(const QString &cell, int precision) const
{
    return fixedNumber(parseNumber(cell), precision);
}

// The slot's text before numeric formatting, empty for a column index out of range. A data cell is
// always reformatted to the column's decimals when ColPrecition is on and the column's Precision
// is not -1, while a total cell is reformatted only when not empty. In a subtotal, the caption
// column (PageSumTextCol, counted from 1) shows PageSumText in place of a sum.
QString PageEngine::slotText(const Slot &slot, int col) const
{
    const ReportSettings &s = m_layout->settings;
    if (col < 0 || col >= m_layout->cols.size() || !m_grid)
        return {};
    const TableColRec &column = m_layout->cols.at(col);
    switch (slot.kind) {
    case SlotKind::Data:
    case SlotKind::Total: {
        if (column.Width == 0)
            return {};
        const QString cell = m_grid->cell(col, slot.row);
        const bool formatted = s.ColPrecition && column.Precision != -1 &&
                               (slot.kind == SlotKind::Data || !cell.isEmpty());
        return formatted ? precisionText(cell, column.Precision) : cell;
    }
    case SlotKind::Carry:
        return col == s.PageContinueCol - 1 ? CarryText : QString();
    case SlotKind::Forward:
        return col == s.PageContinueCol - 1 ? ForwardText : QString();
    case SlotKind::Subtotal:
    case SlotKind::EndSubtotal: {
        if (col == s.PageSumTextCol - 1)
            return s.PageSumText;
        if (!column.PageSum)
            return {};
        const double sum = columnSum(col, slot.sumFirst, slot.sumLast);
        return column.Precision == -1 ? generalNumber(sum) : fixedNumber(sum, column.Precision);
    }
    case SlotKind::Empty:
        return {};
    }
    return {};
}

// Non-numeric text is returned unchanged. A zero prints as typed only with PrintZero and is
// otherwise blank. With PrintSection the number is rewritten with separators and as many decimals
// as it was typed with: "1234567.5" becomes "1,234,567.5".
QString PageEngine::numberText(const QString &text) const
{
    const ReportSettings &s = m_layout->settings;
    bool ok = false;
    const double v = parseNumber(text, &ok);
    if (!ok)
        return text;
    if (v == 0)
        return s.PrintZero ? text : QString();
    if (s.PrintSection)
        return withSeparators(fixedNumber(v, decimalsOf(text)));
    return text;
}

// Applies the numeric rules to Numeric columns, except for the carry and forward words and the
// subtotal caption. measureRows, widestTexts and Draw all read cells through here, so what is
// measured matches what is drawn.
QString PageEngine::printedText(const Slot &slot, int col) const
{
    const QString text = slotText(slot, col);
    const bool words =
        slot.kind == SlotKind::Carry || slot.kind == SlotKind::Forward ||
        ((slot.kind == SlotKind::Subtotal || slot.kind == SlotKind::EndSubtotal) &&
         col == m_layout->settings.PageSumTextCol - 1);
    return m_layout->cols.value(col).Numeric && !words ? numberText(text) : text;
}

namespace {

// Groups texts that measure alike at every type size: digits, and Chinese characters, are set
// side by side without kerning, so those of one kind whose glyphs advance alike stand for
// each other: "12.50" and "73.08", or two names of as many Chinese characters, are one group.
// Advances are read unhinted at a large size, where they are the font's own.
class AdvanceGroups
{
public:
    // The font is set to 1000 pixels with hinting off. The metrics are kept in std::optional
    // because QFontMetricsF has no default constructor and is built from this adjusted font.
    explicit AdvanceGroups(const ReportFont &font)
    {
        QFont f = font.toQFont(1000);
        f.setHintingPreference(QFont::PreferNoHinting);
        m_metrics.emplace(f);
    }

    // The text with each such character replaced by the first of its kind that advances
    // as far; texts with the same key belong together.
    QString key(const QString &text)
    {
        QString out = text;
        for (QChar &ch : out) {
            const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            if (!digit && (ch.isSurrogate() || ch.script() != QChar::Script_Han))
                continue;
            auto it = m_stand.constFind(ch.unicode());
            if (it == m_stand.cend()) {
                const std::pair<bool, double> advance{digit, m_metrics->horizontalAdvance(ch)};
                const auto first = m_first.constFind(advance);
                it = m_stand.insert(ch.unicode(), first == m_first.cend()
                                                      ? *m_first.insert(advance, ch.unicode())
                                                      : *first);
            }
            ch = QChar(*it);
        }
        return out;
    }

private:
    std::optional<QFontMetricsF> m_metrics;
    QHash<char16_t, char16_t> m_stand;                // character -> its stand-in
    QHash<std::pair<bool, double>, char16_t> m_first; // (digit, advance) -> stand-in
};

} // namespace

// Collects the texts that may be widest in column col. The captions are every fixed-row cell. The
// body keeps one text for each advance group among the texts whose byte length is within one of
// the longest. The subtotal caption and the carry text count when they print in this column. An
// empty result is returned without a grid or for an out-of-range column.
PageEngine::WidestTexts PageEngine::widestTexts(int col) const
{
    WidestTexts out;
    if (!m_grid || col < 0 || col >= m_layout->cols.size())
        return out;
    const ReportSettings &s = m_layout->settings;
    for (int r = 0; r < m_grid->fixedRows(); ++r)
        out.captions << m_grid->cell(col, r);
    // Of the body's texts only the longest (by bytes, a Chinese character two) are measured:
    // of two texts one byte apart the shorter may still be the wider one.
    QHash<QString, int> longest;
    int most = 0;
    // Counts 1 byte for ASCII and 2 for any other character, and keeps texts of the longest length
    // or one less. After texts of 10, 9 and 7 bytes, the 10 and the 9 are kept. A later 12-byte
    // text raises the bar to 11, removing both.
    const auto consider = [&](const QString &text) {
        if (text.isEmpty())
            return;
        int bytes = 0;
        for (const QChar ch : text)
            bytes += ch.unicode() < 0x80 ? 1 : 2;
        if (bytes + 1 < most)
            return;
        if (bytes > most) {
            most = bytes;
            longest.removeIf([most](const auto &it) { return it.value() + 1 < most; });
        }
        longest.insert(text, bytes);
    };
    const int totalRow = s.LastShowTotal ? m_grid->rowCount() - 1 : -1;
    for (int r = m_grid->fixedRows(); r <= lastDataRow() || r == totalRow; ++r) {
        Slot slot;
        slot.kind = r == totalRow ? SlotKind::Total : SlotKind::Data;
        slot.row = r;
        consider(printedText(slot, col));
    }
    if (s.PageSum && col == s.PageSumTextCol - 1)
        consider(s.PageSumText);
    if (s.PageContinue && col == s.PageContinueCol - 1)
        consider(CarryText);
    AdvanceGroups groups(s.FootFont);
    QHash<QString, QString> byKey; // group key -> the text that stands for the group
    for (auto it = longest.cbegin(); it != longest.cend(); ++it) {
        QString &stand = byKey[groups.key(it.key())];
        // The smallest text in each group is kept, so the choice does not depend on hash order.
        if (stand.isEmpty() || it.key() < stand) // the same one whatever the hash's order
            stand = it.key();
    }
    out.body = byKey.values();
    return out;
}

// Takes the widest advance among the captions in the head font and the body texts in the foot
// font, both at 10 pixels a millimetre, adds FitSlack and the cell margins, and returns
// millimetres. A widest text of 300 pixels gives 300 * 1.06 / 10 = 31.8 mm plus 2 * CellMargin.
double PageEngine::naturalWidth(const WidestTexts &texts) const
{
    const ReportSettings &s = m_layout->settings;
    double widest = 0;
    const QFontMetricsF head(measureFont(s.HeadFont));
    for (const QString &text : texts.captions)
        widest = qMax(widest, head.horizontalAdvance(text));
    const QFontMetricsF body(measureFont(s.FootFont));
    for (const QString &text : texts.body)
        widest = qMax(widest, body.horizontalAdvance(text));
    return widest * FitSlack / MeasurePerMm + 2 * CellMargin;
}

// Rewrites column widths, and if needed the orientation, side margins and font sizes, so the
// widest texts fit the page width. It tries portrait, then landscape, then landscape with side
// margins cut to MinFitSideMargin. After that it shrinks the fonts one point at a time down to
// MinFitFontSize. If nothing fits, each column gets its natural width even though the total
// overruns the paper. Negative widths count as 0, and a layout with no width or an empty grid is
// left unchanged.
void fitToPaper(ReportLayout &layout, const ReportGrid &grid, ReportEdition edition)
{
    ReportSettings &s = layout.settings;
    QVector<double> given;
    double sum = 0;
    for (const TableColRec &c : layout.cols) {
        given << qMax(0.0, c.Width);
        sum += given.last();
    }
    if (!(sum > 0) || grid.rowCount() == 0)
        return;
    PageEngine engine(layout, edition); // reads the layout as it changes
    engine.setGrid(&grid);
    // The rows are read once; each type size tried measures only the texts that can be widest.
    QVector<PageEngine::WidestTexts> texts(given.size());
    for (int i = 0; i < given.size(); ++i)
        if (given.at(i) > 0)
            texts[i] = engine.widestTexts(i);
    QVector<double> need(given.size());
    const auto measure = [&] {
        for (int i = 0; i < given.size(); ++i)
            need[i] = given.at(i) > 0 ? engine.naturalWidth(texts.at(i)) : 0;
    };
    // A column whose share is narrower than its texts takes their width; the others share
    // what is left in their proportions. Answers whether the texts fit the paper as turned.
    const auto fits = [&](int orientation) {
        s.Orientation = orientation;
        const double room = engine.geometry(25.4, 25.4, 1).PWid;
        // Too wide in total: the widths are left alone and false is returned.
        if (std::accumulate(need.cbegin(), need.cend(), 0.0) > room + 1e-6)
            return false;
        QVector<bool> pinned(given.size(), false);
        double left = room, shares = sum;
        for (bool changed = true; changed;) {
            changed = false;
            for (int i = 0; i < given.size(); ++i)
                if (given.at(i) > 0 && !pinned.at(i) && given.at(i) * left / shares < need.at(i)) {
                    pinned[i] = true;
                    left -= need.at(i);
                    shares -= given.at(i);
                    changed = true;
                }
        }
        for (int i = 0; i < given.size(); ++i)
            layout.cols[i].Width = given.at(i) <= 0 ? 0
                                   : pinned.at(i) ? need.at(i)
                                                  : given.at(i) * left / shares;
        return true;
    };
    measure();
    if (fits(0) || fits(1))
        return;
    s.LeftMargin = qMin(s.LeftMargin, MinFitSideMargin);
    s.RightMargin = qMin(s.RightMargin, MinFitSideMargin);
    if (fits(1))
        return;
    const int head = s.HeadFont.Size, foot = s.FootFont.Size;
    // Both fonts are capped at the same size, but neither is raised: with a head of 14 and a foot
    // of 10, size 13 gives 13 and 10, and size 9 gives 9 and 9.
    for (int size = qMax(head, foot) - 1; size >= MinFitFontSize; --size) {
        s.HeadFont.Size = qMin(head, size);
        s.FootFont.Size = qMin(foot, size);
        measure();
        if (fits(1))
            return;
    }
    // Too many columns even so: each as wide as its texts, in proportion.
    for (int i = 0; i < given.size(); ++i)
        layout.cols[i].Width = need.at(i);
}

// Fills %p with the page number and %P with the page count. %g and %G, the table number and table
// count, are replaced only in the Full edition; otherwise they stay as typed. Matching is
// case-sensitive, so replacing %p first leaves %P alone.
QString PageEngine::ReplacePageTags(const QString &text, int page, int table) const
{
    QString out = text;
    out.replace(QStringLiteral("%p"), QString::number(page));
    out.replace(QStringLiteral("%P"), QString::number(m_pageCount));
    if (m_edition == ReportEdition::Full) {
        out.replace(QStringLiteral("%g"), QString::number(table));
        out.replace(QStringLiteral("%G"), QString::number(m_tableCount));
    }
    return out;
}

// Breaks text into lines of at most bytesPerLine bytes as counted by Gbk::byteLength, keeping a
// surrogate pair together. A line always takes at least one character, even one wider than the
// limit. A limit of 0 or less returns no lines, and if each character counted 2 bytes, a limit of
// 5 would put two characters on a line.
QStringList PageEngine::wrapLines(const QString &text, int bytesPerLine)
{
    QStringList lines;
    if (bytesPerLine <= 0)
        return lines;
    QString line;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, units);
        const int bytes = Gbk::byteLength(ch);
        if (used > 0 && used + bytes > bytesPerLine) {
            lines << line;
            line.clear();
            used = 0;
        }
        line += ch;
        used += bytes;
        i += units;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// ---- Geometry ---------------------------------------------------------------------------

QSizeF PageEngine::pageSize(double dpiX, double dpiY, double Z) const
{
    const ReportSettings &s = m_layout->settings;
    const double pxX = dpiX / 25.4, pxY = dpiY / 25.4;
    if (s.Orientation == 1)
        return {Z * s.PaperHeight * pxX, Z * s.PaperWidth * pxY};
    return {Z * s.PaperWidth * pxX, Z * s.PaperHeight * pxY};
}

// Stacks the page from the top: the top margin, then PageGridNum blocks of height BH separated by
// gaps GS, then the bottom margin. Each block is a head area HA (the largest head TopSpace), the
// table height TH and a foot area FA (the largest foot TopSpace). With PH 297, margins of 10, two
// blocks and a gap of 7, BH = (297 - 20 - 7) / 2 = 135.
PageGeometry PageEngine::geometry(double dpiX, double dpiY, double Z) const
{
    const ReportSettings &s = m_layout->settings;
    PageGeometry g;
    g.pxX = dpiX / 25.4;
    g.pxY = dpiY / 25.4;
    g.Z = Z;
    const QSizeF page = pageSize(dpiX, dpiY, Z);
    g.PW = page.width();
    g.PH = page.height();
    g.LM = Z * s.LeftMargin * g.pxX;
    g.RM = Z * s.RightMargin * g.pxX;
    g.TM = Z * s.TopMargin * g.pxY;
    g.BM = Z * s.ButtomMargin * g.pxY;
    g.PWid = g.PW - g.LM - g.RM;
    g.GS = Z * s.PageGridSpace * g.pxY;
    const int blocks = qMax(1, s.PageGridNum);
    g.BH = (g.PH - g.TM - g.BM - (blocks - 1) * g.GS) / blocks;
    double head = 0, foot = 0;
    for (const HeadRec &h : m_layout->heads)
        head = qMax(head, h.TopSpace);
    for (const HeadRec &f : m_layout->feet)
        foot = qMax(foot, f.TopSpace);
    g.HA = Z * g.pxY * head;
    g.FA = Z * g.pxY * foot;
    g.TH = g.BH - g.HA - g.FA;
    return g;
}

// ---- Drawing ----------------------------------------------------------------------------

int PageEngine::pixelHeight(const ReportFont &font, double Z) const
{
    return int(std::lround(font.Size * m_dpiY / 72.0 * Z));
}

void PageEngine::useFont(QPainter &painter, const ReportFont &font, double Z)
{
    painter.setFont(font.toQFont(pixelHeight(font, Z)));
    painter.setPen(font.color());
}

// Draws text in one of three ways. Text that fits is drawn on one line, aligned across and centred
// down, or top-aligned when the line is taller than the cell. An unbreakable number that is too
// wide is squeezed across to the cell's width. Anything else is wrapped at the cell width in
// widths of the letter "a", centred down as a block, with each line starting at the left edge
// whatever the alignment. With clip 1, drawing stays inside the cell.
void PageEngine::DrawCellText(QPainter &painter, const QRectF &rect, int clip, int align,
                              const QString &source, bool numeric)
{
    if (rect.width() <= 0)
        return;
    const QString text = numeric ? numberText(source) : source;
    if (text.isEmpty())
        return;
    const QFontMetricsF fm(painter.font(), painter.device());
    const double tw = fm.horizontalAdvance(text);
    const double th = fm.height();
    if (tw <= rect.width()) {
        double x = rect.left();
        if (align == AlignRight)
            x = rect.right() - tw;
        else if (align == AlignCenter)
            x = rect.left() + (rect.width() - tw) / 2;
        const double y = th > rect.height() ? rect.top() : rect.top() + (rect.height() - th) / 2;
        painter.drawText(QPointF(x, y + fm.ascent()), text);
        return;
    }
    if (unbreakableText(text)) {
        // A number is never broken across lines: narrowed to the cell instead.
        const double y = th > rect.height() ? rect.top() : rect.top() + (rect.height() - th) / 2;
        painter.save();
        if (clip == 1)
            painter.setClipRect(rect, Qt::IntersectClip);
        painter.translate(rect.left(), y + fm.ascent());
        // A number 120 pixels wide in a 100-pixel cell is drawn at 0.833 of its width.
        painter.scale(rect.width() / tw, 1);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
        return;
    }
    const double a = fm.horizontalAdvance(QLatin1Char('a'));
    const int bytesPerLine = a > 0 ? int(rect.width() / a) : 0;
    const QStringList lines = wrapLines(text, bytesPerLine);
    const double block = lines.size() * th;
    double y = block > rect.height() ? rect.top() : rect.top() + (rect.height() - block) / 2;
    for (const QString &line : lines) {
        if (clip == 1) {
            // Lines that start below the cell are not drawn, and a line the bottom cuts through is
            // clipped to the part inside.
            const double bottom = qMin(y + th, rect.bottom());
            if (bottom <= y)
                break;
            painter.save();
            painter.setClipRect(QRectF(rect.left(), y, rect.width(), bottom - y),
                                Qt::IntersectClip);
            painter.drawText(QPointF(rect.left(), y + fm.ascent()), line);
            painter.restore();
        } else {
            painter.drawText(QPointF(rect.left(), y + fm.ascent()), line);
        }
        y += th;
    }
}

// In the Full edition, a line's text is taken from the source grid at column k and the row with
// the table's number, so each table can carry its own head text. When there is no such row, or in
// other editions, the line's own text is used.
QString PageEngine::headText(const HeadRec &line, const ReportGrid *source, int k, int table) const
{
    if (m_edition == ReportEdition::Full && source && table < source->rowCount())
        return source->cell(k, table);
    return line.Text;
}

// Heads are placed from the block's top: a line's top sits HA - TopSpace below it, so the line
// with the largest TopSpace starts at the block's top. Feet hang from bottom, a line's bottom edge
// sitting TopSpace below the table. A line wider than the page spans the full width and grows by
// one line height for each page width it needs. Otherwise left and right alignment move in by
// LrSpace. Rect edges are rounded to whole pixels.
void PageEngine::drawHeadLines(QPainter &painter, const QVector<HeadRec> &lines,
                               const ReportGrid *source, const PageGeometry &g, int d, int table,
                               double bottom, bool foot)
{
    const ReportSettings &s = m_layout->settings;
    for (int k = 0; k < lines.size(); ++k) {
        const HeadRec &line = lines.at(k);
        // Hidden lines are skipped, and in overprint mode so are lines not marked for overprint.
        if (!line.Visible || (s.OverPrint && !line.OverPrint))
            continue;
        const QString text = ReplacePageTags(headText(line, source, k, table), CurPage, table);
        useFont(painter, line.Font, g.Z);
        const QFontMetricsF fm(painter.font(), painter.device());
        double h = fm.height();
        const double w = fm.horizontalAdvance(text);
        const double lr = g.Z * line.LrSpace * g.pxX;
        double x = g.LM, width = g.PWid;
        if (w > g.PWid) {
            h = std::ceil(w / g.PWid) * h;
        } else if (line.Align == AlignLeft) {
            x = g.LM + lr;
            width = g.PWid - lr;
        } else if (line.Align == AlignRight) {
            width = g.PWid - lr;
        }
        const double space = g.Z * line.TopSpace * g.pxY;
        const double y = foot ? bottom + space - h : g.BT(d) + g.HA - space;
        const QRectF rect(std::round(x), std::round(y), std::round(x + width) - std::round(x),
                          std::round(y + h) - std::round(y));
        DrawCellText(painter, rect, 0, line.Align, text);
    }
}

// Writes the maker line in a 3 mm font at the page's left edge. After the -90 degree turn, the
// text starts at 70% of the page height and runs upwards.
void PageEngine::drawMakerLine(QPainter &painter, const PageGeometry &g)
{
    painter.save();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(qMax(1, int(std::lround(g.Z * g.pxX * 3))));
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.translate(0, std::round(g.PH * 0.7));
    painter.rotate(-90); // reading upwards
    painter.drawText(QPointF(0, QFontMetricsF(font, painter.device()).ascent()), MakerText);
    painter.restore();
}

// Draws page CurPage: a white background, then for each block its heads, table, feet, free lines
// and free texts. Free items are placed from the left margin and the block's top. The page count
// is worked out again on every call, and onStatus, when set, gets the page line as 1 and the zoom
// line as 2.
void PageEngine::Report(QPainter &painter, double Z)
{
    const ReportSettings &s = m_layout->settings;
    CalcPageCount();
    if (onStatus) {
        onStatus(1, QStringLiteral("共") + QString::number(m_pageCount) +
                        QStringLiteral("页，当前第") + QString::number(CurPage) +
                        QStringLiteral("页"));
        onStatus(2, QStringLiteral("当前显示比例：") +
                        QString::number(std::lround(PreviewZoom * 100)) + QStringLiteral("%"));
    }
    QPaintDevice *device = painter.device();
    m_dpiY = device->logicalDpiY();
    const PageGeometry g = geometry(device->logicalDpiX(), device->logicalDpiY(), Z);
    painter.save();
    painter.fillRect(QRectF(0, 0, device->width(), device->height()), Qt::white);
    painter.setBackgroundMode(Qt::TransparentMode);

    const bool overPrint = s.OverPrint;
    for (int d = 1; d <= qMax(1, s.PageGridNum); ++d) {
        // The table this block shows: with two tables a page, block 1 of page 3 shows table 5.
        const int t = (CurPage - 1) * qMax(1, s.PageGridNum) + d;
        // Blocks past the last table are left empty on the last page.
        if (m_grid && t > m_tableCount)
            break;
        if (CurPage == 1 || s.EveryPrintHead)
            drawHeadLines(painter, m_layout->heads, m_headSource, g, d, t, 0, false);
        double bottom = g.BT(d) + g.HA;
        if (m_grid)
            bottom = Draw(painter, d, g.TH, g.BT(d) + g.HA, Z);
        if (CurPage == 1 || s.EveryPrintFoot)
            drawHeadLines(painter, m_layout->feet, m_footSource, g, d, t, bottom, true);

        for (const LineRec &l : m_layout->lines) {
            if (!l.Visible || (overPrint && !l.OverPrint))
                continue;
            QPen pen(colorFromCode(l.LineColor));
            pen.setWidthF(std::round(Z * l.LineWidth));
            painter.setPen(pen);
            painter.drawLine(QPointF(g.LM + Z * l.BeginX * g.pxX, g.BT(d) + Z * l.BeginY * g.pxY),
                             QPointF(g.LM + Z * l.EndX * g.pxX, g.BT(d) + Z * l.EndY * g.pxY));
        }
        for (const TextRec &x : m_layout->texts) {
            if (!x.Visible || (overPrint && !x.OverPrint))
                continue;
            useFont(painter, x.Font, Z);
            const QRectF box(QPointF(std::round(g.LM + Z * x.Left * g.pxX),
                                     std::round(g.BT(d) + Z * x.Top * g.pxY)),
                             QPointF(std::round(g.LM + Z * x.Right * g.pxX),
                                     std::round(g.BT(d) + Z * x.Buttom * g.pxY)));
            painter.setBackground(Qt::white);
            // A text with Back set is drawn over what lies beneath; otherwise it is drawn on an
            // opaque white background.
            painter.setBackgroundMode(x.Back ? Qt::TransparentMode : Qt::OpaqueMode);
            DrawCellText(painter, box, 0, x.Align, ReplacePageTags(x.Text, CurPage, t));
            painter.setBackgroundMode(Qt::TransparentMode);
        }
        if (m_mode == 1 || m_edition == ReportEdition::Second)
            drawMakerLine(painter, g);
    }
    painter.restore();
}

// Draws block d's table from top and returns the y of its bottom rule, which Report uses to place
// the feet. The columns share the page width in proportion to their layout widths. In overprint
// mode no rules are drawn, and the captions appear only with OverPrintColCap.
double PageEngine::Draw(QPainter &painter, int d, double TH, double top, double Z)
{
    const ReportSettings &s = m_layout->settings;
    const QVector<TableColRec> &cols = m_layout->cols;
    m_dpiY = painter.device()->logicalDpiY();
    const PageGeometry g = geometry(painter.device()->logicalDpiX(), m_dpiY, Z);
    const int F = m_grid->fixedRows();
    const double RH = TH / s.LineNumber;
    const double x0 = g.LM;
    double y = top;
    double total = 0;
    for (const TableColRec &c : cols)
        total += c.Width;
    QVector<double> widths(cols.size());
    for (int i = 0; i < cols.size(); ++i)
        widths[i] = total > 0 ? cols.at(i).Width * g.PWid / total : 0;
    const double xEnd = x0 + std::accumulate(widths.cbegin(), widths.cend(), 0.0);

    const QColor lineColor = colorFromCode(s.LineColor);
    QPen outer(lineColor), inner(lineColor);
    // Outer rules, the top and bottom of the table and its left and right edges, are LineWidth + 2
    // thick.
    outer.setWidthF(std::round(Z * (s.LineWidth + 2)));
    inner.setWidthF(std::round(Z * s.LineWidth));
    const bool rules = !s.OverPrint;
    const bool captions = !s.OverPrint || s.OverPrintColCap;
    const auto rule = [&](const QPen &pen, double xa, double ya, double xb, double yb) {
        painter.setPen(pen);
        painter.drawLine(QPointF(xa, ya), QPointF(xb, yb));
    };
    painter.setBackgroundMode(Qt::TransparentMode);
    // A cell's text keeps a small space from the rules on both sides.
    const double pad = Z * CellMargin * g.pxX;
    const auto padded = [pad](const QRectF &cell) {
        const double p = qMin(pad, cell.width() / 4);
        return cell.adjusted(p, 0, -p, 0);
    };

    // Header lines from the grid's fixed rows.
    for (int r = 0; r < F; ++r) {
        double x = x0;
        double runLeft = 0, runWidth = 0;
        bool run = false;
        for (int c = 0; c < cols.size(); ++c) {
            const TableColRec &col = cols.at(c);
            const double w = widths.at(c);
            QRectF cell;
            bool draw = false;
            // In row 0, consecutive columns with Merge 1 form a run that the next column closes.
            // That next column is drawn as one caption one line high across the whole run.
            if (r == 0 && col.Merge == 1) {
                if (!run) {
                    run = true;
                    runLeft = x;
                    runWidth = 0;
                }
                runWidth += w;
            } else if (r == 0 && col.Merge == 2) {
                cell = QRectF(x, y, w, RH * F);
                draw = true;
            } else if (r == 0 && run) {
                runWidth += w;
                cell = QRectF(runLeft, y, runWidth, RH);
                draw = true;
                run = false;
            } else if (r == 0 || col.Merge != 2) {
                cell = QRectF(x, y, w, RH);
                draw = true;
            }
            if (draw && captions) {
                useFont(painter, s.HeadFont, Z);
                DrawCellText(painter, padded(cell), 1, col.CapAlign, m_grid->cell(c, r));
            }
            x += w;
        }
        if (rules) {
            double x1 = x0;
            for (int c = 0; c < cols.size(); ++c) {
                const double w = widths.at(c);
                if (r == 0)
                    rule(outer, x1, y, x1 + w, y);
                else if (cols.at(c).Merge != 2)
                    rule(inner, x1, y, x1 + w, y);
                x1 += w;
            }
        }
        y += RH;
    }

    // The line slots.
    const int t = (CurPage - 1) * qMax(1, s.PageGridNum) + d;
    useFont(painter, s.FootFont, Z);
    const QColor textColor = s.FootFont.color();
    for (const Slot &slot : planTable(t)) {
        double x = x0;
        // A slot is as tall as its span of ruled lines, and a rule is drawn above each slot.
        const double h = RH * slot.span;
        painter.setPen(textColor);
        for (int c = 0; c < cols.size(); ++c) {
            const double w = widths.at(c);
            if (w != 0) {
                const QString text = printedText(slot, c);
                if (!text.isEmpty())
                    DrawCellText(painter, padded(QRectF(x, y, w, h)), 1, cols.at(c).ColAlign,
                                 text);
            }
            x += w;
        }
        if (rules)
            rule(inner, x0, y, xEnd, y);
        y += h;
    }

    // Closing rules.
    if (rules) {
        rule(outer, x0, y, xEnd, y);
        double x = x0;
        for (int c = 0; c < cols.size(); ++c) {
            // Behind a Merge 1 column the vertical rule starts one line down, leaving the merged
            // caption in row 0 undivided.
            const double from = (c > 0 && cols.at(c - 1).Merge == 1) ? top + RH : top;
            rule(c == 0 ? outer : inner, x, from, x, y);
            x += widths.at(c);
        }
        rule(outer, xEnd, top, xEnd, y);
    }
    return y;
}

// ---- Printing ---------------------------------------------------------------------------

void PageEngine::printPages(QPagedPaintDevice &device, int first, int last, int kind, int scale,
                            int copies)
{
    const THPrinter::PrintingJob job; // one job at a time
    PageKeeper keeper(CurPage);
    QPainter painter;
    if (!painter.begin(&device))
        throw EHPrinter(PrinterNotValidText);
    bool printed = false;
    for (int n = 0; n < qMax(1, copies) * (last - first + 1); ++n) {
        const int i = first + n % (last - first + 1);
        if ((kind == 1 && i % 2 == 0) || (kind == 2 && i % 2 != 0))
            continue;
        // The painter is ended before throwing, so the device is left closed.
        if (printed && !device.newPage()) {
            painter.end();
            throw EHPrinter(NotPrintingText);
        }
        printed = true;
        CurPage = i;
        Report(painter, scale / 100.0);
    }
    if (!painter.end())
        throw EHPrinter(NotPrintingText);
}

// Names a PDF in the user's documents folder, which is created if missing, stamped with the
// current date and time to the second.
QString PageEngine::proposedPdfFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/报表-") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
           QStringLiteral(".pdf");
}

// Prints the layout and returns the output file, which is empty when printing goes to a device. A
// refused layout throws ReportError. With both page numbers 0, every page is printed; otherwise a
// FromPage of 0 or less starts at 1 and ToPage is capped at the page count. The printer has no
// margins of its own and uses the full page, so the layout's margins are the only ones.
QString PageEngine::BeginPrint(const PrintJob &job)
{
    if (const QString problem = layoutProblem(); !problem.isEmpty())
        throw ReportError(problem);
    const ReportSettings &s = m_layout->settings;
    CalcPageCount();
    int first = 1, last = m_pageCount;
    if (job.FromPage != 0 || job.ToPage != 0) {
        first = job.FromPage > 0 ? job.FromPage : 1;
        last = qMin(m_pageCount, job.ToPage);
    }

    THPrinter printers;
    // selectPrinter is only tried when a printer name is given.
    const bool named = !job.PrinterName.isEmpty() && printers.selectPrinter(job.PrinterName);
    QString file = job.OutputFile;
    if (file.isEmpty() && !named)
        printers.PrinterIndex(); // the system's default printer
    if (file.isEmpty() && printers.isPdf())
        file = proposedPdfFile();
    QPrinter printer(QPrinter::HighResolution);
    if (!file.isEmpty()) {
        // A PDF file takes the layout's paper as it is.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QSizeF(s.PaperWidth, s.PaperHeight), QPageSize::Millimeter,
                                      QString(), QPageSize::ExactMatch));
    } else {
        printer.setPrinterName(printers.printerName());
        printer.setPageSize(printers.pageSizeFor(s.PaperWidth, s.PaperHeight));
    }
    printer.setFullPage(true);
    printer.setPageOrientation(s.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setCopyCount(qMax(1, job.Copies));
    // A PDF file makes no copies of its own: each copy is printed in turn.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, job.Copies);
    printPages(printer, first, last, job.Kind, job.Scale, copies);
    return file;
}
