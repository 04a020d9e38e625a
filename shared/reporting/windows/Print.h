#pragma once

// The report window "打印预览": a module window fills it with head and foot lines and a
// grid, names its module and calls Initialize; then shows it as a modal preview (ShowModal)
// or prints through the direct-print dialog (OnlyPrint). The window holds the layout, the
// page engine and the layout file of the module's saved layouts; the caller frees it.
//
// Calls in this order: AddHead / AddFoot, SetDataSource (and in the full edition optionally
// SetHeadSource / SetFootSource), LastShowTotal and ModuleName, Initialize, optionally
// LoadDefaultWay (full edition) and changes to cols(), then ShowModal or OnlyPrint.

#include "PageEngine.h"
#include "PrintWayStore.h"
#include "ReportGrid.h"
#include "ReportSettings.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QTableWidget;
class QToolBar;
class QToolButton;
class TKvStringGrid;
class TPageBox;

class TFrmPrint : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPrint(QWidget *parent = nullptr, ReportEdition edition = ReportEdition::Second,
                       const QString &wayFile = PrintWayStore::defaultPath());
    ~TFrmPrint() override;

    // Caller interface.
    void AddHead(bool Visible, const ReportFont &Font, double TopSpace, double LrSpace, int Align,
                 const QString &Text, const QString &Remark = QString());
    void AddFoot(bool Visible, const ReportFont &Font, double TopSpace, double LrSpace, int Align,
                 const QString &Text, const QString &Remark = QString());
    // The grid is copied when it is set.
    void SetDataSource(const ReportGrid &grid);
    void SetDataSource(const TKvStringGrid &grid);
    void SetDataSource(const QTableWidget &grid);
    // Full edition: row t gives the texts of the head (foot) lines of table t.
    void SetHeadSource(const ReportGrid &grid);
    void SetFootSource(const ReportGrid &grid);
    bool LastShowTotal = false; // set before Initialize
    QString ModuleName;         // set before Initialize
    // Mode 1 draws the maker line on every page (always in the second edition).
    void Initialize(int Mode = 1);
    // Selects and loads the module's default layout, if it has one.
    void LoadDefaultWay();
    QVector<TableColRec> &cols() { return m_layout.cols; }
    // Both fit the built-in layout to the paper first (fitToPaper), with the columns' widths
    // as the caller left them: the one fit of an opening.
    int ShowModal();
    void OnlyPrint();
    void fitBuiltIn();
    // How often the built-in layout was fitted to the paper.
    int builtInFits() const { return m_builtInFits; }

    // For the dialogs and the layout editor.
    ReportEdition edition() const { return m_edition; }
    ReportLayout &reportLayout() { return m_layout; }
    PageEngine &engine() { return m_engine; }
    PrintWayStore &store() { return m_store; }
    void CalcPageCount();
    int PageCount() const { return m_engine.PageCount(); }
    int CurPage() const { return m_engine.CurPage; }
    QStringList wayNames() const;
    int wayIndex() const;
    // Selects a layout box entry and loads it.
    void selectWay(int index);
    // Prints through a print job on a copy of the layout whose lines are 2 pixels wider, so
    // the preview's print and direct printing print alike and the layout stays as it is.
    // A range with no page to print starts no job; answers whether a job ran.
    bool printReport(const PrintJob &job);
    double zoom() const { return m_zoom; }
    QString statusText(int panel) const;
    // The preview's page panel size; the cursor the page shows (11 zoom-in, 12 zoom-out).
    QSize pageSize() const;
    int pageCursor() const { return m_cursor; }
    // Repaints after the layout changed (the layout editor).
    void layoutChanged();
    // The layout editor's "应用": recounts the pages and repaints; after a change of paper
    // or orientation the page is first fitted to the view's height, whatever its shape.
    void configApplied(bool paperChanged);
    // The layout editor's "参数" (TFrmKvPrintConfig); a test may put another in its place.
    static std::function<void(TFrmPrint &)> ConfigEditor;

    // Commands.
    void TbFirstClick();
    void TbPreviousClick();
    void TbNextClick();
    void TbLastClick();
    void TbZoonInClick();
    void TbZoonOutClick();
    void ZoomPercent(double zoom);
    void PageClicked(int x, int y);
    void TbSaveClick();
    void TbDeleteClick();
    void TbPrintClick();
    void MnuOutputClick();
    void MnuInputClick();
    void MnuHtmlClick();
    void MnuExcelClick();

    // Export bodies: write the report into `file` (answers false after telling the user).
    bool exportHtml(const QString &file);
    bool exportExcel(const QString &file);
    QStringList htmlLines() const;

    // Draws the current page (the paint box).
    void paintPage(QPainter &painter);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addLine(QVector<HeadRec> &list, bool Visible, const ReportFont &Font, double TopSpace,
                 double LrSpace, int Align, const QString &Text, const QString &Remark);
    void buildControls();
    void loadWay(int index);
    void fitToPaperNow();
    void listWays();
    // A layout file that cannot serve: tell the user, go on with the built-in layout and
    // offer to set the file aside.
    void layoutFileUnusable(const LayoutFileError &error);
    void fitPage();
    QSizeF pageSizeAt(double zoom) const;
    void ZoomAt(int x, int y, double newZoom);
    void ZoomShow(double newZoom);
    void setZoomCursor(int cursor);
    void setStatus(int panel, const QString &text);
    void updatePageCount();
    bool guarded(const std::function<void()> &work);

    ReportEdition m_edition;
    ReportLayout m_layout;
    PageEngine m_engine;
    PrintWayStore m_store;
    ReportGrid m_grid;
    ReportGrid m_headSource;
    ReportGrid m_footSource;
    bool m_hasGrid = false;
    int m_mode = 1;
    double m_zoom = 1;
    int m_cursor = 11;
    bool m_fitted = false;       // fitted to the shown window
    bool m_opened = false;       // ShowModal or OnlyPrint has begun
    int m_builtInFits = 0;
    bool m_wayFileUsable = true; // false while a damaged layout file is in use

    QToolBar *TlBMain = nullptr;
    QComboBox *CmbWay = nullptr;
    QToolButton *TbConfig = nullptr;
    QScrollArea *ScrBxMain = nullptr;
    QWidget *PnlMain = nullptr;
    TPageBox *PntBx = nullptr;
    QWidget *StbMain = nullptr;
    QLabel *m_panels[3] = {};
};
