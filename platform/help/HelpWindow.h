#pragma once

#include <QUrl>
#include <QWidget>

class QAction;
class QTextBrowser;
class QToolBar;

// The help window: the system's help pages (HTML under ":/help/") in a text browser with
// a table of contents, back and forward. One window per owner window at a time; asking
// for a page again brings it to the front on that page. Closing hides it; it goes with
// its owner.
class THelpWindow : public QWidget
{
    Q_OBJECT
public:
    // The table of contents.
    static QString contentsPage();
    // Shows `page` ("slips.html#back"; empty: the contents) in the help window of `owner`,
    // making the window when there is none. Answers the window.
    static THelpWindow *showPage(const QString &page, QWidget *owner);
    // The help window of `owner`, if one is open.
    static THelpWindow *of(QWidget *owner);

    // Where a page name points: "qrc:/help/" + page.
    static QUrl pageUrl(const QString &page);
    // The page shown, as the name showPage takes ("slips.html#back").
    QString currentPage() const;

    QToolBar *ToolBar;
    QAction *TbContents, *TbBack, *TbForward, *TbClose;
    QTextBrowser *Browser;

private:
    explicit THelpWindow(QWidget *owner);
    void setPage(const QString &page);
    // Brings the section `anchor` of the page shown to the top of the window.
    void showSection(const QString &anchor);
};
