#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "PageHost.h"
#include "PageTestHelpers.h"
#include "ProcessTree.h"
#include "ProgramWindows.h"
#include "SetupForm.h"
#include "followForm.h"
#include "startForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

// The game window opened and closed many times in the real program: nothing is left behind, not a
// window, not the boss key, and the memory of the whole process tree (the web engine's processes
// included) levels off.
class TestRobustnessCycles : public QObject
{
    Q_OBJECT

    const LaunchProfile Profile;
    ProgramWindows program;

    // Private dirty memory, in KiB, of this process and all its descendants: what they wrote and no other
    // process holds, where a leak grows. Not the proportional set size, nor private clean pages: most of
    // those are pages of shared libraries (the software renderer's LLVM, the engine), which count as one
    // process's own whenever no other process on the machine maps them, and so move by tens of MB as the
    // tests and programs beside this one start and end.
    static qint64 treeMemory(QString *byProcess = nullptr)
    {
        const QList<qint64> tree = ProcessTree::WithDescendants(QCoreApplication::applicationPid());
        qint64 total = 0;
        for (qint64 pid : std::as_const(tree)) {
            QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
            if (!rollup.open(QIODevice::ReadOnly))
                continue;
            qint64 own = 0;
            qint64 clean = 0;
            for (const QByteArray &line : rollup.readAll().split('\n')) {
                const qint64 kib = line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLongLong();
                if (line.startsWith("Private_Dirty:"))
                    own += kib;
                else if (line.startsWith("Private_Clean:"))
                    clean += kib;
            }
            total += own;
            if (byProcess)
                *byProcess += QStringLiteral(" %1 %2: %3 KiB (clean %4 KiB);")
                                  .arg(processKind(pid))
                                  .arg(pid)
                                  .arg(own)
                                  .arg(clean);
        }
        return total;
    }

    // The program, or the engine's process type (a page's renderer is forked from the zygote and keeps
    // its command line).
    static QString processKind(qint64 pid)
    {
        if (pid == QCoreApplication::applicationPid())
            return QStringLiteral("test");
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray line = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Chromium writes its process title over its arguments: one string, its words apart by spaces.
        const QByteArray words = QByteArray(line).replace('\0', ' ');
        for (const QByteArray &argument : words.split(' ')) {
            if (argument.startsWith("--type="))
                return QString::fromLatin1(argument.mid(7));
        }
        return QString::fromLocal8Bit(words.left(words.indexOf(' ')).split('/').last());
    }

    // The middle of several readings, once the engine has settled: after a close its processes come and
    // go, and the page process frees the closed page's memory only when it is idle again.
    static qint64 settledTreeMemory(QString *byProcess)
    {
        QTest::qWait(6000);
        QList<qint64> readings;
        for (int i = 0; i < 9; ++i) {
            QTest::qWait(500);
            byProcess->clear();
            readings.append(treeMemory(byProcess));
        }
        std::sort(readings.begin(), readings.end());
        return readings.at(readings.size() / 2);
    }

    // The chromium browsers of ours: their own processes carry the pipe switch on, but not their helpers'
    // process type. The program has one, for all its pages.
    static QList<pid_t> browsers()
    {
        QList<pid_t> found = ProcessTree::Descendants(pid_t(QCoreApplication::applicationPid()),
                                                      QByteArrayLiteral("--remote-debugging-pipe"));
        found.removeIf([](pid_t pid) { return ProcessTree::CommandLine(pid).contains("--type="); });
        return found;
    }

