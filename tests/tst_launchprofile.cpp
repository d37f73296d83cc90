/*
 * Pins the constants of a default-constructed LaunchProfile: exact texts, the path and query of
 * its web addresses, and which addresses share an origin. Host names are not spelled out, so
 * moving a whole group to another host passes, while moving one address out of its group fails.
 */
#include "LaunchProfile.h"
#include "Mywinex.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrl>

class TestLaunchProfile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fixedTexts()
    {
        const LaunchProfile p;
        // The trailing backslash is part of the expected key.
        QCOMPARE(p.RegistryKey, QStringLiteral("Software\\Brannick\\Zadudur\\Yelmot\\zt\\"));
        QCOMPARE(p.HotKeyValueName, QStringLiteral("HotKey"));
        QCOMPARE(p.DisplayName, QStringLiteral("TamberlyOrrinath"));
        QCOMPARE(p.StartPageMarker, QStringLiteral("start.php"));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("pathAndQuery");
        const LaunchProfile p;
        QTest::newRow("launcher") << p.LauncherPageUrl << "/ztweb/launcher/";
        QTest::newRow("website") << p.WebsiteUrl << "/";
        QTest::newRow("pay") << p.PayUrl << "/?chargegame=222";
        QTest::newRow("bbs") << p.BbsUrl << "/";
        QTest::newRow("service") << p.ServiceUrl << "/kefu/";
        QTest::newRow("promotion") << p.PromotionUrl << "/tg/";
        QTest::newRow("gift") << p.GiftUrl << "/gift/?gname=222";
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, pathAndQuery);
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY2(url.isValid() && !url.host().isEmpty(), qPrintable(address));
        QVERIFY(IsWebAddress(address));
        // Without scheme and authority only the path and query are left, for example
        // /?chargegame=222.
        QCOMPARE(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority), pathAndQuery);
    }

    void sharedHosts()
    {
        const LaunchProfile p;
        // Scheme, host and port remain after this, so two addresses that differ only in http and
        // https do not match.
        const auto origin = [](const QString &a) { return QUrl(a).adjusted(QUrl::RemovePath | QUrl::RemoveQuery); };
        QCOMPARE(origin(p.LauncherPageUrl), origin(p.WebsiteUrl));
        QCOMPARE(origin(p.ServiceUrl), origin(p.PromotionUrl));
        QCOMPARE(origin(p.ServiceUrl), origin(p.GiftUrl));
    }

    void groupChatKey()
    {
        const LaunchProfile p;
        const QUrl url(p.GroupChatUrl);
        QCOMPARE(url.path(), QStringLiteral("/wpa/qunwpa"));
        // Checks the form, not the value: idkey must be the only query item, with exactly 64
        // lowercase hex digits.
        QVERIFY(QRegularExpression(QStringLiteral("^idkey=[0-9a-f]{64}$")).match(url.query()).hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestLaunchProfile)
#include "tst_launchprofile.moc"
