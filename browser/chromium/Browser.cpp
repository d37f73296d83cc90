#include "Browser.h"

#include "CommandLine.h"
#include "Downloads.h"
#include "ForeignWindow.h"
#include "Permissions.h"
#include "Sound.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

// Our pages' windows are told from the page's own new windows by this in their first address.
const QString MarkPrefix = QStringLiteral("zorvek-page-");
// The first page may still be coming up (or coming back) when a page is asked of it.
constexpr int OpenRetryMs = 200;
constexpr int OpenAttempts = 50;
constexpr int TitleCheckMs = 20;
// A browser that dies is started again at once, and again after a second's pause; one that dies more often
// than that in a minute is left alone, said so.
constexpr int RestartPauseMs = 1000;
constexpr int RestartsPerMinute = 3;
constexpr int KeepCookiesMs = 2000;

QString NewMark()
{
    return MarkPrefix + QUuid::createUuid().toString(QUuid::Id128);
}

// The browser's cookies as they are set again: the fields a cookie is set with.
QJsonArray ToSet(const QJsonArray &cookies)
{
    static const QStringList Fields {QStringLiteral("name"),         QStringLiteral("value"),
                                     QStringLiteral("domain"),       QStringLiteral("path"),
                                     QStringLiteral("secure"),       QStringLiteral("httpOnly"),
                                     QStringLiteral("sameSite"),     QStringLiteral("priority"),
                                     QStringLiteral("sourceScheme"), QStringLiteral("sourcePort")};
    QJsonArray kept;
    for (const QJsonValue &value : cookies) {
        const QJsonObject cookie = value.toObject();
        QJsonObject param;
        for (const QString &field : Fields) {
            if (cookie.contains(field))
                param.insert(field, cookie.value(field));
        }
        if (!cookie.value(QStringLiteral("session")).toBool())
            param.insert(QStringLiteral("expires"), cookie.value(QStringLiteral("expires")));
        kept.append(param);
    }
    return kept;
}

} // namespace

QString TBrowser::Program()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    static bool told = false;
    if (program.isEmpty() && !std::exchange(told, true))
        qWarning("no chromium found");
    return program;
}

TBrowser *TBrowser::Instance()
{
    static QPointer<TBrowser> browser;
    if (!browser)
        browser = new TBrowser(QCoreApplication::instance());
    return browser;
}

TBrowser::TBrowser(QObject *parent)
    : QObject(parent)
    , FPipe(new TDevToolsPipe(this))
    , FSound(new TChromiumSound(FPipe, this))
{
    FClass = "ZorvekPage" + QByteArray::number(QCoreApplication::applicationPid()) + "-1";
    FDownloads = new TChromiumDownloads(
        FPipe,
        [this](const QString &frameId) -> QWidget * {
            // A frame of another site's has an id of its own: the window in front stands for its page.
            QWidget *host = FHosts.value(frameId);
            return host ? host : QApplication::activeWindow();
        },
        this);
    // On the pipe's thread; a host removes its answer before it goes, which waits for one running.
    FPipe->AnswerAtOnce([this](const QString &method, const QJsonObject &params, const QString &session) {
        QMutexLocker answering(&FAnswering);
        const auto answer = FAnswers.constFind(session);
        return answer == FAnswers.cend() ? TDevToolsPipe::Command {} : (*answer)(method, params, session);
    });
    connect(FPipe, &TDevToolsPipe::Event, this, &TBrowser::Event);
    // Stopped by us at the end, it tells nothing.
    connect(FPipe, &TDevToolsPipe::Ended, this, &TBrowser::Ended);
    FTitles = new QTimer(this);
    FTitles->setInterval(TitleCheckMs);
    connect(FTitles, &QTimer::timeout, this, &TBrowser::HandWindows);
    // A login changes without a page loading too (a script's request, document.cookie).
    FKeepCookies = new QTimer(this);
    FKeepCookies->setInterval(KeepCookiesMs);
    connect(FKeepCookies, &QTimer::timeout, this, &TBrowser::KeepCookies);
}

TBrowser::~TBrowser()
{
    FPipe->Stop();
}

