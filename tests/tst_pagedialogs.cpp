#include "BrowserPageHelpers.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "LaunchProfile.h"
#include "ProgramWindows.h"
#include "ShownGate.h"
#include "followForm.h"
#include "startForm.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

// The page's alert, confirm and prompt, and its frames', through the real windows on the test desktop.
class TestPageDialogs : public QObject
{
    Q_OBJECT
    const LaunchProfile Profile;
    QString base;
    ProgramWindows program;

    void openBrowserPage() { OpenBrowserPage(base + QStringLiteral("/test/browser")); }
    QString frameOrigin() const { return QStringLiteral("localhost:") + qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT"); }

    // A frame of another site in the game page (an ad), whose dialogs the page asks for by message; the
    // answers come back in window.frameAnswers.
    void openFrame()
    {
        RunPageScriptAndWait(
            view(),
            QStringLiteral("window.frameAnswers = []; window.addEventListener('message', e => {"
                           " if (e.data && 'frameAnswer' in e.data) frameAnswers.push(e.data.frameAnswer);"
                           " }); const f = document.createElement('iframe'); f.id = 'ad';"
                           " f.onload = () => { window.frameUp = true; };"
                           " f.src = 'http://%1/test/frame'; document.body.append(f); 1")
                .arg(frameOrigin()));
        QVERIFY(QTest::qWaitFor(
            [] { return RunPageScriptAndWait(view(), QStringLiteral("window.frameUp === true"), 1000).toBool(); },
            15000));
    }
    static void askInFrame(const QString &dialog, const QString &text, const QString &value = {})
    {
        RunPageScriptAndWait(view(),
                             QStringLiteral("document.getElementById('ad').contentWindow.postMessage("
                                            "{dialog: '%1', text: '%2', value: '%3'}, '*'); 1")
                                 .arg(dialog, text, value));
    }
    static QString frameAnswers()
    {
        return RunPageScriptAndWait(view(), QStringLiteral("window.frameAnswers.join()"), 1000).toString();
    }
    // The page's dialogs on screen, by their captions.
    static QStringList shownDialogs()
    {
        QStringList shown;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(widget) && widget->isVisible()
                && widget->objectName().startsWith(QLatin1String("Page")))
                shown << widget->windowTitle();
        }
        return shown;
    }

