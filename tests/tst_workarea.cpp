#include "WorkArea.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<PanelStrut>)

// The work area of one monitor among several, from the panels' struts, as window managers reckon it.
class TestWorkArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workAreaWithin_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QList<PanelStrut>>("struts");
        QTest::addColumn<QRect>("area");
        // A 1280x1024 monitor left of a 1600x1200 one: a desktop of 2880x1200.
        const QRect left(0, 0, 1280, 1024), right(1280, 0, 1600, 1200);
        // Each monitor's bottom panel, 30 high: the left one's strut reaches down to the desktop's bottom.
        const PanelStrut leftPanel {PanelStrut::Bottom, 1200 - 994, 0, 1279};
        const PanelStrut rightPanel {PanelStrut::Bottom, 30, 1280, 2879};
        QTest::newRow("own panel only") << left << QList<PanelStrut> {leftPanel, rightPanel} << QRect(0, 0, 1280, 994);
        QTest::newRow("other's panel ignored")
            << right << QList<PanelStrut> {leftPanel, rightPanel} << QRect(1280, 0, 1600, 1170);
        QTest::newRow("no panels") << right << QList<PanelStrut> {} << right;
        // A panel along the left of the right monitor keeps its strip from the desktop's left edge.
        QTest::newRow("left panel on the second monitor")
            << right << QList<PanelStrut> {{PanelStrut::Left, 1280 + 48, 0, 1199}} << QRect(1328, 0, 1552, 1200);
        QTest::newRow("top and right") << right
                                       << QList<PanelStrut> {{PanelStrut::Top, 24, 1280, 2879},
                                                             {PanelStrut::Right, 40, 0, 1199}}
                                       << QRect(1280, 24, 1560, 1176);
        // The older strut form covers its whole edge, across every monitor it touches.
        QTest::newRow("whole edge") << left << QList<PanelStrut> {{PanelStrut::Top, 20, 0, 0x7fffffff}}
                                    << QRect(0, 20, 1280, 1004);
        QTest::newRow("strut that would leave nothing")
            << left << QList<PanelStrut> {{PanelStrut::Left, 2000, 0, 1199}} << left;
        QTest::newRow("empty span ignored") << left << QList<PanelStrut> {{PanelStrut::Bottom, 30, 100, 99}} << left;
    }

    void workAreaWithin()
    {
        QFETCH(QRect, screen);
        QFETCH(QList<PanelStrut>, struts);
        QFETCH(QRect, area);
        QCOMPARE(WorkAreaWithin(screen, struts, QSize(2880, 1200)), area);
    }
};

QTEST_GUILESS_MAIN(TestWorkArea)
#include "tst_workarea.moc"