    static int xWindowsOfThisProcess()
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--pid"),
                      QString::number(QCoreApplication::applicationPid()), QStringLiteral("--name"),
                      QStringLiteral(".")});
        search.waitForFinished(10000);
        return int(
            QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    static QString probeBossKey()
    {
        QProcess probe;
        probe.start(qEnvironmentVariable("ZORVEK_XGRABKEY"),
                    {QStringLiteral("--probe"), QStringLiteral("q"), QStringLiteral("12")});
        probe.waitForFinished(10000);
        return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
    }

    struct Snapshot
    {
        qint64 memory = 0;
        QString byProcess; // at the last reading, for a failure to show where the memory is
        int widgets = 0;
        int topLevels = 0;
        int xWindows = 0;
        QList<pid_t> browsers;
        int pages = -1; // the browser's on chromium
    };
    static Snapshot snapshot()
    {
        Snapshot s;
        s.memory = settledTreeMemory(&s.byProcess);
        s.widgets = int(QApplication::allWidgets().size());
        s.topLevels = int(QApplication::topLevelWidgets().size());
        s.xWindows = xWindowsOfThisProcess();
        s.browsers = browsers();
        if (!s.browsers.isEmpty())
            s.pages = BrowserPageCount();
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(QFile::exists(qEnvironmentVariable("ZORVEK_XGRABKEY")));
        WriteRegString(Profile.RegistryKey, Profile.HotKeyValueName, QStringLiteral("Ctrl+Alt+Q"));
        QVERIFY(program.start());
        QTRY_VERIFY_WITH_TIMEOUT(followWin && followWin->startWeb && followWin->Panel1->isVisible(), 30000);
    }

    void cleanupTestCase() { program.stop(); }

    void twoHundredOpenCloseCycles()
    {
        const QString address = QStringLiteral("http://127.0.0.1:%1/ztweb/start.php?server=1")
                                    .arg(qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT"));
        const int cycles = 200;
        Snapshot tenth;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            // At once after the last close: the window being built ahead is not ready yet and makes way for
            // one built at the start; after a snapshot, which waits for it, the one built ahead opens.
            OpenGameWindow(address);
            QVERIFY(gameWin);
            QSignalSpy loaded(gameWin->GamePage(), &TPageHost::LoadFinished);
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
            QVERIFY2(loaded.last().at(0).toBool(), qPrintable(QStringLiteral("cycle %1").arg(cycle)));
            QVERIFY(gameWin->HotKeyAtom() != 0);
            if (cycle == 1)
                QCOMPARE(probeBossKey(), QStringLiteral("taken"));
            CloseGameWindowAnsweringOk();
            QVERIFY(program.launcher->isVisible());
            if (cycle == 1 || cycle == 10 || cycle == cycles)
                QCOMPARE(probeBossKey(), QStringLiteral("free"));
            if (cycle == 10) {
                QVERIFY(WaitForGameWindowBuiltAhead());
                tenth = snapshot();
            }
        }
        QVERIFY(WaitForGameWindowBuiltAhead());
        const Snapshot last = snapshot();
        qInfo("process tree private dirty memory after cycle 10: %lld KiB, after cycle %d: %lld KiB (%+.1f %%)",
              tenth.memory, cycles, last.memory, 100.0 * double(last.memory - tenth.memory) / double(tenth.memory));
        qInfo("after cycle 10:%s", qPrintable(tenth.byProcess));
        qInfo("after cycle %d:%s", cycles, qPrintable(last.byProcess));
        QCOMPARE(last.widgets, tenth.widgets);
        QCOMPARE(last.topLevels, tenth.topLevels);
        QCOMPARE(last.xWindows, tenth.xWindows);
        // On chromium one browser, the same all along, whose pages are the launcher's and the window built
        // ahead's: a closed window's page went with it.
        QCOMPARE(last.browsers, tenth.browsers);
        QCOMPARE(last.pages, tenth.pages);
        if (!tenth.browsers.isEmpty()) {
            QCOMPARE(tenth.browsers.size(), 1);
            QCOMPARE(tenth.pages, 2);
        }
        // A window, or a page, left behind each time would be megabytes a cycle. The one browser's own heaps
        // grow and fall back by some megabytes as its collector runs, about 35 KiB a cycle over 400 cycles
        // here, most of it one long-lived renderer's: 100 KiB a cycle is well above that, far below a leaked page.
        const qint64 perCycle = 100;
        QVERIFY2(last.memory - tenth.memory <= perCycle * (cycles - 10),
                 qPrintable(QStringLiteral("memory grows with every game window; after cycle 10:%1 after cycle %2:%3")
                                .arg(tenth.byProcess)
                                .arg(cycles)
                                .arg(last.byProcess)));
    }
};

QTEST_MAIN(TestRobustnessCycles)
#include "tst_robustness_cycles.moc"
