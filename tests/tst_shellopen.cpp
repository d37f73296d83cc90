#include "Mywinex.h"
#include "OpenedLog.h"

#include <QApplication>
#include <QFile>
#include <QTest>

// ShellOpen reaches the desktop's default browser: the test environment registers a recording handler
// for http and https that appends each address to $ZORVEK_OPENED_LOG.
class TestShellOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { clearOpened(); }

    void webAddressReachesDefaultBrowser_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("query") << "http://127.0.0.1:9/?chargegame=222";
        QTest::newRow("https path") << "https://bbs.zorvek.example/kefu/";
        QTest::newRow("shell characters") << "http://127.0.0.1:9/a;b&c=$(x)'\"";
    }

    void webAddressReachesDefaultBrowser()
    {
        QFETCH(QString, address);
        ShellOpen(address);
        QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 1, 10000);
        const QString got = opened().first();
        // The browser gets the same address, percent-encoding aside.
        QCOMPARE(QUrl::fromPercentEncoding(got.toUtf8()), address);
    }

    void emptyTargetOpensNothing()
    {
        ShellOpen(QString());
        QTest::qWait(500);
        QVERIFY(opened().isEmpty());
    }

    void webAddressTest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << "http://a.example/" << true;
        QTest::newRow("HTTPS") << "HTTPS://a.example/x" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,hi" << false;
        QTest::newRow("custom") << "zorvektest://x" << false;
        QTest::newRow("no host") << "http:///x" << false;
        QTest::newRow("relative") << "/etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }

    void webAddressTest()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QCOMPARE(IsWebAddress(address), web);
    }
};

QTEST_MAIN(TestShellOpen)
#include "tst_shellopen.moc"
