#pragma once

#include "Part.h"

// How far the page's load has come on Chromium, whose protocol tells its stages, not its share: the main
// document asked for, its bytes against the length it announced, its content parsed. The pictures and
// scripts after that are not counted; the load's end is the host's.
class TChromiumLoadProgress : public TChromiumPart
{
    Q_OBJECT
public:
    using MainFrame = std::function<QString()>;

    TChromiumLoadProgress(Send send, QObject *parent, MainFrame mainFrame);

    bool PageEvent(const QString &method, const QJsonObject &params) override;

Q_SIGNALS:
    void Progress(int percent);

private:
    void Reach(int percent);

    MainFrame FMainFrame;
    QString FRequest; // the main document's
    bool FAnswered = false; // its response has come
    double FLength = 0; // 0 while unknown
    double FReceived = 0;
    int FPercent = 0;
};
