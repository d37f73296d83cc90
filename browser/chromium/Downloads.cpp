#include "Downloads.h"

#include "DevToolsPipe.h"
#include "SaveAs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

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
        FDownloads.insert(
            id, {SaveAs::CleanFileName(params.value(QStringLiteral("suggestedFilename")).toString()), {}, {}, {}});
        Ask(id, params.value(QStringLiteral("frameId")).toString());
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
    if (!download->Target.isEmpty() || !download->Asking)
        Ended(id);
}

// Opened, not run: the browser goes on loading while the player decides.
void TChromiumDownloads::Ask(const QString &id, const QString &frameId)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QWidget *over = FOver(frameId);
    QFileDialog *dialog = SaveAs::Dialog(over ? over->window() : nullptr, QDir(folder).filePath(FDownloads[id].Name));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FDownloads[id].Asking = dialog;
    connect(dialog, &QFileDialog::finished, this, [this, id, dialog](int result) {
        const QStringList chosen = dialog->selectedFiles();
        Answered(id,
                 result == QDialog::Accepted && !chosen.isEmpty() ? QFileInfo(chosen.constFirst()).absoluteFilePath()
                                                                  : QString());
    });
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
    if (ok) {
        // The player agreed to replace a file of that name in the save dialog.
        if (QFileInfo::exists(download.Target))
            QFile::remove(download.Target);
        ok = QFile::rename(Loading(id), download.Target);
    }
    RemoveLoading(id);
    if (!download.Target.isEmpty())
        Q_EMIT Finished(download.Target, ok);
}
