/*
 * Checks which DevTools command TChromiumSchemeGuard::HeldResponse picks for a held request, with
 * no browser running. Held builds the event's parameters as JSON, answers_data pairs them with the
 * expected method name, and answers passes each set to the static function and compares the
 * command that comes back.
 */
#include "chromium/SchemeGuard.h"

#include <QJsonArray>
#include <QTest>

// A document's response held by the Fetch domain: a redirect to a scheme the desktop would be asked to
// open fails, every other response goes on, and a request held before it went out is left to the others.
class TestSchemeGuard : public QObject
{
    Q_OBJECT

    static QJsonObject Held(int status, const QString &header = {}, const QString &location = {})
    {
        QJsonObject params {{QStringLiteral("requestId"), QStringLiteral("job-1")},
                            {QStringLiteral("request"),
                             QJsonObject {{QStringLiteral("url"), QStringLiteral("http://portal.test/a/start?x=1")}}}};
        // Zero leaves the key out instead of storing a status of 0, so a row can stand for an
        // event that has no response.
        if (status)
            params.insert(QStringLiteral("responseStatusCode"), status);
        // An unrelated header comes first, so the location is found only by searching the list by
        // name.
        if (!header.isEmpty())
            params.insert(
                QStringLiteral("responseHeaders"),
                QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Server")},
                                         {QStringLiteral("value"), QStringLiteral("x")}},
                            QJsonObject {{QStringLiteral("name"), header}, {QStringLiteral("value"), location}}});
        return params;
    }

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QString>("answer");
        QTest::newRow("custom scheme") << Held(302, QStringLiteral("Location"), QStringLiteral("zorvektest://x"))
                                       << QStringLiteral("Fetch.failRequest");
        // HTTP/2 names its headers in lower case.
        QTest::newRow("lower-case header") << Held(307, QStringLiteral("location"), QStringLiteral("mailto:a@b.test"))
                                           << QStringLiteral("Fetch.failRequest");
        QTest::newRow("relative") << Held(301, QStringLiteral("Location"), QStringLiteral("../game?s=1"))
                                  << QStringLiteral("Fetch.continueRequest");
        QTest::newRow("no scheme") << Held(302, QStringLiteral("Location"), QStringLiteral("//other.test/x"))
                                   << QStringLiteral("Fetch.continueRequest");
        QTest::newRow("https") << Held(303, QStringLiteral("Location"), QStringLiteral("https://pay.test/"))
                               << QStringLiteral("Fetch.continueRequest");
        // Same location as the first row; only the status differs, so the header alone must not
        // fail a response.
        QTest::newRow("not a redirect") << Held(201, QStringLiteral("Location"), QStringLiteral("zorvektest://x"))
                                        << QStringLiteral("Fetch.continueRequest");
        QTest::newRow("redirect without one") << Held(304) << QStringLiteral("Fetch.continueRequest");
        // Failed in the network, held as well: it goes on to its error.
        QJsonObject failed = Held(0);
        // This key is all that tells the row from the request stage below, which has no status
        // either.
        failed.insert(QStringLiteral("responseErrorReason"), QStringLiteral("ConnectionRefused"));
        QTest::newRow("network error") << failed << QStringLiteral("Fetch.continueRequest");
        // An empty method stands for no command at all.
        QTest::newRow("request stage") << Held(0) << QString();
    }

    void answers()
    {
        QFETCH(QJsonObject, params);
        QFETCH(QString, answer);
        const TDevToolsPipe::Command command = TChromiumSchemeGuard::HeldResponse(params);
        QCOMPARE(command.method, answer);
        // The command has to name the request that was held, since the Fetch domain matches
        // answers to paused requests by this id.
        if (!answer.isEmpty())
            QCOMPARE(command.params.value(QStringLiteral("requestId")).toString(), QStringLiteral("job-1"));
    }
};

QTEST_GUILESS_MAIN(TestSchemeGuard)
#include "tst_schemeguard.moc"
