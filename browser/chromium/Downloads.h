#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <functional>

class QFileDialog;
class QWidget;
class TDevToolsPipe;

// What the pages download on Chromium: the save dialog asks where over the
// game window, the browser writes into a folder of ours meanwhile, and only a complete download is moved
// to the place the player chose. A refused, cancelled or broken-off one leaves nothing in view. One save
// dialog shows at a time: a page that starts several downloads gets them asked in turn, and over a hidden
// window (TShownGate) once it is shown again.
class TChromiumDownloads : public QObject
{
    Q_OBJECT
public:
    // `over` names the window a download's save dialog shows over, from the frame that started it.
    using Over = std::function<QWidget *(const QString &frameId)>;
    TChromiumDownloads(TDevToolsPipe *pipe, Over over, QObject *parent);
    ~TChromiumDownloads() override;

    // The browser has started with its profile in `profile`.
    void Start(const QString &profile);
    // The browser's Browser.download* events.
    void BrowserEvent(const QString &method, const QJsonObject &params);

Q_SIGNALS:
    void Progress(const QString &fileName, int percent);
    void Finished(const QString &path, bool ok);

private:
    struct TDownload
    {
        QString Name; // the cleaned name offered
        QString Target; // where the player wants it, empty until answered
        QString Frame; // that started it
        QPointer<QFileDialog> Asking;
        bool Waiting = true; // for its turn to be asked
        QString Done; // the browser's finished state, empty while it runs
    };
    void AskNext();
    void Ask(const QString &id, QWidget *over);
    void Answered(const QString &id, const QString &target);
    void Ended(const QString &id);
    QString Loading(const QString &id) const;
    void RemoveLoading(const QString &id) const;

    TDevToolsPipe *FPipe;
    Over FOver;
    QString FFolder; // where the browser writes, each download under its id
    QHash<QString, TDownload> FDownloads; // by id
    QStringList FTurns; // the ids waiting to be asked, in the order they began
    QPointer<QFileDialog> FAsking;
};
