#include "LaunchProfile.h"
#include "Mywinex.h"
#include "ZoomStore.h"

#include <QTest>

// The zoom a game window starts at: the stored one is the user's only if it is one of ours.
class TestStoredZoom : public QObject
{
    Q_OBJECT
    const LaunchProfile Profile;

private Q_SLOTS:
    void storedZoomIsChecked_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("percent");
        QTest::newRow("ours") << QStringLiteral("150") << 150;
        QTest::newRow("smallest") << QStringLiteral("25") << 25;
        QTest::newRow("too small") << QStringLiteral("5") << 100;
        QTest::newRow("too large") << QStringLiteral("9000") << 100;
        QTest::newRow("not a number") << QStringLiteral("big") << 100;
    }

    void storedZoomIsChecked()
    {
        QFETCH(QString, stored);
        QFETCH(int, percent);
        WriteRegString(Profile.RegistryKey, QStringLiteral("Zoom"), stored);
        QCOMPARE(ZoomStore::Stored(), percent);
    }
};

QTEST_GUILESS_MAIN(TestStoredZoom)
#include "tst_storedzoom.moc"
