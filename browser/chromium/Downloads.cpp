#include "Downloads.h"

#include "DevToolsPipe.h"
#include "SaveAs.h"
#include "ShownGate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

TChromiumDownloads::TChromiumDownloads(TDevToolsPipe *pipe, Over over, QObject *parent)
    : QObject(parent)
    , FPipe(pipe)
    , FOver(std::move(over))
{
}

TChromiumDownloads::~TChromiumDownloads()
{
    // The browser ends with the program: what it was still writing goes.
    if (!FFolder.isEmpty())
        QDir(FFolder).removeRecursively();
}

void TChromiumDownloads::Start(const QString &profile)
{
    // Whatever an earlier browser left unfinished, also when the program ended during it.
    FFolder = QDir(profile).filePath(QStringLiteral("Downloading"));
    QDir(FFolder).removeRecursively();
    QDir().mkpath(FFolder);
    FPipe->Send(QStringLiteral("Browser.setDownloadBehavior"),
                {{QStringLiteral("behavior"), QStringLiteral("allowAndName")},
                 {QStringLiteral("downloadPath"), FFolder},
                 {QStringLiteral("eventsEnabled"), true}});
}

QString TChromiumDownloads::Loading(const QString &id) const
{
    return QDir(FFolder).filePath(id);
}

void TChromiumDownloads::RemoveLoading(const QString &id) const
{
    // The browser may still be writing under its own suffix.
    QFile::remove(Loading(id));
    QFile::remove(Loading(id) + QStringLiteral(".crdownload"));
}

void TChromiumDownloads::BrowserEvent(const QString &method, const QJsonObject &params)
{
    const QString id = params.value(QStringLiteral("guid")).toString();
    if (method == QLatin1String("Browser.downloadWillBegin")) {
        TDownload download;
        download.Name = SaveAs::CleanFileName(params.value(QStringLiteral("suggestedFilename")).toString());
        download.Frame = params.value(QStringLiteral("frameId")).toString();
        FDownloads.insert(id, download);
        FTurns.append(id);
        AskNext();
        return;
    }
    const auto download = FDownloads.find(id);
    if (method != QLatin1String("Browser.downloadProgress") || download == FDownloads.end())
        return;
    const QString state = params.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("inProgress")) {
        const double total = params.value(QStringLiteral("totalBytes")).toDouble();
        const double received = params.value(QStringLiteral("receivedBytes")).toDouble();
        // The game window hears of a download only once the player took it.
        if (!download->Target.isEmpty())
            Q_EMIT Progress(QFileInfo(download->Target).fileName(), total > 0 ? int(received * 100 / total) : -1);
        return;
    }
    download->Done = state;
    // One that broke off before its turn is never asked about; a complete one waits for it.
    if (download->Waiting && state != QLatin1String("completed")) {
        FTurns.removeOne(id);
        Ended(id);
    } else if (!download->Target.isEmpty() || (!download->Asking && !download->Waiting)) {
        Ended(id);
    }
}

void TChromiumDownloads::AskNext()
{
    while (!FAsking && !FTurns.isEmpty()) {
        const QString id = FTurns.constFirst();
        if (!FDownloads.contains(id)) {
            FTurns.removeFirst();
            continue;
        }
        // Over a hidden window it waits, the browser writing on meanwhile; with no window to stand for a
        // frame's page it waits for the player to come back to one of ours.
        QWidget *over = FOver(FDownloads.value(id).Frame);
        if (!over) {
            connect(qApp, &QGuiApplication::focusWindowChanged, this, &TChromiumDownloads::AskNext,
                    Qt::SingleShotConnection);
            return;
        }
        TShownGate *gate = TShownGate::Of(over);
        if (!gate->IsOpen()) {
            gate->WhenShown(this, [this] { AskNext(); });
            return;
        }
        FTurns.removeFirst();
        Ask(id, over);
    }
}

// Opened, not run: the browser goes on loading while the player decides.
void TChromiumDownloads::Ask(const QString &id, QWidget *over)
{
    TDownload &download = FDownloads[id];
    download.Waiting = false;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QFileDialog *dialog = SaveAs::Dialog(over->window(), QDir(folder).filePath(download.Name));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    download.Asking = dialog;
    FAsking = dialog;
    connect(dialog, &QFileDialog::finished, this, [this, id, dialog](int result) {
        const QStringList chosen = dialog->selectedFiles();
        FAsking = nullptr;
        Answered(id,
                 result == QDialog::Accepted && !chosen.isEmpty() ? QFileInfo(chosen.constFirst()).absoluteFilePath()
                                                                  : QString());
        AskNext();
    });
    // Gone without an answer (its window closed under it): the next one's turn.
    connect(dialog, &QObject::destroyed, this,
            [this] { QMetaObject::invokeMethod(this, &TChromiumDownloads::AskNext, Qt::QueuedConnection); });
    dialog->open();
}

void TChromiumDownloads::Answered(const QString &id, const QString &target)
{
    const auto download = FDownloads.find(id);
    if (download == FDownloads.end())
        return;
    download->Target = target;
    if (target.isEmpty()) {
        if (download->Done.isEmpty())
            FPipe->Send(QStringLiteral("Browser.cancelDownload"), {{QStringLiteral("guid"), id}});
        RemoveLoading(id);
        FDownloads.erase(download);
        return;
    }
    if (!download->Done.isEmpty())
        Ended(id);
}

void TChromiumDownloads::Ended(const QString &id)
{
    const TDownload download = FDownloads.take(id);
    bool ok = download.Done == QLatin1String("completed") && !download.Target.isEmpty();
    QString why;
    // The player agreed to replace a file of that name in the save dialog; it goes only once the new one
    // is whole in its place.
    if (ok && !SaveAs::Place(Loading(id), download.Target, &why)) {
        ok = false;
        QPointer<QWidget> over = FOver(download.Frame);
        const auto tell = [over, target = download.Target, why] {
            SaveAs::TellNotSaved(over ? over->window() : nullptr, target, why);
        };
        if (over)
            TShownGate::Of(over)->WhenShown(over, tell);
        else
            tell();
    }
    RemoveLoading(id);
    if (!download.Target.isEmpty())
        Q_EMIT Finished(download.Target, ok);
}
