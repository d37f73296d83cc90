#include "Downloads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// What a Linux file system takes as one name.
constexpr int MaxNameBytes = 255;
// The engine writes into "<download file name>.download" and renames that when it is complete.
const QString EngineSuffix = QStringLiteral(".download");

// The longest start of `text` whose UTF-8 form has at most `bytes` bytes, ending between characters.
QString FirstBytes(const QString &text, int bytes)
{
    int used = 0;
    int end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size();
        const int length = pair ? 2 : 1;
        const int size = int(text.mid(end, length).toUtf8().size());
        if (used + size > bytes)
            break;
        used += size;
        end += length;
    }
    return text.left(end);
}

int Utf8Size(const QString &text)
{
    return int(text.toUtf8().size());
}

// A name cut to `bytes` UTF-8 bytes keeps its extension (".txt", ".zip"), the part a desktop opens it by.
QString CapName(const QString &name, int bytes)
{
    if (Utf8Size(name) <= bytes)
        return name;
    const QString suffix = QFileInfo(name).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    if (extension.isEmpty() || Utf8Size(extension) > bytes / 4)
        return FirstBytes(name, bytes);
    const QString stem = name.chopped(int(extension.size()));
    return FirstBytes(stem, bytes - Utf8Size(extension)) + extension;
}

QWidget *OwnerWindow(QWebEngineDownloadRequest *download)
{
    QWebEnginePage *page = download->page();
    QWebEngineView *view = page ? QWebEngineView::forPage(page) : nullptr;
    return view ? view->window() : nullptr;
}

} // namespace

TDownloads::TDownloads(QWebEngineProfile *profile)
    : QObject(profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &TDownloads::Requested);
    // A download still running at the end leaves nothing behind, not even the engine's own part.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TDownloads::RemoveUnfinished);
}

TDownloads::~TDownloads()
{
    RemoveUnfinished();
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
    return name.isEmpty() ? QStringLiteral("download") : CapName(name, MaxNameBytes);
}

QFileDialog *TDownloads::SaveDialog(QWidget *owner, const QString &proposed)
{
    auto *dialog = new QFileDialog(owner, QStringLiteral("保存文件"), proposed);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

QString TDownloads::PartName(const QString &fileName)
{
    // Short enough that the engine's own suffix still fits in a name.
    const int room = MaxNameBytes - Utf8Size(EngineSuffix) - Utf8Size(QStringLiteral("..part"));
    return QLatin1Char('.') + CapName(fileName, room) + QStringLiteral(".part");
}

void TDownloads::Requested(QWebEngineDownloadRequest *download)
{
    // The engine starting a broken-off download over asks for it again: it goes where it went.
    if (const auto known = FTargets.constFind(download->id()); known != FTargets.cend()) {
        Save(download, *known);
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString name = CleanFileName(download->suggestedFileName());
    // Over the page's window only; the engine wants the answer before this returns.
    QPointer<QFileDialog> dialog = SaveDialog(OwnerWindow(download), folder + QLatin1Char('/') + name);
    const QPointer<QWebEngineDownloadRequest> guard(download);
    const bool chosen = dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty();
    const QString target = chosen ? dialog->selectedFiles().constFirst() : QString();
    delete dialog;
    if (!guard)
        return;
    if (target.isEmpty()) {
        download->cancel();
        return;
    }
    Save(download, QFileInfo(target).absoluteFilePath());
}

void TDownloads::Save(QWebEngineDownloadRequest *download, const QString &target)
{
    const QFileInfo place(target);
    const QString part = PartName(place.fileName());
    download->setDownloadDirectory(place.absolutePath());
    download->setDownloadFileName(part);
    RemovePart(QDir(place.absolutePath()).filePath(part));
    download->accept();
    Follow(download, target);
}

void TDownloads::RemovePart(const QString &part)
{
    QFile::remove(part);
    QFile::remove(part + EngineSuffix);
}

void TDownloads::RemoveUnfinished()
{
    for (const QString &part : std::as_const(FUnfinished))
        RemovePart(part);
    FUnfinished.clear();
}

void TDownloads::Follow(QWebEngineDownloadRequest *download, const QString &target)
{
    const QString part = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    const QString name = QFileInfo(target).fileName();
    const quint32 id = download->id();
    FUnfinished.insert(part);
    FTargets.insert(id, target);
    disconnect(download, nullptr, this, nullptr);
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, download, name] {
        const qint64 total = download->totalBytes();
        Q_EMIT progress(name, total > 0 ? int(download->receivedBytes() * 100 / total) : -1);
    });
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, part, target, id](QWebEngineDownloadRequest::DownloadState state) {
                switch (state) {
                case QWebEngineDownloadRequest::DownloadCompleted: {
                    FUnfinished.remove(part);
                    FTargets.remove(id);
                    // The user agreed to replace a file of that name in the save dialog.
                    if (QFileInfo::exists(target))
                        QFile::remove(target);
                    const bool ok = QFile::rename(part, target);
                    if (!ok)
                        RemovePart(part);
                    Q_EMIT finished(target, ok);
                    break;
                }
                case QWebEngineDownloadRequest::DownloadCancelled:
                case QWebEngineDownloadRequest::DownloadInterrupted:
                    // The engine keeps an interrupted download's part for a resume that never comes.
                    FUnfinished.remove(part);
                    FTargets.remove(id);
                    RemovePart(part);
                    Q_EMIT finished(target, false);
                    break;
                default:
                    break;
                }
            });
}
