#include "DesktopInput.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "OpenedLog.h"
#include "PageHost.h"
#include "PagePictures.h"
#include "PageTestHelpers.h"
#include "RunProgram.h"
#include "Screenshot.h"
#include "SetupForm.h"
#include "SoundServer.h"
#include "TrayMenu.h"
#include "TrayTestHelpers.h"
#include "chromium/Browser.h"
#include "startForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <unistd.h>

// The launcher's tray menu and what it reaches (screenshot, mute, repair), on the test desktop (openbox,
// tint2's tray) with the demo portal, driven by real X input where a player would use it.
class TestTrayMenu : public QObject
{
    Q_OBJECT

    const LaunchProfile Profile;
    QString base;

    static void xdo(const QStringList &args) { QCOMPARE(RunProgram(QStringLiteral("xdotool"), args), 0); }
    static void clickAt(QPoint global, int button)
    {
        QVERIFY(DesktopInput::movePointer(global));
        QTest::qWait(60);
        xdo({QStringLiteral("click"), QString::number(button)});
    }
    static TTrayMenu *menu() { return startWin->TrayMenu(); }
    // An item chosen as from the menu, which is brought up to date as it opens.
    static void choose(QAction *item)
    {
        menu()->Refresh();
        QVERIFY2(item->isEnabled(), qPrintable(item->text()));
        item->trigger();
    }
    static QVariant script(const QString &code) { return RunPageScriptAndWait(gameWin->GamePage(), code); }
    // What the player hears of the game, on either engine: a tone of the page's own, on the speakers of
    // a sound server of the test's.
    std::unique_ptr<TSoundServer> sound;
    static void playTone()
    {
        script(QStringLiteral("window.__tone || (window.__tone = (() => { const c = new AudioContext(); "
                              "const o = c.createOscillator(); o.connect(c.destination); o.start(); "
                              "return c; })()); 1"));
    }
    bool gameSilent()
    {
        playTone();
        return sound->Silent();
    }
    bool gameHeard()
    {
        playTone();
        return sound->Heard();
    }
    // The value a promise of the page settles with, as JSON.
    static QJsonValue awaited(const QString &promise)
    {
        script(QStringLiteral("window.__t = undefined; Promise.resolve(%1).then(function (v) { window.__t = "
                              "JSON.stringify([v]); }, function (e) { window.__t = JSON.stringify(['error ' + e]); })")
                   .arg(promise));
        QString json;
        if (!QTest::qWaitFor([&] { return !(json = script(QStringLiteral("window.__t")).toString()).isEmpty(); },
                             10000))
            return QJsonValue::Undefined;
        return QJsonDocument::fromJson(json.toUtf8()).array().at(0);
    }
    static QString session()
    {
        return script(QStringLiteral("(document.cookie.match(/(?:^|; )zt_session=([^;]*)/) || [])[1] || ''"))
            .toString();
    }

    QString gameAddress() const { return base + QStringLiteral("/ztweb/start.php?server=1"); }
    // A game window, shown and active, with the game page loaded.
    void openGame()
    {
        if (!gameWin)
            OpenGameWindow(gameAddress());
        QVERIFY(gameWin);
        if (!gameWin->isActiveWindow())
            gameWin->BringToFront();
        // Shown again after hiding, the window manager may give the focus back without telling Qt: a click
        // on the title bar, as a player would.
        if (!QTest::qWaitFor([] { return gameWin->isActiveWindow(); }, 3000))
            clickAt(gameWin->mapToGlobal(QPoint(400, 10)), 1);
        QTRY_VERIFY(gameWin->isActiveWindow());
        QTRY_VERIFY_WITH_TIMEOUT(
            script(QStringLiteral("typeof window.ztState")).toString() == QLatin1String("function"), 20000);
    }
    QImage savedShot(const QString &name) const { return QImage(QDir(shotFolder()).filePath(name)); }
    static QString pictures() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }
    QString shotFolder() const { return QDir(pictures()).filePath(Profile.DisplayName); }
    QStringList shots() const { return QDir(shotFolder()).entryList(QDir::Files | QDir::Hidden); }
