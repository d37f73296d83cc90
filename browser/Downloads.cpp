#include "Downloads.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

TDownloads::TDownloads(QWebEngineProfile *profile)
    : QObject(profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &TDownloads::Requested);
}

QString TDownloads::CleanFileName(const QString &suggested)
{
    QString name;
    for (const QChar c : suggested) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            name += QLatin1Char('_');
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            name += c;
    }
    name = name.trimmed();
    // No hidden files, and neither "." nor "..".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("download") : name.left(200);
}

QString TDownloads::PartName(const QString &fileName)
{
    return QLatin1Char('.') + fileName + QStringLiteral(".part");
}

void TDownloads::Requested(QWebEngineDownloadRequest *download)
{
    QWidget *owner = nullptr;
    if (QWebEnginePage *page = download->page()) {
        if (QWebEngineView *view = QWebEngineView::forPage(page))
            owner = view->window();
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString name = CleanFileName(download->suggestedFileName());
    const QString target
        = QFileDialog::getSaveFileName(owner, QStringLiteral("保存文件"), folder + QLatin1Char('/') + name);
    if (target.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo place(target);
    download->setDownloadDirectory(place.absolutePath());
    download->setDownloadFileName(PartName(place.fileName()));
    QFile::remove(place.absolutePath() + QLatin1Char('/') + PartName(place.fileName()));
    download->accept();
    Follow(download, place.absoluteFilePath());
}

void TDownloads::Follow(QWebEngineDownloadRequest *download, const QString &target)
{
    const QString part = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    const QString name = QFileInfo(target).fileName();
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, download, name] {
        const qint64 total = download->totalBytes();
        Q_EMIT progress(name, total > 0 ? int(download->receivedBytes() * 100 / total) : -1);
    });
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, download, part, target](QWebEngineDownloadRequest::DownloadState state) {
                switch (state) {
                case QWebEngineDownloadRequest::DownloadCompleted: {
                    // The user agreed to replace a file of that name in the save dialog.
                    if (QFileInfo::exists(target))
                        QFile::remove(target);
                    const bool ok = QFile::rename(part, target);
                    if (!ok)
                        QFile::remove(part);
                    Q_EMIT finished(target, ok);
                    break;
                }
                case QWebEngineDownloadRequest::DownloadCancelled:
                case QWebEngineDownloadRequest::DownloadInterrupted:
                    QFile::remove(part);
                    Q_EMIT finished(target, false);
                    break;
                default:
                    break;
                }
            });
}
