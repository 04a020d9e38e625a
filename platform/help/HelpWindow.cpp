/*
 * Builds the help window as a top-level child of its owner: a toolbar over a QTextBrowser showing
 * pages from the qrc:/help/ resources. showPage looks for an existing window by object name among
 * the owner's direct children, or makes and centres one, then sets the page and brings the window
 * forward. The back and forward actions follow the browser's history signals. Each change of
 * source runs showSection, which pads the page's bottom so that an anchored section can scroll to
 * the top.
 */
#include "HelpWindow.h"

#include "ScreenFit.h"

#include <QAction>
#include <QScreen>
#include <QTextBrowser>
#include <QTextFrame>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString Caption = QStringLiteral("帮助主题");
const QString Root = QStringLiteral("qrc:/help/");
// The object name is how `of` finds a window again; the constructor sets it, which is what keeps
// one window per owner.
const char *const WindowName = "FrmHelp";
} // namespace

QString THelpWindow::contentsPage()
{
    return QStringLiteral("index.html");
}

QUrl THelpWindow::pageUrl(const QString &page)
{
    // An empty name means the contents page; a fragment such as "#back" stays in the URL, and
    // sourceChanged later hands it to showSection.
    return QUrl(Root + (page.isEmpty() ? contentsPage() : page));
}

THelpWindow *THelpWindow::of(QWidget *owner)
{
    // Without an owner no window can be found, so showPage then makes a new ownerless window on
    // each call.
    if (!owner)
        return nullptr;
    // Only direct children are searched, so a help window belonging to one of the owner's dialogs
    // is not taken for the owner's own.
    return owner->findChild<THelpWindow *>(QLatin1String(WindowName), Qt::FindDirectChildrenOnly);
}

THelpWindow *THelpWindow::showPage(const QString &page, QWidget *owner)
{
    THelpWindow *w = of(owner);
    if (!w) {
        w = new THelpWindow(owner);
        // A new window opens in the middle of the screen, as the dialogs do; a window
        // asked for again stays where the user put it.
        ScreenFit::centre(w);
    }
    w->setPage(page);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// Qt::Window makes the widget a top-level window of its own while its owner still deletes it.
THelpWindow::THelpWindow(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QLatin1String(WindowName));
    setWindowTitle(Caption);
    resize(720, 560);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    auto add = [this](const char *name, const QString &text) {
        QAction *a = ToolBar->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    TbContents = add("TbContents", QStringLiteral("目录"));
    TbBack = add("TbBack", QStringLiteral("后退"));
    TbForward = add("TbForward", QStringLiteral("前进"));
    ToolBar->addSeparator();
    TbClose = add("TbClose", QStringLiteral("关闭"));

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenLinks(true);
    Browser->setOpenExternalLinks(false);
    // Both history actions start disabled; the availability signals connected below keep them in
    // step with the browser afterwards.
    TbBack->setEnabled(false);
    TbForward->setEnabled(false);
    connect(TbContents, &QAction::triggered, this, [this] { setPage(contentsPage()); });
    connect(TbBack, &QAction::triggered, Browser, &QTextBrowser::backward);
    connect(TbForward, &QAction::triggered, Browser, &QTextBrowser::forward);
    connect(TbClose, &QAction::triggered, this, &QWidget::close);
    connect(Browser, &QTextBrowser::backwardAvailable, TbBack, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, TbForward, &QAction::setEnabled);
    // Every new source, back and forward included, passes through showSection, so the bottom
    // padding is set again on each move.
    connect(Browser, &QTextBrowser::sourceChanged, this,
            [this](const QUrl &url) { showSection(url.fragment()); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    // Stretch 1 gives the browser all the height the toolbar leaves.
    layout->addWidget(Browser, 1);
}

void THelpWindow::setPage(const QString &page)
{
    Browser->setSource(pageUrl(page));
}

void THelpWindow::showSection(const QString &anchor)
{
    // A section stands at the top of the window however little of the page follows it: a
    // page shown at a section ends with a screen's height of room below its last line.
    QTextFrame *root = Browser->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const QScreen *where = screen();
    // Without an anchor, or before the window is on a screen, the margin returns to the document's
    // usual one; on a screen with 1040 pixels of available height, a page shown at a section gets
    // 1040 pixels below its last line.
    format.setBottomMargin(anchor.isEmpty() || !where ? Browser->document()->documentMargin()
                                                      : qreal(where->availableGeometry().height()));
    root->setFrameFormat(format);
    if (!anchor.isEmpty())
        Browser->scrollToAnchor(anchor);
}

QString THelpWindow::currentPage() const
{
    const QString url = Browser->source().toString();
    // A help page comes back without the "qrc:/help/" root, such as "slips.html#back", ready to
    // pass to showPage again; any other URL comes back whole.
    return url.startsWith(Root) ? url.mid(Root.size()) : url;
}
