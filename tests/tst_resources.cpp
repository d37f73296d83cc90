/*
 * Tests image loading by two routes: LoadResourceImage, which takes a name and a type, fills the
 * caller's image and reports success as a bool, and the icon's direct Qt resource path. A failed
 * lookup must leave the caller's image as it was.
 */
#include "Mywinex.h"

#include <QTest>

class TestResources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backgroundFoundWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower") << "bg";
        QTest::newRow("upper") << "BG";
        QTest::newRow("mixed") << "Bg";
    }

    void backgroundFoundWithoutRegardToCase()
    {
        QFETCH(QString, name);
        QImage image;
        QVERIFY(LoadResourceImage(name, QStringLiteral("RCDATA"), image));
        QCOMPARE(image.size(), QSize(1024, 793));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // outside the artwork
        // qRgb() sets alpha to 255, so a transparent black pixel would fail here.
        QCOMPARE(image.pixel(320, 240), qRgb(0, 0, 0)); // the opaque page area
    }

    void missingResourceLeavesImageUntouched_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("no such name") << "nothere"
                                      << "RCDATA";
        QTest::newRow("no such type") << "bg"
                                      << "ICONS";
        QTest::newRow("empty name") << ""
                                    << "RCDATA";
    }

    void missingResourceLeavesImageUntouched()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        // A small red image differs from both an empty one and the artwork, so any overwrite
        // shows.
        QImage image(3, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(!LoadResourceImage(name, type, image));
        QCOMPARE(image.size(), QSize(3, 3));
        QCOMPARE(image.pixel(1, 1), qRgb(255, 0, 0));
    }

    void applicationIcon()
    {
        // If the path is not found the image stays null with size 0x0, so the size check covers
        // that too.
        QImage icon(QStringLiteral(":/ICON/MAINICON"));
        QCOMPARE(icon.size(), QSize(64, 64));
    }
};

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
