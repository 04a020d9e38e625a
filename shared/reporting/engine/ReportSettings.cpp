/*
 * Converts report fonts, colour codes and alignments between the form held in memory and the texts
 * and codes of the layout file, and fills columns and settings for the built-in layout. FontToStr
 * writes seven comma-terminated fields that StrToFont reads back in the same order. makeColumns
 * and applyBuiltIn both hand the width sharing to shareWidths, which works on cols as already
 * sized.
 */
#include "ReportSettings.h"

#include <QStringList>
#include <algorithm>

QFont ReportFont::toQFont(int pixelHeight) const
{
    QFont f;
    if (!Name.isEmpty())
        f.setFamily(Name);
    // A zero or negative height still gives a font of 1 pixel, since QFont takes no pixel size
    // below 1.
    f.setPixelSize(qMax(1, pixelHeight));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    return f;
}

QColor ReportFont::color() const
{
    return colorFromCode(Color);
}

QColor colorFromCode(int code)
{
    // Red is the low byte: code 0x0000FF gives pure red and 0xFF0000 pure blue; every negative
    // code gives black.
    if (code < 0)
        return Qt::black;
    // 0x00BBGGRR
    return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
}

QString FontToStr(const ReportFont &font)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Every field, the last included, ends with a comma, which StrToFont needs to read the final
    // style; a bold, italic, 12-point black 宋体 gives "宋体,12,0,1,1,0,0,".
    return font.Name + ',' + QString::number(font.Size) + ',' + QString::number(font.Color) + ',' +
           flag(font.Bold) + ',' + flag(font.Italic) + ',' + flag(font.Underline) + ',' +
           flag(font.StrikeOut) + ',';
}

ReportFont StrToFont(const QString &text)
{
    // A new font: the platform's default face and size, no style, black.
    ReportFont font;
    // The struct's own defaults are overwritten, so a text with missing fields gets the platform
    // face and size 8, not 宋体 at 10.
    font.Name.clear();
    font.Size = 8;
    font.Color = 0;
    QString rest = text;
    // Fields are cut from the front; text after the seventh comma is ignored and a last field
    // without a comma is dropped, e.g. "X,12" gives face X and size 8.
    for (int field = 0; field < 7; ++field) {
        const qsizetype comma = rest.indexOf(',');
        if (comma < 0)
            break;
        const QString value = rest.left(comma);
        rest = rest.mid(comma + 1);
        bool ok = false;
        switch (field) {
        case 0:
            font.Name = value;
            break;
        case 1: {
            const int size = value.toInt(&ok);
            font.Size = ok ? size : 8;
            break;
        }
        case 2: {
            const int color = value.toInt(&ok);
            font.Color = ok ? color : 0;
            break;
        }
        default: {
            // Fields 3 to 6: bold, italic, underline, strike-out; "1" sets the style.
            static constexpr bool ReportFont::*Styles[] = {&ReportFont::Bold, &ReportFont::Italic,
                                                          &ReportFont::Underline,
                                                          &ReportFont::StrikeOut};
            font.*Styles[field - 3] = value == QLatin1String("1");
            break;
        }
        }
    }
    return font;
}

int alignToStored(int align)
{
    // Only right and centre have their own stored codes; left and any unknown value store as 0.
    switch (align) {
    case AlignRight:
        return 2;
    case AlignCenter:
        return 1;
    default:
        return 0;
    }
}

int alignFromStored(int stored, int current)
{
    switch (stored) {
    case 0:
        return AlignLeft;
    case 1:
        return AlignCenter;
    case 2:
        return AlignRight;
    default:
        return current;
    }
}

void ReportSettings::setSecondEditionValues()
{
    ColPrecition = false;
    PageGridNum = 1;
    PageGridSpace = 0;
    PrintZero = true;
    PrintSection = false;
    OverPrintColCap = true;
}

namespace {

// The printable width, paper less both side margins, is split evenly among the shown flags: 210 mm
// paper, 20 mm margins and 4 shown columns give 42.5 each. Only the first cols.size() columns are
// written; a flag missing from shown counts as hidden and a missing caption as empty, and PageSum
// and Precision are left as they are.
void shareWidths(ReportLayout &layout, const QStringList &captions, const QVector<bool> &shown)
{
    const ReportSettings &s = layout.settings;
    const qsizetype n = std::count(shown.cbegin(), shown.cend(), true);
    const double each = n > 0 ? (s.PaperWidth - s.LeftMargin - s.RightMargin) / double(n) : 0;
    for (qsizetype i = 0; i < layout.cols.size(); ++i) {
        TableColRec &c = layout.cols[i];
        c.Caption = captions.value(i);
        c.Width = shown.value(i) ? each : 0;
        c.CapAlign = AlignCenter;
        c.ColAlign = AlignLeft;
        c.Merge = 0;
    }
}

} // namespace

void ReportLayout::makeColumns(const QStringList &captions, const QVector<bool> &shown)
{
    // Clearing first makes every column a default record, so PageSum is off and Precision -1
    // before shareWidths sets the rest.
    cols.clear();
    cols.resize(shown.size());
    shareWidths(*this, captions, shown);
}

void ReportLayout::applyBuiltIn(const QStringList &captions, const QVector<bool> &shown)
{
    ReportSettings &s = settings;
    s.HeadFont = ReportFont();
    s.FootFont = ReportFont();
    s.OverPrint = false;
    s.DefaultWay = true;
    s.PageContinue = false;
    s.PageContinueCol = 1;
    s.LineWidth = 1;
    s.LineColor = 0;
    s.PageGridNum = 1;
    s.PageGridSpace = 0;
    s.PrintZero = true;
    s.PrintSection = false;
    s.NullLine = false;
    s.ColPrecition = false;
    s.EveryPrintHead = true;
    s.EveryPrintFoot = true;
    s.OverPrintColCap = true;
    // With no flags the existing columns stay as they are; otherwise they are reshaped over their
    // current count, which keeps PageSum and Precision.
    if (!shown.isEmpty())
        shareWidths(*this, captions, shown);
    lines.clear();
    texts.clear();
}
