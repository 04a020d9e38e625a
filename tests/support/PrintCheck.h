#pragma once

#include "PageEngine.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QTextItem>
#include <QVector>
#include <cmath>

// Prints a report's pages onto a device that keeps every text the page engine draws, and
// reads them back as a printout would be read: every number, every caption and every cell of
// the totals row must stand on the page whole, on one line, at its type's full width, inside
// whatever clip the engine set, and on the paper.
namespace PrintCheck {

struct DrawnText
{
    QString text;
    QRectF rect;  // device units
    QRectF clip;  // device units; empty without a clip
    bool narrowed = false;
    bool turned = false; // written up the page (the maker line)
};

class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawLines(const QLineF *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QTransform t = painter()->transform();
        DrawnText d;
        d.text = item.text();
        d.rect = t.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(),
                                  item.ascent() + item.descent()));
        if (painter()->hasClipping())
            d.clip = t.mapRect(painter()->clipBoundingRect());
        d.turned = t.m12() != 0 || t.m21() != 0;
        d.narrowed = !d.turned && (std::fabs(t.m11() - 1) > 1e-6 || std::fabs(t.m22() - 1) > 1e-6);
        // A text in several fonts (Chinese and Latin) comes in runs: one text again.
        if (!texts.isEmpty()) {
            DrawnText &last = texts.last();
            if (std::fabs(last.rect.bottom() - d.rect.bottom()) < 0.5 &&
                std::fabs(last.rect.right() - d.rect.left()) < 0.5 && last.clip == d.clip &&
                last.narrowed == d.narrowed) {
                last.text += d.text;
                last.rect = last.rect.united(d.rect);
                return;
            }
        }
        texts << d;
    }
    Type type() const override { return QPaintEngine::User; }

    QVector<DrawnText> texts;
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(const QSizeF &size, double dpi) : m_size(size.toSize()), m_dpi(dpi) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QVector<DrawnText> &texts() { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return int(m_size.width() * 25.4 / m_dpi);
        case PdmHeightMM:
            return int(m_size.height() * 25.4 / m_dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return int(m_dpi);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    double m_dpi;
    mutable RecordingEngine m_engine;
};

// What is wrong with the printout of every page at `dpi` and zoom `Z`, one line a fault:
// "第p页 <kind>：<text>". Restores the engine's current page.
inline QStringList problems(PageEngine &engine, double dpi, double Z = 1)
{
    QStringList found;
    if (!engine.layoutProblem().isEmpty())
        return {engine.layoutProblem()};
    const ReportGrid *grid = engine.grid();
    const ReportLayout &layout = engine.layout();
    const int saved = engine.CurPage;
    engine.CalcPageCount();
    const int perPage = qMax(1, layout.settings.PageGridNum);
    for (int page = 1; page <= engine.PageCount(); ++page) {
        engine.CurPage = page;
        const QSizeF size = engine.pageSize(dpi, dpi, Z);
        RecordingDevice device(size, dpi);
        {
            QPainter painter(&device);
            engine.Report(painter, Z);
        }
        // Whole texts: one line, full width, inside their clip and on the paper.
        QVector<DrawnText> whole;
        for (const DrawnText &d : device.texts()) {
            const QString where = QStringLiteral("%1dpi 第%2页 ").arg(dpi).arg(page);
            if (!d.turned && (d.rect.right() > size.width() + 0.5 || d.rect.left() < -0.5))
                found << where + QStringLiteral("超出纸张：") + d.text;
            if (d.narrowed && unbreakableText(d.text))
                found << where + QStringLiteral("数字被压窄：") + d.text;
            if (!d.clip.isEmpty() && !d.clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(d.rect))
                continue;
            whole << d;
        }
        const auto take = [&whole](const QString &text) {
            for (int i = 0; i < whole.size(); ++i)
                if (whole.at(i).text == text) {
                    whole.remove(i);
                    return true;
                }
            return false;
        };
        for (int d = 1; d <= perPage; ++d) {
            const int t = (page - 1) * perPage + d;
            if (!grid || t > engine.TableCount())
                break;
            const QString where = QStringLiteral("%1dpi 第%2页 ").arg(dpi).arg(page);
            for (int r = 0; r < grid->fixedRows(); ++r)
                for (int c = 0; c < layout.cols.size(); ++c) {
                    const QString text = grid->cell(c, r);
                    if (layout.cols.at(c).Width > 0 && !text.isEmpty() && !take(text))
                        found << where + QStringLiteral("列标题不全：") + text;
                }
            for (const Slot &slot : engine.planTable(t)) {
                for (int c = 0; c < layout.cols.size(); ++c) {
                    QString text = engine.slotText(slot, c);
                    if (layout.cols.at(c).Numeric)
                        text = engine.numberText(text);
                    if (text.isEmpty() || layout.cols.at(c).Width <= 0)
                        continue;
                    const bool total = slot.kind == SlotKind::Total;
                    if (!total && !unbreakableText(text))
                        continue; // words may wrap within their row's height
                    if (take(text))
                        continue;
                    found << where +
                                 (total ? QStringLiteral("合计行不全：")
                                        : QStringLiteral("数字被折行：")) +
                                 text;
                }
            }
        }
    }
    engine.CurPage = saved;
    return found;
}

// The first few problems, for a failure message.
inline QString summary(const QStringList &problems)
{
    return QStringList(problems.mid(0, 12)).join(QLatin1Char('\n')) +
           (problems.size() > 12 ? QStringLiteral("\n…（共%1处）").arg(problems.size())
                                 : QString());
}

} // namespace PrintCheck