void TBrowser::Park(quintptr window)
{
    ForeignWindow::Park(window, FParking);
    FParked.append(window);
    HandWindows();
}

void TBrowser::GiveBack(quintptr window)
{
    if (window && FParking)
        ForeignWindow::Park(window, FParking);
}

void TBrowser::WindowFor(const QByteArray &mark, QObject *context, std::function<void(quintptr)> taken)
{
    FWindowsWanted.append({mark, context, std::move(taken)});
    HandWindows();
}

void TBrowser::HandWindows()
{
    for (auto wanted = FWindowsWanted.begin(); wanted != FWindowsWanted.end();) {
        const auto parked = std::find_if(FParked.cbegin(), FParked.cend(), [&](quintptr window) {
            return ForeignWindow::Title(window).contains(wanted->Mark);
        });
        if (!wanted->Context) {
            wanted = FWindowsWanted.erase(wanted);
        } else if (parked != FParked.cend()) {
            const quintptr window = *parked;
            FParked.removeOne(window);
            const auto taken = std::move(wanted->Taken);
            wanted = FWindowsWanted.erase(wanted);
            taken(window);
        } else {
            ++wanted;
        }
    }
    // Windows of pages closed as they were made (the pages' own new windows) go by themselves.
    FParked.erase(std::remove_if(FParked.begin(), FParked.end(), [](quintptr w) { return !ForeignWindow::Exists(w); }),
                  FParked.end());
    if (FWindowsWanted.isEmpty())
        FTitles->stop();
    else if (!FTitles->isActive())
        FTitles->start();
}

qint64 TBrowser::ProcessId() const
{
    return FPipe->ProcessId();
}

void TBrowser::RequestPage(QWidget *host, QSize size, qreal scale, PageReady ready, bool opener)
{
    FRequests.append({host, NewMark(), std::move(ready), opener});
    // Its windows could not be placed in ours: it is not started at all, and the pages say why.
    if (FRestarting || !ForeignWindow::Supported())
        return;
    if (!FStarted)
        Start(size, scale);
    else
        OpenNext();
}

void TBrowser::Ended()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    FDeaths.erase(std::remove_if(FDeaths.begin(), FDeaths.end(), [now](qint64 t) { return now - t > 60000; }),
                  FDeaths.end());
    FDeaths.append(now);
    delete std::exchange(FCatch, nullptr);
    FParkedAsMade.reset();
    FKeepCookies->stop();
    FStarted = false;
    FFirstPage.clear();
    FOpener.clear();
    FOpening = false;
    FHeld.clear();
    FHosts.clear();
    FParked.clear();
    FWindowsWanted.clear();
    FTitles->stop();
    {
        QMutexLocker answering(&FAnswering);
        FAnswers.clear();
    }
    // The pages asked for come from the next browser, as the pages it had do.
    FRequests.erase(std::remove_if(FRequests.begin(), FRequests.end(), [](const TRequest &r) { return !r.Host; }),
                    FRequests.end());
    if (FDeaths.size() > RestartsPerMinute) {
        qWarning("chromium ended %d times within a minute: it is not started again", int(FDeaths.size()));
        FRestarting = true; // for good
        Q_EMIT Died();
        return;
    }
    qWarning("chromium ended: it is started again");
    FRestarting = true;
    Q_EMIT Died();
    QTimer::singleShot(FDeaths.size() > 1 ? RestartPauseMs : 0, this, &TBrowser::Restart);
}

void TBrowser::KeepCookies()
{
    if (!FStarted || FRestarting)
        return;
    FPipe->Send(QStringLiteral("Storage.getCookies"), {}, {},
                [this, asked = FCookiesCleared](const QJsonObject &result, const QString &error) {
                    // What the player cleared since it was asked for stays cleared.
                    if (!error.isEmpty() || asked != FCookiesCleared || !FStarted)
                        return;
                    FCookies = ToSet(result.value(QStringLiteral("cookies")).toArray());
                    FCookiesKept = true;
                });
}

void TBrowser::ForgetCookies()
{
    ++FCookiesCleared;
    FCookies = {};
    FCookiesKept = true;
}

