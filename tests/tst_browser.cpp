#include "BrowserPageHelpers.h"
#include "ExImageButton.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "PageTestHelpers.h"
#include "ProgramWindows.h"
#include "SetupForm.h"
#include "SignInDialog.h"
#include "SoundServer.h"
#include "WorkArea.h"
#include "followForm.h"
#include "startForm.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <memory>

// The game page as the browser a real portal needs, through the real windows on the test desktop:
// downloads, sign-in prompts, full screen, sound, keys, zoom, window.close(), late pop-ups (the page's
// dialogs: tst_pagedialogs).
class TestBrowser : public QObject
{
    Q_OBJECT
    const LaunchProfile Profile;
    QString base;
    ProgramWindows program;
    std::unique_ptr<TSoundServer> sound; // what the speakers get

    void openBrowserPage() { OpenBrowserPage(base + QStringLiteral("/test/browser")); }
    static QString downloadFolder() { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

private Q_SLOTS:
    void initTestCase()
    {
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        QDir().mkpath(downloadFolder());
        // Before the program's engines first play anything.
        if (TSoundServer::Available()) {
            sound = std::make_unique<TSoundServer>();
            if (!sound->Start())
                sound.reset();
        }
        QVERIFY(program.start());
    }

    void cleanupTestCase() { program.stop(); }

    // Every case gets a game window of its own: what one page did never shapes the next.
    void init()
    {
        CloseGameWindowAnsweringOk();
        openBrowserPage();
    }

    // Saved in full under its name where the user said; nothing but the file is left; a refused,
    // cancelled or broken-off download leaves nothing at all, not even the engine's own part file. A name
    // too long for the file system is cut to 255 bytes between characters, keeping its extension.
    void downloads_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("outcome"); // saved, refused, cancelled, interrupted
        QTest::addColumn<QString>("offered"); // the name the save dialog proposes
        QTest::addColumn<qint64>("size");
        const QString report = QStringLiteral("战报 1.txt");
        QTest::newRow("saved") << QStringLiteral("download") << QStringLiteral("saved") << report << qint64(200000);
        QTest::newRow("refused in the dialog")
            << QStringLiteral("download") << QStringLiteral("refused") << report << qint64(0);
        QTest::newRow("cancelled while loading")
            << QStringLiteral("slow") << QStringLiteral("cancelled") << QStringLiteral("slow.bin") << qint64(0);
        QTest::newRow("connection lost while loading")
            << QStringLiteral("cut") << QStringLiteral("interrupted") << QStringLiteral("cut.bin") << qint64(0);
        // 120 characters of 3 bytes: 83 of them and the extension make 253 bytes.
        QTest::newRow("name too long in bytes") << QStringLiteral("long") << QStringLiteral("saved")
                                                << QString(83, QChar(0x6218)) + QStringLiteral(".txt") << qint64(1000);
    }

