/*
 * Tests the tri-state check tree: a fixture shows a view with an expanded root and one child, both
 * starting at state 1, and records each OnStateClick signal as "name state". Tests click the child
 * at an offset from the left of its row, then compare the state read back by absolute row index
 * with the signals recorded. The check pictures are 16-pixel squares cut from one horizontal
 * strip.
 */
#include "XTreeView.h"

#include <QtTest>

// The tri-state check tree: states toggled by a mouse click on the check picture only.
class TstXTreeView : public QObject
{
    Q_OBJECT

    struct Tree
    {
        Tree()
        {
            view.resize(300, 200);
            root = new QTreeWidgetItem(&view, {"root"});
            child = new QTreeWidgetItem(root, {"child"});
            TXTreeView::SetStateIndex(root, 1);
            TXTreeView::SetStateIndex(child, 1);
            root->setExpanded(true);
            view.show();
            // The window must be exposed so that visualItemRect gives the real geometry the clicks
            // aim at.
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            connect(&view, &TXTreeView::OnStateClick, &view,
                    [this](int state, QTreeWidgetItem *node) {
                        reported << QString("%1 %2").arg(node->text(0)).arg(state);
                    });
        }
        // Clicks a node at `dx` pixels from the left of its row (0..15: the check picture).
        void click(QTreeWidgetItem *node, int dx = 8)
        {
            const QRect r = view.visualItemRect(node);
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                              QPoint(r.left() + dx, r.center().y()));
        }
        TXTreeView view;
        QTreeWidgetItem *root, *child;
        QStringList reported;
    };

private slots:
    void clickCycles_data()
    {
        QTest::addColumn<bool>("threeState");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("states");
        // Each list holds the states after successive clicks: with three states, 1 goes to 2, then
        // 3, then back to 1; without, it alternates 2 and 1, and a start of 0 or 3 first lands on
        // 1.
        QTest::newRow("two states") << false << 1 << QList<int>{2, 1, 2, 1};
        QTest::newRow("three states") << true << 1 << QList<int>{2, 3, 1, 2};
        QTest::newRow("no picture becomes unchecked") << false << 0 << QList<int>{1, 2};
        QTest::newRow("partly checked without three states") << false << 3 << QList<int>{1, 2};
    }
    void clickCycles()
    {
        QFETCH(bool, threeState);
        QFETCH(int, start);
        QFETCH(QList<int>, states);
        Tree t;
        t.view.setThreeState(threeState);
        // With the root expanded, index 0 is the root and index 1 the child.
        t.view.SetCheckState(1, start);
        QCOMPARE(t.view.GetCheckState(1), start);
        QStringList expected;
        for (int s : states) {
            t.click(t.child);
            QCOMPARE(t.view.GetCheckState(1), s);
            expected << QString("child %1").arg(s);
        }
        QCOMPARE(t.reported, expected);
        QCOMPARE(t.view.GetCheckState(0), 1); // the parent is the owner's business
    }

    void onlyTheCheckPictureToggles()
    {
        Tree t;
        t.click(t.child, 40); // on the text
        // A double click on the text, 20 pixels right of the row's centre, must not toggle either.
        QTest::mouseDClick(t.view.viewport(), Qt::LeftButton, {},
                           t.view.visualItemRect(t.child).center() + QPoint(20, 0));
        t.view.setCurrentItem(t.child);
        t.view.setFocus();
        // None of these keys changes a state; only a mouse click on the picture does.
        for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Plus, Qt::Key_Minus})
            QTest::keyClick(&t.view, k);
        QCOMPARE(t.view.GetCheckState(1), 1);
        QVERIFY(t.reported.isEmpty());

        // Without check boxes no picture shows and clicks change nothing.
        t.view.setCheckBoxes(false);
        t.click(t.child);
        QCOMPARE(t.view.GetCheckState(1), 1);
        QVERIFY(t.reported.isEmpty());
        t.view.setCheckBoxes(true);
        t.click(t.child);
        QCOMPARE(t.view.GetCheckState(1), 2);
    }

    void statesByIndex()
    {
        Tree t;
        t.root->setExpanded(false); // collapsed nodes keep their absolute index
        // Indexes outside the two rows, here -1 and 2, read as state 0.
        QCOMPARE(t.view.GetCheckState(-1), 0);
        QCOMPARE(t.view.GetCheckState(2), 0);
        t.view.SetCheckState(1, 2);
        QCOMPARE(TXTreeView::StateIndex(t.child), 2);
        t.view.SetCheckState(1, 0);
        // State 0 is stored as picture index -1, which means no picture, and still reads back as
        // 0.
        QCOMPARE(TXTreeView::StateIndex(t.child), -1);
        QCOMPARE(t.view.GetCheckState(1), 0);
        t.view.SetCheckState(5, 2); // outside the tree: nothing
        // Three states are off by default, so the root goes from 1 to 2.
        t.view.ToggleCheckState(t.root);
        QCOMPARE(t.view.GetCheckState(0), 2);
    }

    void checkBitmap()
    {
        TXTreeView view;
        // The built-in strip, 64 by 16, holds four 16-pixel squares.
        QCOMPARE(view.CheckBitmap().size(), QSize(64, 16));
        QVERIFY(view.StatePicture(0).isNull()); // state 0 shows no picture
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(view.StatePicture(k).size(), QSize(16, 16));
        QVERIFY(view.StatePicture(1).toImage() != view.StatePicture(2).toImage());

        // A 48-pixel strip holds only three squares, so state 2 still has a picture but state 3
        // has none.
        QPixmap three(48, 16);
        three.fill(Qt::red);
        view.setCheckBitmap(three);
        QVERIFY(!view.StatePicture(2).isNull());
        QVERIFY(view.StatePicture(3).isNull());
        view.setCheckBitmap(QPixmap()); // none puts the built-in strip back
        QCOMPARE(view.CheckBitmap().size(), QSize(64, 16));
        QVERIFY(!view.StatePicture(3).isNull());
    }
};

QTEST_MAIN(TstXTreeView)
#include "tst_xtreeview.moc"