private Q_SLOTS:
    void initTestCase()
    {
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        // Folders open in the recording browser too.
        QFile list(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
        QVERIFY(list.open(QIODevice::Append));
        list.write("inode/directory=zorvek-test-browser.desktop\n");
        list.close();
        // Before any engine has sound to play: they find the server as they first do.
        if (TSoundServer::Available()) {
            sound = std::make_unique<TSoundServer>();
            if (!sound->Start())
                sound.reset();
        }
        new TstartWin; // its launcher page gives the login cookie
        startWin->show();
        QTRY_VERIFY_WITH_TIMEOUT(startWin->TrayAvailable(), 10000);
        QVERIFY(menu());
        QCOMPARE(startWin->TrayIcon1->contextMenu(), menu());
    }

    void cleanupTestCase()
    {
        CloseGameWindowAnsweringOk();
        delete startWin.data();
    }

    void itemsFollowTheGameWindow()
    {
        CloseGameWindowAnsweringOk();
        menu()->Refresh();
        QStringList texts;
        for (const QAction *action : menu()->actions()) {
            if (!action->isSeparator())
                texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        QCOMPARE(texts,
                 QStringList({QStringLiteral("显示游戏 (off)"), QStringLiteral("截图 (off)"), QStringLiteral("静音"),
                              QStringLiteral("游戏通知"), QStringLiteral("修复并重新载入 (off)"),
                              QStringLiteral("清除全部数据并重新登录… (off)"), QStringLiteral("老板键设置…"),
                              QStringLiteral("退出")}));

        openGame();
        // A right click on the tray icon shows the menu, up to date.
        const QRect icon = startWin->TrayIcon1->geometry();
        QVERIFY(!icon.isEmpty());
        clickAt(icon.center(), 3);
        QTRY_VERIFY(menu()->isVisible());
        for (QAction *action : {menu()->ShowHide, menu()->Screenshot, menu()->Repair, menu()->ClearAll})
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        QCOMPARE(menu()->ShowHide->text(), QStringLiteral("隐藏游戏"));
        menu()->ShowHide->trigger();
        menu()->hide();
        QTRY_VERIFY(!gameWin->isVisible());
        QVERIFY(startWin->TrayIcon1->isVisible());
        menu()->Refresh();
        QCOMPARE(menu()->ShowHide->text(), QStringLiteral("显示游戏"));
        menu()->ShowHide->trigger();
        QTRY_VERIFY(gameWin->isActiveWindow());

        // Without a tray, the same menu on the game window's title bar.
        clickAt(gameWin->mapToGlobal(QPoint(400, 10)), 3);
        QTRY_VERIFY(menu()->isVisible());
        xdo({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY(!menu()->isVisible());
        QVERIFY(gameWin->isVisible());
    }

    void settingsAndQuit()
    {
        openGame();
        choose(menu()->Settings);
        QTRY_VERIFY(setupWin && setupWin->isVisible());
        setupWin->hide();
        // Quitting asks the launcher's question; Cancel keeps everything.
        QString asked;
        AnswerBox(&asked, QMessageBox::Cancel);
        choose(menu()->Quit);
        QTRY_COMPARE(asked, QStringLiteral("你确定要退出微端？"));
        QVERIFY(startWin);
        QVERIFY(gameWin && gameWin->isVisible());
    }

    void screenshotKeySavesThePageAsShown_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("fullScreen");
        // As it opens: its page area runs a point past the window's bottom edge, onto the panel.
        QTest::newRow("maximised") << true << false;
        QTest::newRow("restored") << false << false;
        QTest::newRow("full screen") << false << true;
    }
    void screenshotKeySavesThePageAsShown()
    {
        QFETCH(bool, maximised);
        QFETCH(bool, fullScreen);
        openGame();
        const auto restore = qScopeGuard([] {
            StandStill(gameWin->GamePage(), false);
            if (gameWin->IsFullScreen())
                gameWin->ToggleFullScreen();
            gameWin->showMaximized(); // as it opens
        });
        if (maximised)
            gameWin->showMaximized();
        else if (gameWin->isMaximized())
            gameWin->showNormal();
        if (gameWin->IsFullScreen() != fullScreen)
            gameWin->ToggleFullScreen();
        QWidget *frame = gameWin->findChild<QWidget *>(QStringLiteral("GameWebFrame"));
        QTRY_VERIFY(gameWin->IsFullScreen() ? frame->size() == gameWin->screen()->size()
                                            : frame->y() > 40 && gameWin->isMaximized() == maximised);
        // The page has taken its new size and drawn it.
        QTRY_COMPARE(script(QStringLiteral("innerWidth")).toInt(), gameWin->GamePage()->width());
        StandStill(gameWin->GamePage(), true);
        CloseBalloon();
        QDir(shotFolder()).removeRecursively();
        // What the screen shows of the page, once it has drawn the still picture.
        const QRect area = PageAreaOnScreen(gameWin);
        QImage shown;
        QVERIFY2(QTest::qWaitFor([&] { return IsStill(shown = OnScreen(gameWin->screen(), area)); }, 5000),
                 "the screen never showed the still picture");

        // Pressed where a player presses it: in the game window, once the page in it has the keyboard.
        if (!gameWin->isActiveWindow())
            gameWin->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(gameWin));
        QVERIFY2(QTest::qWaitFor([] { return script(QStringLiteral("document.hasFocus()")).toBool(); }, 10000),
                 "the game window is active, its page never got the keyboard");
        xdo({QStringLiteral("key"), QStringLiteral("F12")});
        QVERIFY2(QTest::qWaitFor([this] { return shots().size() == 1; }, 5000),
                 qPrintable(QStringLiteral("no picture; active window %1, the page had the keyboard: %2")
                                .arg(QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                                  : QStringLiteral("none"))
                                .arg(script(QStringLiteral("document.hasFocus()")).toBool())));
        const QString name = shots().constFirst();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^TamberlyOrrinath \\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d\\.png$"))
                .match(name)
                .hasMatch(),
            qPrintable(name));
        QImageReader reader(QDir(shotFolder()).filePath(name));
        QCOMPARE(reader.format(), QByteArray("png"));
        // Exactly the page area, point for point: not the title bar, not the panel below a maximised window.
        QCOMPARE(reader.size(), area.size() * gameWin->devicePixelRatio());
        QCOMPARE(FirstDifference(reader.read(), shown), QString());

        // The tray says where it went; pressed again while that shows, the picture has no message in it.
        QTRY_VERIFY(BalloonText().contains(name));
        xdo({QStringLiteral("key"), QStringLiteral("F12")});
        QVERIFY(QTest::qWaitFor([this] { return shots().size() == 2; }, 5000));
        QTRY_VERIFY(Balloon());
        // Over the page, where the window reaches the tray.
        if (maximised || fullScreen)
            QVERIFY2(Balloon()->geometry().intersects(area), "the message is not over the page");
        for (const QString &each : shots())
            QCOMPARE(FirstDifference(savedShot(each), shown), QString());

        // A click on the message opens the folder.
        const qsizetype before = opened().size();
        QWidget *tip = Balloon();
        clickAt(tip->mapToGlobal(tip->rect().center()), 1);
        QTRY_COMPARE(opened().size(), before + 1);
        QVERIFY2(opened().constLast().endsWith(shotFolder()), qPrintable(opened().constLast()));
    }

    // Chosen from the tray icon's menu, which stands over the page until the click: none of it is in the picture.
    void trayMenuScreenshotLeavesTheMenuOut()
    {
        openGame();
        StandStill(gameWin->GamePage(), true);
        const auto restore = qScopeGuard([] { StandStill(gameWin->GamePage(), false); });
        CloseBalloon();
        QDir(shotFolder()).removeRecursively();
        const QRect area = PageAreaOnScreen(gameWin);
        QImage shown;
        QVERIFY2(QTest::qWaitFor([&] { return IsStill(shown = OnScreen(gameWin->screen(), area)); }, 5000),
                 "the screen never showed the still picture");
        clickAt(startWin->TrayIcon1->geometry().center(), 3);
        QTRY_VERIFY(menu()->isVisible());
        QVERIFY2(menu()->geometry().intersects(area), "the menu is not over the page");
        QTRY_VERIFY(menu()->windowHandle() && menu()->windowHandle()->isExposed());
        SaveDesktopPicture(QStringLiteral("traymenu-menu-over-the-page"));
        clickAt(menu()->mapToGlobal(menu()->actionGeometry(menu()->Screenshot).center()), 1);
        QVERIFY(QTest::qWaitFor([this] { return shots().size() == 1; }, 5000));
        QCOMPARE(FirstDifference(savedShot(shots().constFirst()), shown), QString());
    }

    void twoInOneSecondKeepBoth()
    {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString folder = QDir::temp().filePath(QStringLiteral("same-second"));
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
        QString error;
        const QString first = SaveScreenshot(picture, folder, QStringLiteral("名字"), when, &error);
        const QString second = SaveScreenshot(picture, folder, QStringLiteral("名字"), when, &error);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("名字 2026-01-02 03.04.05.png"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("名字 2026-01-02 03.04.05 (2).png"));
        QCOMPARE(QImage(second).pixelColor(0, 0), QColor(Qt::red));
    }

    void unwritableFolderSaysSoAndLeavesNothing_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("a file in the folder's place") << false;
        QTest::newRow("a write that fails midway") << true;
    }
    void unwritableFolderSaysSoAndLeavesNothing()
    {
        QFETCH(bool, diskFull);
        openGame();
        CloseBalloon();
        QDir(shotFolder()).removeRecursively();
        QFile::remove(shotFolder());
        QVERIFY(QDir().mkpath(pictures()));
        if (diskFull) {
            // A folder with room for nothing: the picture's write fails after it began. Mounts are the
            // test's own (its wrapper gives a test run as root a mount namespace of its own).
            if (geteuid() != 0)
                QSKIP("mounting a full folder needs root");
            QVERIFY(QDir().mkpath(shotFolder()));
            QCOMPARE(RunProgram(QStringLiteral("mount"),
                                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                 QStringLiteral("size=4k"), QStringLiteral("zorvek-full"), shotFolder()}),
                     0);
        } else {
            QFile blocker(shotFolder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        gameWin->TakeScreenshot();
        // The picture comes from the browser: the folder stays full until the program has tried to write it.
        QTRY_VERIFY(BalloonText().contains(QStringLiteral("截图未能保存")));
        const QStringList left = shots();
        if (diskFull)
            RunProgram(QStringLiteral("umount"), {shotFolder()});
        QVERIFY2(BalloonText().contains(QDir::toNativeSeparators(shotFolder())), qPrintable(BalloonText()));
        if (diskFull)
            QCOMPARE(left, QStringList());
        else
            QCOMPARE(QFileInfo(shotFolder()).size(), 0);
        QFile::remove(shotFolder());
    }

    // The login cookie and local storage outlast the repair, the page's cache storage and service workers do
    // not; clearing everything asks first and then logs out.
    void repairKeepsTheLoginClearAllDropsIt()
    {
        openGame();
        const QString login = session();
        QVERIFY(!login.isEmpty());
        script(QStringLiteral("localStorage.setItem('zt_kept', 'yes')"));
        QCOMPARE(awaited(QStringLiteral("caches.open('zt').then(function (c) { return c.put('/ztweb/cached', new "
                                        "Response('x')); }).then(function () { return caches.keys(); })")),
                 QJsonValue(QJsonArray({QStringLiteral("zt")})));
        const QString workers
            = QStringLiteral("navigator.serviceWorker.getRegistrations().then(function (rs) { return rs.length; })");
        QCOMPARE(
            awaited(QStringLiteral("navigator.serviceWorker.register('/ztweb/sw.js').then(function () { return %1; })")
                        .arg(workers)),
            QJsonValue(1));

        QSignalSpy loads(gameWin->GamePage(), &TPageHost::LoadFinished);
        CloseBalloon();
        choose(menu()->Repair);
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1, 20000);
        // The tray says what was done.
        QTRY_VERIFY(BalloonText().contains(QStringLiteral("已修复")));
        SaveDesktopPicture(QStringLiteral("traymenu-repair-balloon"));
        QCOMPARE(session(), login);
        QCOMPARE(script(QStringLiteral("localStorage.getItem('zt_kept')")).toString(), QStringLiteral("yes"));
        QCOMPARE(awaited(QStringLiteral("caches.keys()")), QJsonValue(QJsonArray()));
        QCOMPARE(awaited(workers), QJsonValue(0));

        // Asked first: Cancel clears nothing.
        QString asked;
        AnswerBox(&asked, QMessageBox::Cancel);
        choose(menu()->ClearAll);
        QVERIFY(asked.contains(QStringLiteral("登录")));
        QCOMPARE(session(), login);

        loads.clear();
        CloseBalloon();
        AnswerBox(&asked, QMessageBox::Ok);
        choose(menu()->ClearAll);
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1, 20000);
        QTRY_VERIFY(BalloonText().contains(QStringLiteral("已清除全部数据")));
        QCOMPARE(session(), QString());
        QVERIFY(script(QStringLiteral("localStorage.getItem('zt_kept')")).toString().isEmpty());
    }

    // Without a tray icon to say it, a line over the page says it; a browser that does not answer the
    // clearing is said to have left it undone.
    void repairWithoutTrayAndUnanswered()
    {
        openGame();
        CloseBalloon();
        startWin->TrayIcon1->hide();
        const auto cleanup = qScopeGuard([] { startWin->TrayIcon1->show(); });
        const auto line = [] { return gameWin->findChild<QLabel *>(QStringLiteral("RepairNotice")); };
        choose(menu()->Repair);
        QTRY_VERIFY_WITH_TIMEOUT(line() && line()->isVisible(), 20000);
        QVERIFY2(line()->text().contains(QStringLiteral("已修复")), qPrintable(line()->text()));
        QVERIFY(!Balloon());
        // Over the browser's window, on the screen.
        const QRect at(line()->mapToGlobal(QPoint()), line()->size());
        QTRY_COMPARE(OnScreen(gameWin->screen(), QRect(at.x() + 2, at.y() + 2, 1, 1)).pixelColor(0, 0),
                     QColor(0x2a, 0x1d, 0x10));
        QVERIFY(PageAreaOnScreen(gameWin).contains(at));
        SaveDesktopPicture(QStringLiteral("traymenu-repair-line"));
        line()->close();

        // A browser stopped in its tracks answers nothing: after a while the repair says it was not done.
        const qint64 browser = TBrowser::Instance()->ProcessId();
        QVERIFY(browser > 0);
        QCOMPARE(::kill(pid_t(browser), SIGSTOP), 0);
        const auto resume = qScopeGuard([browser] { ::kill(pid_t(browser), SIGCONT); });
        choose(menu()->Repair);
        QTRY_VERIFY_WITH_TIMEOUT(line() && line()->text().contains(QStringLiteral("修复未完成")), 25000);
        QVERIFY2(line()->text().contains(QStringLiteral("浏览器没有回应")), qPrintable(line()->text()));
        SaveDesktopPicture(QStringLiteral("traymenu-repair-unanswered"));
    }

    void muteIsKeptAndOutlastsHiding()
    {
        QVERIFY2(sound, "needs pulseaudio and parec (Debian: pulseaudio, pulseaudio-utils)");
        openGame();
        SetPlayerMuted(false);
        QTRY_VERIFY_WITH_TIMEOUT(gameHeard(), 15000);
        menu()->Refresh();
        QCOMPARE(menu()->Mute->text(), QStringLiteral("静音"));
        menu()->Mute->trigger();
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("Muted")), QStringLiteral("1"));
        QCOMPARE(menu()->Mute->text(), QStringLiteral("取消静音"));
        QTRY_VERIFY_WITH_TIMEOUT(gameSilent(), 15000);
        // Shown again after hiding, the game stays muted.
        startWin->TrayIcon1Click();
        QTRY_VERIFY(!gameWin->isVisible());
        startWin->TrayIcon1Click();
        QTRY_VERIFY(gameWin->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(gameSilent(), 15000);
        menu()->Mute->trigger();
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("Muted")), QStringLiteral("0"));
        QTRY_VERIFY_WITH_TIMEOUT(gameHeard(), 15000);
    }
};

QTEST_MAIN(TestTrayMenu)
#include "tst_traymenu.moc"
