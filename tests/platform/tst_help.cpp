#include "HelpWindow.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// The links of a page and the anchors it defines.
struct PageLinks
{
    QStringList hrefs;
    QSet<QString> anchors;
};

PageLinks readPage(const QTextDocument &doc)
{
    PageLinks out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isAnchor())
                continue;
            if (!f.anchorHref().isEmpty())
                out.hrefs << f.anchorHref();
            for (const QString &name : f.anchorNames())
                out.anchors.insert(name);
        }
    return out;
}

// Every page kept as a resource, by name ("start.html").
QSet<QString> allPages()
{
    QSet<QString> pages;
    QDirIterator it(QStringLiteral(":/help"), {QStringLiteral("*.html")});
    while (it.hasNext())
        pages.insert(QFileInfo(it.next()).fileName());
    return pages;
}

// The anchors named in the block at the top of the browser's view.
QStringList anchorsAtTop(const QTextBrowser *browser)
{
    QStringList names;
    const QTextBlock b = browser->cursorForPosition(QPoint(20, 4)).block();
    for (auto it = b.begin(); !it.atEnd(); ++it)
        names << it.fragment().charFormat().anchorNames();
    return names;
}

// The text of a page's section: from the heading that holds the anchor to the next heading.
QString sectionText(const QString &page, const QString &anchor)
{
    QFile file(QStringLiteral(":/help/") + page);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    QStringList lines;
    bool in = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const bool heading = b.blockFormat().headingLevel() > 0;
        if (in && heading)
            break;
        for (auto it = b.begin(); !in && !it.atEnd(); ++it)
            in = it.fragment().charFormat().anchorNames().contains(anchor);
        if (in)
            lines << b.text();
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TstHelp : public QObject
{
    Q_OBJECT
private slots:
    // From the table of contents every link leads to a page that exists and, where it
    // names an anchor, to an anchor of that page; every page is reached, and every page
    // links back to the contents.
    void linksFromContents()
    {
        QWidget owner;
        THelpWindow *w = THelpWindow::showPage(QString(), &owner);
        QCOMPARE(w->currentPage(), THelpWindow::contentsPage());
        const QSet<QString> pages = allPages();
        QVERIFY(pages.size() >= 8);

        QHash<QString, PageLinks> seen;
        QStringList queue{THelpWindow::contentsPage()};
        QStringList dead;
        QStringList pending; // "page#anchor" links, checked once every page is read
        while (!queue.isEmpty()) {
            const QString page = queue.takeFirst();
            if (seen.contains(page))
                continue;
            w->Browser->setSource(THelpWindow::pageUrl(page));
            QVERIFY2(!w->Browser->document()->toPlainText().trimmed().isEmpty(), qPrintable(page));
            QVERIFY2(!w->Browser->documentTitle().isEmpty(), qPrintable(page));
            const PageLinks links = readPage(*w->Browser->document());
            seen.insert(page, links);
            for (const QString &href : links.hrefs) {
                const QUrl target = THelpWindow::pageUrl(page).resolved(QUrl(href));
                if (target.scheme() != QLatin1String("qrc") ||
                    !target.path().startsWith(QLatin1String("/help/"))) {
                    dead << page + QStringLiteral(" -> ") + href;
                    continue;
                }
                const QString name = target.path().mid(6);
                if (!pages.contains(name)) {
                    dead << page + QStringLiteral(" -> ") + href;
                    continue;
                }
                if (target.hasFragment())
                    pending << page + QStringLiteral(" -> ") + name + '#' + target.fragment();
                queue << name;
            }
        }
        for (const QString &link : std::as_const(pending)) {
            const QString target = link.section(QStringLiteral(" -> "), 1);
            if (!seen.value(target.section('#', 0, 0)).anchors.contains(target.section('#', 1)))
                dead << link;
        }
        QCOMPARE(dead, QStringList());
        QCOMPARE(QSet<QString>(seen.keyBegin(), seen.keyEnd()), pages);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.key() != THelpWindow::contentsPage())
                QVERIFY2(it.value().hrefs.contains(THelpWindow::contentsPage()),
                         qPrintable(it.key()));
    }

    // A page asked for at a section shows that section at the top of the window, however
    // little of the page follows it; so do a section reached by a link, back and forward.
    void sectionAtTheTop_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString &name : allPages()) {
            QFile file(QStringLiteral(":/help/") + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTextDocument doc;
            doc.setHtml(QString::fromUtf8(file.readAll()));
            for (const QString &anchor : readPage(doc).anchors) {
                const QString page = name + '#' + anchor;
                QTest::newRow(qPrintable(page)) << page;
            }
        }
    }
    void sectionAtTheTop()
    {
        QFETCH(QString, page);
        const QString anchor = page.section('#', 1);
        QWidget owner;
        THelpWindow *w = THelpWindow::showPage(page, &owner);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->currentPage(), page);
        QTRY_COMPARE(anchorsAtTop(w->Browser), QStringList{anchor});
        // Away to the contents and back.
        w->TbContents->trigger();
        QTRY_VERIFY(!anchorsAtTop(w->Browser).contains(anchor));
        w->TbBack->trigger();
        QCOMPARE(w->currentPage(), page);
        QTRY_COMPARE(anchorsAtTop(w->Browser), QStringList{anchor});
    }

    // One help window per owner: asking again shows the new page in the same window; the
    // toolbar goes back, forward and to the contents; the window goes with its owner.
    void oneWindowPerOwner()
    {
        QPointer<THelpWindow> w;
        {
            QWidget owner;
            w = THelpWindow::showPage(QStringLiteral("slips.html#keys"), &owner);
            QCOMPARE(w->currentPage(), QStringLiteral("slips.html#keys"));
            // It opens in the middle of the screen, as the dialogs do.
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // (the offscreen platform reports a frame of a few pixels: allow for it)
            const QPoint off =
                w->frameGeometry().center() - w->screen()->availableGeometry().center();
            QVERIFY2(off.manhattanLength() <= 8,
                     qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
            QVERIFY(!w->TbBack->isEnabled());
            QCOMPARE(THelpWindow::showPage(QStringLiteral("backup.html"), &owner), w.data());
            QCOMPARE(owner.findChildren<THelpWindow *>().size(), 1);
            QCOMPARE(w->currentPage(), QStringLiteral("backup.html"));
            QVERIFY(w->TbBack->isEnabled());
            w->TbBack->trigger();
            QCOMPARE(w->currentPage(), QStringLiteral("slips.html#keys"));
            w->TbForward->trigger();
            QCOMPARE(w->currentPage(), QStringLiteral("backup.html"));
            w->TbContents->trigger();
            QCOMPARE(w->currentPage(), THelpWindow::contentsPage());
            QVERIFY(w->isVisible());
            QVERIFY(w->isWindow());
        }
        QVERIFY(!w);
    }

    // The month end's 反结转 section says what a reopen keeps: the weigh-in and bonus of the
    // close, proposed again where the books stand, and the rows whose books moved named
    // above the grid.
    void reopenSection()
    {
        const QString text = sectionText(QStringLiteral("monthend.html"), QStringLiteral("undo"));
        QVERIFY(text.startsWith(QStringLiteral("反结转")));
        for (const char *said : {"实称在手重量", "奖罚金额", "帐面在手重量", "表格上方"})
            QVERIFY2(text.contains(QString::fromUtf8(said)), said);
    }
};

QTEST_MAIN(TstHelp)
#include "tst_help.moc"