void TBrowser::Restart()
{
    FRestarting = false;
    if (FStarted || FRequests.isEmpty())
        return;
    std::stable_partition(FRequests.begin(), FRequests.end(), [](const TRequest &r) { return r.Opener; });
    QWidget *first = FRequests.constFirst().Host;
    Start(first->size(), first->devicePixelRatioF());
}

void TBrowser::ClosePage(const QString &target)
{
    if (target.isEmpty())
        return;
    FHosts.remove(target);
    FSound->Forget(target);
    FPipe->Send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), target}});
}

void TBrowser::SetHost(const QString &target, QWidget *host)
{
    FHosts.insert(target, host);
}

void TBrowser::SetAnswer(const QString &session, TDevToolsPipe::Answer answer)
{
    QMutexLocker answering(&FAnswering);
    FAnswers.insert(session, std::move(answer));
}

void TBrowser::RemoveAnswer(const QString &session)
{
    QMutexLocker answering(&FAnswering);
    FAnswers.remove(session);
}

void TBrowser::Start(QSize size, qreal scale)
{
    FStarted = true;
    FScale = scale;
    const QString program = Program();
    const QString profile = ChromiumCommandLine::PreparedProfile();
    // The first page is the one the browser opens with, marked as the others are.
    const QString first = QStringLiteral("data:text/html,<!--%1-->").arg(FRequests.constFirst().Mark);
    const QStringList arguments = ChromiumCommandLine::Arguments(profile, FClass, size, scale, first);
    if (program.isEmpty() || !FPipe->Start(program, arguments, ChromiumCommandLine::PreparedLog(profile))) {
        qWarning("chromium could not be started: %s", qPrintable(program));
        return;
    }
    // Every window of it is taken as it is made, before the window manager sees it, and waits hidden in ours
    // until its page's host takes it.
    FParking = ForeignWindow::HiddenParent();
    FParkedAsMade = std::make_unique<TForeignWindowParking>(FPipe->ProcessId(), FClass, FParking);
    FCatch = new TForeignWindowCatch(
        FPipe->ProcessId(), FClass, [this](quintptr window) { Park(window); }, this);
    // A browser started again has the login the last one had, before any page loads: the profile's own
    // cookies are as the last one wrote them down, up to half a minute before it died.
    if (FCookiesKept) {
        FPipe->Send(QStringLiteral("Storage.clearCookies"));
        if (!FCookies.isEmpty())
            FPipe->Send(QStringLiteral("Storage.setCookies"), {{QStringLiteral("cookies"), FCookies}});
    }
    FKeepCookies->start();
    FPipe->Send(QStringLiteral("Target.setDiscoverTargets"), {{QStringLiteral("discover"), true}});
    RefusePagePermissions(FPipe);
    FSound->Start(profile);
    FDownloads->Start(profile);
}

void TBrowser::Event(const QString &method, const QJsonObject &params, const QString &session)
{
    if (session.isEmpty() && method.startsWith(QLatin1String("Target."))) {
        if (!FSound->BrowserEvent(method, params) && !PageMade(method, params))
            Q_EMIT TargetEvent(method, params);
    } else if (method.startsWith(QLatin1String("Browser.download"))) {
        FDownloads->BrowserEvent(method, params);
    } else if (!session.isEmpty() && session != FOpener) {
        Q_EMIT SessionEvent(method, params, session);
    }
}

