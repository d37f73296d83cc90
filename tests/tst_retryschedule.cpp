#include "RetrySchedule.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// The tries of an address that cannot be reached for now: the waits, what ends or keeps them, the
// network coming back, and the timer trying by itself.
class TestRetrySchedule : public QObject
{
    Q_OBJECT
    const QUrl Address {QStringLiteral("http://127.0.0.1:9/game")};

private Q_SLOTS:
    // Steps: f failed (its wait is noted), r reset, c cancel, n retry now, o the network online, l local only.
    void steps_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<int>("retries");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("nextDelay");
        QTest::newRow("doubling to the longest")
            << QStringLiteral("ffffff") << QList<int> {2000, 4000, 8000, 16000, 30000, 30000} << 0 << true << 30000;
        QTest::newRow("success or failure for good starts again")
            << QStringLiteral("fffrf") << QList<int> {2000, 4000, 8000, 2000} << 0 << true << 4000;
        QTest::newRow("another address keeps the waits")
            << QStringLiteral("ffcf") << QList<int> {2000, 4000, 8000} << 0 << true << 16000;
        QTest::newRow("cancelled, nothing to try") << QStringLiteral("fcno") << QList<int> {2000} << 0 << false << 4000;
        QTest::newRow("retry now, and again") << QStringLiteral("fnn") << QList<int> {2000} << 2 << true << 4000;
        QTest::newRow("retry now with nothing failed") << QStringLiteral("n") << QList<int> {} << 0 << false << 2000;
        QTest::newRow("network back") << QStringLiteral("fo") << QList<int> {2000} << 1 << true << 4000;
        QTest::newRow("network local only") << QStringLiteral("fl") << QList<int> {2000} << 0 << true << 4000;
        QTest::newRow("network back, nothing failed")
            << QStringLiteral("fro") << QList<int> {2000} << 0 << false << 2000;
    }

    void steps()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, waits);
        QFETCH(int, retries);
        QFETCH(bool, failed);
        QFETCH(int, nextDelay);
        TRetrySchedule schedule(nullptr);
        QSignalSpy retried(&schedule, &TRetrySchedule::Retry);
        QList<int> noted;
        for (const QChar step : steps) {
            switch (step.unicode()) {
            case 'f':
                noted << schedule.Failed(Address);
                break;
            case 'r':
                schedule.Reset();
                break;
            case 'c':
                schedule.Cancel();
                break;
            case 'n':
                schedule.RetryNow();
                break;
            case 'o':
                schedule.ReachabilityChanged(QNetworkInformation::Reachability::Online);
                break;
            case 'l':
                schedule.ReachabilityChanged(QNetworkInformation::Reachability::Local);
                break;
            }
        }
        QCOMPARE(noted, waits);
        QCOMPARE(retried.count(), retries);
        for (const QList<QVariant> &retry : retried)
            QCOMPARE(retry.at(0).toUrl(), Address);
        QCOMPARE(schedule.HasFailed(), failed);
        QCOMPARE(schedule.FailedAddress(), failed ? Address : QUrl());
        QCOMPARE(schedule.NextDelayMs(), nextDelay);
    }

    // Each try comes by itself, once, no sooner than its wait; the address stays failed until told otherwise.
    void timerTriesAfterEachWait()
    {
        TRetrySchedule schedule(nullptr, 20, 80);
        QSignalSpy retried(&schedule, &TRetrySchedule::Retry);
        for (int i = 1; i <= 4; ++i) {
            QElapsedTimer clock;
            clock.start();
            const int wait = schedule.Failed(Address);
            QTRY_COMPARE(retried.count(), i);
            // Qt's coarse timers may fire up to 5 % early.
            QVERIFY2(clock.elapsed() >= wait * 95 / 100, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(retried.last().at(0).toUrl(), Address);
            QVERIFY(schedule.HasFailed());
        }
        QCOMPARE(schedule.NextDelayMs(), 80);
    }

    // What ends a pending try: a schedule with a short wait is stopped, one with a longer wait goes on; once the
    // longer one has tried, the stopped one would have long ago.
    void pendingTryStops_data()
    {
        QTest::addColumn<int>("retries");
        QTest::newRow("reset") << 0;
        QTest::newRow("cancel") << 0;
        QTest::newRow("retry now") << 1;
    }

    void pendingTryStops()
    {
        QFETCH(int, retries);
        const QByteArray step = QTest::currentDataTag();
        TRetrySchedule stopped(nullptr, 20, 20);
        TRetrySchedule later(nullptr, 200, 200);
        QSignalSpy stoppedRetried(&stopped, &TRetrySchedule::Retry);
        QSignalSpy laterRetried(&later, &TRetrySchedule::Retry);
        stopped.Failed(Address);
        later.Failed(Address);
        if (step == "reset")
            stopped.Reset();
        else if (step == "cancel")
            stopped.Cancel();
        else
            stopped.RetryNow();
        QTRY_COMPARE(laterRetried.count(), 1);
        QCOMPARE(stoppedRetried.count(), retries);
    }
};

QTEST_GUILESS_MAIN(TestRetrySchedule)
#include "tst_retryschedule.moc"