private Q_SLOTS:
    void initTestCase()
    {
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        QVERIFY(program.start());
    }

    void cleanupTestCase() { program.stop(); }

    // Every case gets a game window of its own: what one page did never shapes the next.
    void init()
    {
        CloseGameWindowAnsweringOk();
        openBrowserPage();
    }

    // The page's alert, confirm and prompt are the game window's, with its caption, and block only it. The
    // page's text is shown as it is: markup is not rendered, so a link in it cannot open anything.
    void pageDialogs_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answer"); // what the page gets when the dialog is answered with OK
        QTest::addColumn<bool>("inFrame"); // asked by a frame of another site, which the dialog names
        QTest::newRow("alert") << QStringLiteral("alert(m)") << QStringLiteral("undefined") << false;
        QTest::newRow("confirm") << QStringLiteral("confirm(m)") << QStringLiteral("true") << false;
        QTest::newRow("prompt") << QStringLiteral("prompt(m, '兑换码')") << QStringLiteral("兑换码") << false;
        QTest::newRow("confirm of a frame of another site")
            << QStringLiteral("confirm") << QStringLiteral("true") << true;
        QTest::newRow("prompt of a frame of another site")
            << QStringLiteral("prompt") << QStringLiteral("密码") << true;
    }

    void pageDialogs()
    {
        QFETCH(QString, call);
        QFETCH(QString, answer);
        QFETCH(bool, inFrame);
        const QString message = QStringLiteral("<a href=\"file:///tmp/gift.desktop\">点击领取礼包</a><br>第二行");
        QString caption;
        QString shown;
        QWidget *owner = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        answerNext<QDialog>([&](QDialog *dialog) {
            caption = dialog->windowTitle();
            owner = dialog->parentWidget();
            modality = dialog->windowModality();
            // What is drawn, as a screen reader reads it: markup shown as markup is read as it is.
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->text().contains(QStringLiteral("点击领取礼包")))
                    shown = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            }
            SaveDesktopPicture(QStringLiteral("page-dialog"));
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                box->button(QMessageBox::Ok)->click();
            else
                dialog->accept();
        });
        if (inFrame) {
            openFrame();
            askInFrame(call, message, answer);
        } else {
            RunPageScriptAndWait(view(),
                                 QStringLiteral("window.answer = null; const m = '%1';"
                                                "setTimeout(() => { window.answer = String(%2); }); 1")
                                     .arg(message, call));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!caption.isEmpty(), 10000);
        // Another site's text never shows under the game's name: the box says who asks, first.
        const QString from = inFrame ? frameOrigin() + QStringLiteral(" 显示") : QString();
        QCOMPARE(caption, inFrame ? from : Profile.DisplayName);
        QCOMPARE(owner, static_cast<QWidget *>(gameWin.data()));
        QCOMPARE(shown, (inFrame ? from + QStringLiteral("\n\n") : QString()) + message);
        QCOMPARE(modality, Qt::WindowModal);
        const auto answered = [&] {
            return inFrame ? frameAnswers()
                           : RunPageScriptAndWait(view(), QStringLiteral("window.answer"), 1000).toString();
        };
        (void)QTest::qWaitFor([&] { return answered() == answer; }, 5000);
        QCOMPARE(answered(), answer);
    }

    // The page and its frames get one dialog at a time, the next once the player answered; from the third
    // of one site in a row the player may stop that site's, which are then answered at once as dismissed
    // (confirm false, prompt null) until the page loads again. The game's own still show.
    void frameDialogsOneAtATime()
    {
        int asked = 0; // the dialogs the page and its frame have asked for
        QObject counting;
        connect(TBrowser::Instance()->Pipe(), &TDevToolsPipe::Event, &counting,
                [&](const QString &method, const QJsonObject &params) {
                    if (method == QLatin1String("Fetch.requestPaused")
                        && params.value(QStringLiteral("request"))
                               .toObject()
                               .value(QStringLiteral("url"))
                               .toString()
                               .contains(QLatin1String("zorvek-dialog.invalid")))
                        ++asked;
                });
        openFrame();
        const QString ad = frameOrigin() + QStringLiteral(" 显示");
        const auto shows = [](const QString &caption) {
            return QTest::qWaitFor([&] { return shownDialogs().contains(caption); }, 10000);
        };
        const auto ok = [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY2(box, "no page dialog to answer");
            box->button(QMessageBox::Ok)->click();
        };
        askInFrame(QStringLiteral("alert"), QStringLiteral("请重新输入密码"));
        QVERIFY2(shows(ad), qPrintable(shownDialogs().join(QLatin1Char('|'))));
        RunPageScriptAndWait(view(), QStringLiteral("setTimeout(() => alert('游戏公告')); 1"));
        QVERIFY2(QTest::qWaitFor([&] { return asked == 2; }, 10000), qPrintable(QString::number(asked)));
        QCOMPARE(shownDialogs(), QStringList {ad});
        ok();
        QVERIFY2(shows(Profile.DisplayName), qPrintable(shownDialogs().join(QLatin1Char('|'))));
        QCOMPARE(shownDialogs(), QStringList {Profile.DisplayName});
        ok();

        // Three in a row from the frame: the third offers to stop them.
        for (int i = 0; i < 3; ++i)
            askInFrame(QStringLiteral("alert"), QStringLiteral("广告 %1").arg(i + 1));
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(shows(ad), qPrintable(QStringLiteral("%1: %2").arg(i).arg(shownDialogs().join(QLatin1Char('|')))));
            auto *stop = QApplication::activeModalWidget()->findChild<QCheckBox *>(QStringLiteral("PageDialogsStop"));
            QCOMPARE(stop != nullptr, i == 2);
            if (stop) {
                QCOMPARE(stop->text(), QStringLiteral("禁止此页再显示对话框"));
                (void)QTest::qWaitForWindowExposed(QApplication::activeModalWidget()); // drawn, not only mapped
                SaveDesktopPicture(QStringLiteral("frame-dialog-stop"));
                stop->setChecked(true);
            }
            ok();
            QTRY_VERIFY(shownDialogs().isEmpty() || i < 2);
        }
        askInFrame(QStringLiteral("confirm"), QStringLiteral("确定吗"));
        askInFrame(QStringLiteral("prompt"), QStringLiteral("密码"), QStringLiteral("x"));
        const QString stopped = QStringLiteral("undefined,undefined,undefined,undefined,false,null");
        QVERIFY2(QTest::qWaitFor([&] { return frameAnswers() == stopped; }, 10000),
                 qPrintable(frameAnswers() + QStringLiteral(" shown: ") + shownDialogs().join(QLatin1Char('|'))));
        QVERIFY(shownDialogs().isEmpty());
        // The game's own dialogs are not the frame's.
        RunPageScriptAndWait(view(), QStringLiteral("setTimeout(() => alert('游戏公告')); 1"));
        QVERIFY2(shows(Profile.DisplayName), qPrintable(shownDialogs().join(QLatin1Char('|'))));
        ok();

        // Loaded again, the frame may ask again.
        openBrowserPage();
        openFrame();
        askInFrame(QStringLiteral("alert"), QStringLiteral("新的广告"));
        QVERIFY2(shows(ad), qPrintable(shownDialogs().join(QLatin1Char('|'))));
        QVERIFY(!QApplication::activeModalWidget()->findChild<QCheckBox *>(QStringLiteral("PageDialogsStop")));
        ok();
        QTRY_COMPARE(frameAnswers(), QStringLiteral("undefined"));
    }

    // The launcher page's dialog, while the launcher is hidden behind a running game, leaves the game
    // window to the player: it takes keys as before.
    void launcherDialogLeavesGameFree()
    {
        TPageHost *launcher = followWin->startWeb;
        QVERIFY(!program.launcher->isVisible());
        QWidget *owner = nullptr;
        bool gameActive = false;
        bool zoomed = false;
        // Asked while the alert is open: its loop runs the program meanwhile. The zoom keys are the game
        // window's own (the page's process may be the launcher page's, held by its alert).
        answerNext<QMessageBox>([&](QMessageBox *box) {
            owner = box->parentWidget();
            SaveDesktopPicture(QStringLiteral("launcher-alert-over-game"));
            gameWin->activateWindow();
            gameActive = QTest::qWaitForWindowActive(gameWin);
            // The keys go where the X server has its focus, which may follow Qt's idea of it late.
            const QString game = QString::number(gameWin->winId());
            DesktopInput::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), game});
            DesktopInput::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+plus")});
            zoomed = QTest::qWaitFor([] { return qRound(view()->ZoomFactor() * 100) == 110; }, 10000);
            box->button(QMessageBox::Ok)->click();
        });
        RunPageScriptAndWait(launcher,
                             QStringLiteral("window.shown = false; setTimeout(() => { alert('公告'); "
                                            "window.shown = true; }); 1"));
        QVERIFY(QTest::qWaitFor(
            [&] { return RunPageScriptAndWait(launcher, QStringLiteral("window.shown"), 1000).toBool(); }, 20000));
        QCOMPARE(owner, static_cast<QWidget *>(program.launcher.get()));
        QVERIFY(gameActive);
        QVERIFY(zoomed);
        pressKeys(QStringLiteral("ctrl+0"));
        QTRY_COMPARE(qRound(view()->ZoomFactor() * 100), 100);
    }

    // While the game window is hidden (the boss key, Hide) nothing of its page shows: what the page asks
    // waits, the page waiting for the answer, and a dialog open when the window went comes back with it. The
    // launcher's page, hidden behind the game, waits while the game is hidden too.
    void hiddenWindowHoldsDialogs()
    {
        TPageHost *launcher = followWin->startWeb;
        QVERIFY(!program.launcher->isVisible());
        const auto shows = [](const QStringList &captions) {
            return QTest::qWaitFor([&] { return shownDialogs() == captions; }, 10000);
        };
        const QStringList game {Profile.DisplayName};
        gameWin->hide();
        RunPageScriptAndWait(view(),
                             QStringLiteral("window.answer = null;"
                                            "setTimeout(() => { window.answer = String(confirm('先存档吗')); }); 1"));
        RunPageScriptAndWait(launcher,
                             QStringLiteral("window.shown = false;"
                                            "setTimeout(() => { alert('公告'); window.shown = true; }); 1"));
        QVERIFY(QTest::qWaitFor([&] { return TShownGate::Of(gameWin)->Waiting() == 1; }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return TShownGate::Of(launcher)->Waiting() == 1; }, 10000));
        QCOMPARE(shownDialogs(), QStringList());

        // Shown, both ask; hidden again, the open ones go with the window and come back with it.
        gameWin->show();
        QVERIFY2(shows(game + game), qPrintable(shownDialogs().join(QLatin1Char('|'))));
        gameWin->hide();
        QCOMPARE(shownDialogs(), QStringList());
        gameWin->show();
        QVERIFY2(shows(game + game), qPrintable(shownDialogs().join(QLatin1Char('|'))));
        SaveDesktopPicture(QStringLiteral("dialogs-back-with-the-game"));
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                box->button(QMessageBox::Ok)->click();
        }
        QVERIFY(QTest::qWaitFor(
            [&] { return RunPageScriptAndWait(launcher, QStringLiteral("window.shown"), 1000).toBool(); }, 10000));
        QCOMPARE(RunPageScriptAndWait(view(), QStringLiteral("window.answer")).toString(), QStringLiteral("true"));
    }

    // The game window closed while its page's dialog is open (the program ending, the close question from
    // elsewhere): the dialog goes with it and nothing is freed twice; the page goes once the dialog returned.
    void dialogOwnerGoesAway_data()
    {
        QTest::addColumn<QString>("load"); // what makes the page ask
        QTest::newRow("alert") << QStringLiteral("setTimeout(() => alert('再见')); 1");
        QTest::newRow("prompt") << QStringLiteral("setTimeout(() => prompt('名字')); 1");
    }

    void dialogOwnerGoesAway()
    {
        QFETCH(QString, load);
        // The host holds the page, one of the browser's.
        QPointer<TPageHost> page = view();
        QPointer<TgameWin> closing = gameWin.data();
        QPointer<QDialog> asked;
        answerNext<QDialog>([&](QDialog *dialog) {
            asked = dialog;
            closing->deleteLater();
        });
        RunPageScriptAndWait(view(), load);
        QTRY_VERIFY_WITH_TIMEOUT(asked || !closing, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!closing && !asked && !page, 10000);
        QVERIFY(!QApplication::activeModalWidget());
        program.launcher->show();
    }
};

QTEST_MAIN(TestPageDialogs)
#include "tst_pagedialogs.moc"
