#include "Frames.h"

#include "DevToolsPipe.h"

#include <QJsonArray>
#include <QPointer>

namespace {

// The session's frames of other sites attach to us as they come, each waiting until it is resumed.
void AttachFrames(const TChromiumPart::Send &session)
{
    session(QStringLiteral("Target.setAutoAttach"),
            {{QStringLiteral("autoAttach"), true},
             {QStringLiteral("waitForDebuggerOnStart"), true},
             {QStringLiteral("flatten"), true},
             {QStringLiteral("filter"), QJsonArray {QJsonObject {{QStringLiteral("type"), QStringLiteral("iframe")}}}}},
            {});
}

} // namespace

TChromiumFrames::TChromiumFrames(Send send, TDevToolsPipe *pipe, QList<TChromiumPart *> parts, QObject *parent)
    : TChromiumPart(std::move(send), parent)
    , FPipe(pipe)
    , FParts(std::move(parts))
{
}

void TChromiumFrames::Attached()
{
    // A new page session: the frames of the one before went with it.
    FSessions.clear();
    AttachFrames(PageSession());
}

bool TChromiumFrames::PageEvent(const QString &method, const QJsonObject &params)
{
    return TargetEvent(method, params);
}

void TChromiumFrames::SessionEvent(const QString &session, const QString &method, const QJsonObject &params)
{
    if (TargetEvent(method, params))
        return;
    const Send frame = SessionSend(session);
    for (TChromiumPart *part : std::as_const(FParts)) {
        if (part->FrameEvent(method, params, frame))
            return;
    }
}

bool TChromiumFrames::TargetEvent(const QString &method, const QJsonObject &params)
{
    const QString session = params.value(QStringLiteral("sessionId")).toString();
    if (method == QLatin1String("Target.detachedFromTarget")) {
        FSessions.remove(session);
        return true;
    }
    if (method != QLatin1String("Target.attachedToTarget"))
        return false;
    const Send frame = SessionSend(session);
    const QString type = params.value(QStringLiteral("targetInfo")).toObject().value(QStringLiteral("type")).toString();
    if (type == QLatin1String("iframe")) {
        FSessions.insert(session);
        // The scripts for new documents run only with the Page domain on.
        frame(QStringLiteral("Page.enable"), {}, {});
        frame(QStringLiteral("Runtime.enable"), {}, {});
        // Its own frames of yet other sites.
        AttachFrames(frame);
        for (TChromiumPart *part : std::as_const(FParts))
            part->FrameAttached(frame);
    }
    // A session takes its commands in order: the frame's first document starts with all of ours in place.
    frame(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, {});
    return true;
}

TChromiumPart::Send TChromiumFrames::SessionSend(const QString &session) const
{
    return [pipe = FPipe, session, alive = QPointer<const QObject>(this)](const QString &method,
                                                                          const QJsonObject &params, Done done) {
        TDevToolsPipe::Reply reply;
        // The browser outlives the host this belongs to.
        if (done)
            reply = [done = std::move(done), alive](const QJsonObject &result, const QString &) {
                if (alive)
                    done(result);
            };
        pipe->Send(method, params, session, std::move(reply));
    };
}
