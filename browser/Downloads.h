#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QFileDialog;
class QWebEngineDownloadRequest;
class QWebEngineProfile;

// Saves what the pages download: the desktop's save dialog asks where (the Downloads folder and the
// server's file name, cleaned), the file is written under a temporary name beside its place and renamed
// when complete, and a failed, cancelled or unfinished download leaves nothing behind, also when the
// program ends during it.
class TDownloads : public QObject
{
    Q_OBJECT
public:
    explicit TDownloads(QWebEngineProfile *profile);
    ~TDownloads() override;

    // A name that is safe as one file name in a folder: no path separators, no control characters, no
    // leading dots, at most 255 bytes in UTF-8 with its extension kept; "download" when nothing is left.
    static QString CleanFileName(const QString &suggested);
    // The question where to save `proposed` (a full path), over `owner` only, not opened yet.
    static QFileDialog *SaveDialog(QWidget *owner, const QString &proposed);
    // Where a download of `fileName` waits until it is complete.
    static QString PartName(const QString &fileName);

Q_SIGNALS:
    // 0 to 100, or -1 while the size is unknown.
    void progress(const QString &fileName, int percent);
    void finished(const QString &path, bool ok);

private:
    void Requested(QWebEngineDownloadRequest *download);
    void Save(QWebEngineDownloadRequest *download, const QString &target);
    void Follow(QWebEngineDownloadRequest *download, const QString &target);
    // The temporary file and the engine's own one beside it.
    static void RemovePart(const QString &part);
    void RemoveUnfinished();

    QSet<QString> FUnfinished; // temporary files of downloads still running
    QHash<quint32, QString> FTargets; // where each download still running goes, by its id
};