    void downloads()
    {
        QFETCH(QString, element);
        QFETCH(QString, outcome);
        QFETCH(QString, offered);
        QFETCH(qint64, size);
        QDir folder(downloadFolder());
        folder.removeRecursively();
        QDir().mkpath(downloadFolder());
        // The name offered is kept, as a user would.
        QString shown;
        QString target;
        answerNext<QFileDialog>([&](QFileDialog *dialog) {
            shown = dialog->selectedFiles().value(0);
            (void)QTest::qWaitForWindowExposed(dialog); // drawn before the picture, not only mapped
            SaveDesktopPicture(QStringLiteral("save-dialog"));
            if (outcome == QLatin1String("refused")) {
                dialog->reject();
                return;
            }
            target = shown;
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const TDownloadWatch watch(view());
        clickElement(element);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        QCOMPARE(shown, folder.filePath(offered));
        const auto files = [&] { return folder.entryList(QDir::Files | QDir::Hidden); };
        const auto loading = [&] { return watch.Percent > 0; };

        if (outcome == QLatin1String("saved")) {
            // Generous: on a loaded machine the engine may take its time to finish and hand the file over.
            QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo(target).size() == size,
                                      qPrintable(files().join(QLatin1Char(' '))
                                                 + QStringLiteral(" at %1 %, ended %2")
                                                       .arg(watch.Percent)
                                                       .arg(watch.Finished ? int(*watch.Finished) : -1)),
                                      60000);
            QTRY_COMPARE(files(), QStringList {QFileInfo(target).fileName()});
            QTRY_VERIFY(watch.Finished == std::optional<bool>(true));
        } else if (outcome == QLatin1String("cancelled")) {
            QTRY_VERIFY_WITH_TIMEOUT(!watch.Guid.isEmpty() && loading(), 10000);
            SaveDesktopPicture(QStringLiteral("download-progress"));
            QVERIFY(!QFileInfo::exists(target)); // never a half file under the final name
            watch.Cancel();
            QTRY_COMPARE_WITH_TIMEOUT(files(), QStringList(), 10000);
            QTRY_VERIFY(watch.Finished == std::optional<bool>(false));
        } else if (outcome == QLatin1String("interrupted")) {
            QTRY_VERIFY_WITH_TIMEOUT(loading(), 10000);
            QVERIFY(!QFileInfo::exists(target));
            QTRY_VERIFY_WITH_TIMEOUT(watch.Finished == std::optional<bool>(false), 60000);
            QTRY_COMPARE_WITH_TIMEOUT(files(), QStringList(), 10000);
        } else {
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(files(), QStringList());
        }
    }

    // A page starting several downloads at once gets one save dialog at a time, the next once the player
    // answered; each is saved where the player said.
    void severalDownloads()
    {
        QDir folder(downloadFolder());
        folder.removeRecursively();
        QDir().mkpath(downloadFolder());
        QStringList begun;
        QObject watching;
        connect(TBrowser::Instance()->Pipe(), &TDevToolsPipe::Event, &watching,
                [&](const QString &method, const QJsonObject &params) {
                    if (method == QLatin1String("Browser.downloadWillBegin"))
                        begun << params.value(QStringLiteral("suggestedFilename")).toString();
                });
        const auto asking = [] {
            QStringList shown;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
                    shown << QFileInfo(dialog->selectedFiles().value(0)).fileName();
            }
            return shown;
        };
        RunPageScriptAndWait(view(),
                             QStringLiteral("for (const n of ['一.txt', '二.txt', '三.txt']) {"
                                            " const a = document.createElement('a');"
                                            " a.href = '/test/download?size=1000&name=' + encodeURIComponent(n);"
                                            " a.download = n; document.body.append(a); a.click(); } 1"));
        QVERIFY2(QTest::qWaitFor([&] { return begun.size() == 3; }, 15000), qPrintable(begun.join(QLatin1Char(' '))));
        QStringList saved;
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(QTest::qWaitFor([&] { return !asking().isEmpty(); }, 10000), qPrintable(QString::number(i)));
            const QStringList shown = asking();
            QCOMPARE(shown.size(), 1);
            saved << shown.constFirst();
            QMetaObject::invokeMethod(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()), "accept");
            QTRY_VERIFY(!asking().contains(shown.constFirst()));
        }
        QCOMPARE(saved, begun);
        QTRY_COMPARE_WITH_TIMEOUT(folder.entryList(QDir::Files | QDir::Hidden).size(), 3, 20000);
    }

    // A protected page asks over the game window; Cancel shows the page's own answer, the right name and
    // password the page.
    void signIn()
    {
        for (const bool accept : {false, true}) {
            QString realm;
            answerNext<TSignInDialog>([&](TSignInDialog *dialog) {
                realm = dialog->findChild<QLabel *>(QStringLiteral("SignInRealm"))->text();
                QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(gameWin.data()));
                SaveDesktopPicture(QStringLiteral("sign-in"));
                if (!accept) {
                    dialog->reject();
                    return;
                }
                dialog->findChild<QLineEdit *>(QStringLiteral("SignInUser"))->setText(QStringLiteral("player"));
                dialog->findChild<QLineEdit *>(QStringLiteral("SignInPassword"))->setText(QStringLiteral("secret"));
                dialog->accept();
            });
            view()->Load(QUrl(base + QStringLiteral("/test/auth")));
            const QString expected = accept ? QStringLiteral("signed-in") : QStringLiteral("unauthorized");
            const QString shown = QStringLiteral("!!document.getElementById('%1')").arg(expected);
            QVERIFY(QTest::qWaitFor([&] { return RunPageScriptAndWait(view(), shown, 1000).toBool(); }, 15000));
            QCOMPARE(realm, QStringLiteral("Zorvek test zone"));
        }
    }

    // The page's full screen covers the screen and gives back exactly what was there: maximised, or the
    // restored place and size. F11 does the same without the page asking.
    void fullScreen()
    {
        const QRect screen = gameWin->screen()->geometry();
        // The page's fullscreenchange handler reads the size it has from then on: the last handler's
        // reading is the page's reading now.
        const auto readings = [](int timeout = 10000) {
            return RunPageScriptAndWait(view(), QStringLiteral("fullscreenReadings()"), timeout).toString().split(u'|');
        };
        const auto handlerReadItsNewSize = [&] {
            return QTest::qWaitFor(
                [&] {
                    const QStringList all = readings(1000);
                    return all.size() >= 2 && all[all.size() - 2] == all.last();
                },
                10000);
        };
        const auto fullScreenState = [](const QString &value) {
            (void)stateBecomes(QStringLiteral("fullscreen"), value);
            QCOMPARE(state(QStringLiteral("fullscreen")), value);
        };
        clickElement(QStringLiteral("fullscreen"));
        QTRY_VERIFY_WITH_TIMEOUT(gameWin->isFullScreen() && gameWin->geometry() == screen, 10000);
        QTRY_COMPARE(gameWin->findChild<QWidget *>(QStringLiteral("GameWebFrame"))->geometry(), gameWin->rect());
        fullScreenState(QStringLiteral("true"));
        QVERIFY2(handlerReadItsNewSize(), qPrintable(readings().join(u' ')));
        SaveDesktopPicture(QStringLiteral("full-screen"));
        pressKeys(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!gameWin->isFullScreen() && gameWin->isMaximized(), 10000);
        fullScreenState(QStringLiteral("false"));
        QTRY_COMPARE(gameWin->geometry(), WorkAreaOf(gameWin->screen()));
        QVERIFY2(handlerReadItsNewSize(), qPrintable(readings().join(u' ')));
        // Left by the page itself.
        clickElement(QStringLiteral("fullscreen"));
        fullScreenState(QStringLiteral("true"));
        QVERIFY2(handlerReadItsNewSize(), qPrintable(readings().join(u' ')));
        clickElement(QStringLiteral("exit"));
        fullScreenState(QStringLiteral("false"));
        QTRY_COMPARE(gameWin->geometry(), WorkAreaOf(gameWin->screen()));
        QVERIFY2(handlerReadItsNewSize(), qPrintable(readings().join(u' ')));

        gameWin->showNormal();
        const QRect restored(100, 80, 1000, 760);
        gameWin->setGeometry(restored);
        QTRY_COMPARE_WITH_TIMEOUT(gameWin->geometry(), restored, 10000);
        pressKeys(QStringLiteral("F11"));
        // As the X server has it: Qt may keep the place the window had before the window manager moved
        // its frame, when it hears of the new size first.
        QTRY_VERIFY_WITH_TIMEOUT(gameWin->isFullScreen() && ShownGeometry(gameWin) == screen, 10000);
        pressKeys(QStringLiteral("F11"));
        QTRY_VERIFY_WITH_TIMEOUT(!gameWin->isFullScreen() && gameWin->geometry() == restored, 10000);
        gameWin->showMaximized();
        QTRY_VERIFY(gameWin->isMaximized());
    }

    // The music and the effects play without a click; hidden, the game is silent until it shows again,
    // whichever of them plays, and the page's own view of its sound never changes.
    void soundAndMute_data()
    {
        QTest::addColumn<bool>("element"); // the <audio> element's music
        QTest::addColumn<bool>("effects"); // Web Audio
        QTest::newRow("both") << true << true;
        QTest::newRow("the element alone") << true << false;
        QTest::newRow("Web Audio alone") << false << true;
    }

    void soundAndMute()
    {
        QFETCH(bool, element);
        QFETCH(bool, effects);
        QVERIFY2(sound, "needs pulseaudio and parec (Debian: pulseaudio, pulseaudio-utils)");
        (void)stateBecomes(QStringLiteral("audio"), QStringLiteral("playing"));
        QCOMPARE(state(QStringLiteral("audio")), QStringLiteral("playing"));
        const QString synth = effects ? QStringLiteral("running") : QStringLiteral("suspended");
        RunPageScriptAndWait(view(),
                             QStringLiteral("playSounds(%1, %2); 1")
                                 .arg(element ? QStringLiteral("true") : QStringLiteral("false"),
                                      effects ? QStringLiteral("true") : QStringLiteral("false")));
        (void)stateBecomes(QStringLiteral("synth"), synth);
        QCOMPARE(state(QStringLiteral("synth")), synth);
        // Heard only once the sound played alone so far has gone: a second of silence first, hidden.
        for (int round = 0; round < 2; ++round) {
            ToggleWithTrayIcon(gameWin, true);
            QTRY_VERIFY_WITH_TIMEOUT(sound->Silent(), 15000);
            QCOMPARE(state(QStringLiteral("synth")), synth);
            QCOMPARE(state(QStringLiteral("elementMuted")), QStringLiteral("false"));
            ToggleWithTrayIcon(gameWin, true);
            QTRY_VERIFY_WITH_TIMEOUT(sound->Heard(), 15000);
        }
    }

    // F5 loads the page again from the server; the zoom keys change it in steps of 10 % and the next game
    // window starts at the zoom the user chose.
    void reloadAndZoomKeys()
    {
        const auto requests = [] { return PortalRequests().filter(QStringLiteral("GET /test/browser")).size(); };
        const int before = requests();
        RunPageScriptAndWait(view(), QStringLiteral("window.reloaded = false; 1"));
        pressKeys(QStringLiteral("F5"));
        QTRY_COMPARE_WITH_TIMEOUT(requests(), before + 1, 10000);
        // The new document with its scripts: on Chromium a key pressed before them reaches the browser.
        QVERIFY(QTest::qWaitFor(
            [] {
                return RunPageScriptAndWait(
                           view(), QStringLiteral("window.reloaded === undefined && !!window.browserState"), 1000)
                    .toBool();
            },
            10000));

        pressKeys(QStringLiteral("ctrl+plus"));
        QTRY_COMPARE(qRound(view()->ZoomFactor() * 100), 110);
        pressKeys(QStringLiteral("ctrl+plus"));
        QTRY_COMPARE(qRound(view()->ZoomFactor() * 100), 120);
        pressKeys(QStringLiteral("ctrl+minus"));
        QTRY_COMPARE(qRound(view()->ZoomFactor() * 100), 110);
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("Zoom")), QStringLiteral("110"));

        CloseGameWindowAnsweringOk();
        openBrowserPage();
        QTRY_COMPARE(qRound(view()->ZoomFactor() * 100), 110);
        pressKeys(QStringLiteral("ctrl+0"));
        QTRY_COMPARE(qRound(view()->ZoomFactor() * 100), 100);
    }

    // A pop-up a second after the click (the order is made first) still reaches the default browser.
    void latePopUp()
    {
        const auto late = [] { return opened().filter(QStringLiteral("/?late=1")).size(); };
        const int before = late();
        clickElement(QStringLiteral("late-popup"));
        QVERIFY(stateBecomes(
            QStringLiteral("lateOpened"),
            [](const QString &now) { return !now.isEmpty() && now != QLatin1String("no"); }, 15000));
        QTRY_VERIFY2_WITH_TIMEOUT(late() == before + 1, qPrintable(state(QStringLiteral("lateOpened"))), 15000);
    }

    // A page writes the clipboard from the player's click (a copy button), never by itself.
    void clipboardOnlyFromAClick_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("by itself") << false;
        QTest::newRow("from a click") << true;
    }

    void clipboardOnlyFromAClick()
    {
        QFETCH(bool, click);
        const QString own = QStringLiteral("玩家自己的文字");
        QGuiApplication::clipboard()->setText(own);
        RunPageScriptAndWait(view(), QStringLiteral("window.copied = undefined; window.blurs = 0; 1"));
        if (click)
            clickElement(QStringLiteral("copy"));
        else
            RunPageScriptAndWait(view(), QStringLiteral("setTimeout(() => { window.copied = copyNow(); }); 1"));
        QVERIFY(QTest::qWaitFor(
            [] {
                return RunPageScriptAndWait(view(), QStringLiteral("typeof window.copied"), 1000).toString()
                    == QLatin1String("boolean");
            },
            10000));
        // A click leaves the keyboard with the page: it is never told it lost it (a blur).
        QCOMPARE(
            RunPageScriptAndWait(view(), QStringLiteral("[window.copied, window.copiedWithFocus, window.blurs].join()"))
                .toString(),
            click ? QStringLiteral("true,true,0") : QStringLiteral("false,,0"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), click ? QStringLiteral("邀请码 ZV-2026") : own);
    }

    // No question of the browser's: the game's site is granted notifications by us, as the tray's messages,
    // while the browser's own permission stays refused.
    void permissionsRefused()
    {
        RunPageScriptAndWait(view(), QStringLiteral("Notification.requestPermission().then(p => window.np = p);"
                                                    "navigator.permissions.query({name: 'notifications'})"
                                                    ".then(s => window.bp = s.state); 1"));
        (void)QTest::qWaitFor(
            [] {
                return RunPageScriptAndWait(view(), QStringLiteral("!!(window.np && window.bp)"), 1000).toBool();
            },
            10000);
        QCOMPARE(RunPageScriptAndWait(view(), QStringLiteral("(window.np || '') + ' ' + (window.bp || '')")).toString(),
                 QStringLiteral("granted denied"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Last, as it leaves the window it asked for.
    // window.close() asks the close button's question: Cancel keeps the game. (The engine lets a page
    // close only a window whose history it started, as browsers do.)
    void pageCloseAsks()
    {
        // A request under way at window.close() goes on once the player keeps the game, as the music does.
        RunPageScriptAndWait(view(),
                             QStringLiteral("window.slow = 'loading'; fetch('/test/slow?seconds=3', {cache: "
                                            "'no-store'}).then(r => r.text()).then(() => window.slow = "
                                            "'done', e => window.slow = 'failed: ' + e); 1"));
        bool asked = false;
        answerNext<QMessageBox>([&](QMessageBox *box) {
            asked = box->objectName() == QLatin1String("GameQuitBox");
            box->button(QMessageBox::Cancel)->click();
        });
        clickElement(QStringLiteral("close"));
        QTRY_VERIFY_WITH_TIMEOUT(asked, 10000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(gameWin && gameWin->isVisible());
        const auto slow = [] { return RunPageScriptAndWait(view(), QStringLiteral("window.slow"), 1000).toString(); };
        (void)QTest::qWaitFor([&] { return slow() != QLatin1String("loading"); }, 15000);
        QCOMPARE(slow(), QStringLiteral("done"));
        // The page goes on working after the question: its timers, requests and pop-ups too.
        QCOMPARE(state(QStringLiteral("audio")), QStringLiteral("playing"));
        latePopUp();
    }
};

QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