// True for the events of a page made for a host: nobody else hears of it.
bool TBrowser::PageMade(const QString &method, const QJsonObject &params)
{
    const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
    if (info.value(QStringLiteral("type")).toString() != QLatin1String("page"))
        return false;
    const QString id = info.value(QStringLiteral("targetId")).toString();
    const QString url = info.value(QStringLiteral("url")).toString();
    // The browser's own tools (F12 on a page that did not keep it) never show: nothing of its interface does.
    if (method == QLatin1String("Target.targetCreated") && url.startsWith(QLatin1String("devtools://"))) {
        FPipe->Send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), id}});
        return true;
    }
    if (method == QLatin1String("Target.targetCreated") && FFirstPage.isEmpty()
        && !info.contains(QStringLiteral("openerId"))) {
        FFirstPage = id;
        FPipe->Send(QStringLiteral("Target.attachToTarget"),
                    {{QStringLiteral("targetId"), id}, {QStringLiteral("flatten"), true}}, {},
                    [this](const QJsonObject &result, const QString &) {
                        FOpener = result.value(QStringLiteral("sessionId")).toString();
                        OpenNext();
                    });
        Hand(id);
        return true;
    }
    // Its host hears how its page changes, but not of its making again.
    if (FHosts.contains(id))
        return method == QLatin1String("Target.targetCreated");
    const bool created = method == QLatin1String("Target.targetCreated");
    if (!created && method != QLatin1String("Target.targetInfoChanged"))
        return false;
    const bool held = FHeld.contains(id);
    if (FOpening && !FRequests.isEmpty() && QUrl(url).fragment() == FRequests.constFirst().Mark) {
        FHeld.remove(id);
        FOpening = false;
        Hand(id);
        ReleaseHeld();
        OpenNext();
        return true;
    }
    // A window of the first page's that names no address yet may be the one asked for: the page's own
    // hear of it once it names another.
    if (created && FOpening && info.value(QStringLiteral("openerId")).toString() == FFirstPage
        && QUrl(url).fragment().isEmpty() && (url.isEmpty() || url == QLatin1String("about:blank"))) {
        FHeld.insert(id, params);
        return true;
    }
    if (held) {
        FHeld.remove(id);
        Q_EMIT TargetEvent(QStringLiteral("Target.targetCreated"), params);
        return true;
    }
    return false;
}

void TBrowser::ReleaseHeld()
{
    for (const QJsonObject &params : std::exchange(FHeld, {}))
        Q_EMIT TargetEvent(QStringLiteral("Target.targetCreated"), params);
}

void TBrowser::Hand(const QString &target)
{
    if (FRequests.isEmpty())
        return;
    TRequest request = FRequests.takeFirst();
    if (!request.Host) {
        // Its host went while the page was being made.
        if (target != FFirstPage)
            ClosePage(target);
        return;
    }
    FHosts.insert(target, request.Host);
    request.Ready(target, request.Mark);
}

void TBrowser::OpenNext()
{
    if (FOpening || FRequests.isEmpty() || FOpener.isEmpty())
        return;
    FOpening = true;
    OpenFromFirstPage(FRequests.constFirst().Mark, 1);
}

// A new window of the first page's, with no way back to it: in a world of ours, so that the page's own
// scripts cannot stand in for window.open; as from a click, which is all the browser lets open one.
void TBrowser::OpenFromFirstPage(const QString &mark, int attempt)
{
    const auto failed = [this, mark, attempt] {
        if (attempt >= OpenAttempts) {
            qWarning("chromium: no page could be opened for a window of ours");
            FOpening = false;
            return;
        }
        QTimer::singleShot(OpenRetryMs, this, [this, mark, attempt] {
            if (FOpening && !FRequests.isEmpty() && FRequests.constFirst().Mark == mark)
                OpenFromFirstPage(mark, attempt + 1);
        });
    };
    FPipe->Send(
        QStringLiteral("Page.createIsolatedWorld"),
        {{QStringLiteral("frameId"), FFirstPage}, {QStringLiteral("worldName"), QStringLiteral("zorvek-opener")}},
        FOpener, [this, mark, failed](const QJsonObject &world, const QString &error) {
            const int context = world.value(QStringLiteral("executionContextId")).toInt();
            if (!error.isEmpty() || context == 0) {
                failed();
                return;
            }
            const QString open
                = QStringLiteral("window.open('about:blank#%1', '_blank', 'popup,noopener'), 0").arg(mark);
            FPipe->Send(QStringLiteral("Runtime.evaluate"),
                        {{QStringLiteral("expression"), open},
                         {QStringLiteral("contextId"), context},
                         {QStringLiteral("userGesture"), true}},
                        FOpener, [failed](const QJsonObject &result, const QString &error) {
                            if (!error.isEmpty() || result.contains(QStringLiteral("exceptionDetails")))
                                failed();
                        });
        });
}
