#pragma once

#include <QJsonObject>
#include <QObject>
#include <functional>

// One of the Chromium host's features, on the page's DevTools session: it hears the page's events before
// the host does, and sends its commands through the host.
class TChromiumPart : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QJsonObject &result)>;
    using Send = std::function<void(const QString &method, const QJsonObject &params, Done done)>;

    // The host's script world, in every document, where the page's own scripts cannot reach ours.
    static QString OurWorld() { return QStringLiteral("zorvek"); }

    TChromiumPart(Send send, QObject *parent)
        : QObject(parent)
        , FSend(std::move(send))
    {
    }

    // The page's session is up: its scripts and bindings go in now, before the first document.
    virtual void Attached() { }
    // True when the event was this part's alone.
    virtual bool PageEvent(const QString &method, const QJsonObject &params) = 0;
    // A frame of another site's, which the browser runs in a process and a session of its own (`frame`
    // sends there), is up and waits for what the part puts in it.
    virtual void FrameAttached(const Send & /*frame*/) { }
    // An event of such a frame's session; true when it was this part's alone.
    virtual bool FrameEvent(const QString & /*method*/, const QJsonObject & /*params*/, const Send & /*frame*/)
    {
        return false;
    }

protected:
    void Command(const QString &method, const QJsonObject &params = {}, Done done = {})
    {
        FSend(method, params, std::move(done));
    }
    const Send &PageSession() const { return FSend; }
    // A function `name` in the world (ours, or the page's own with an empty one), and a script run there
    // in every new document.
    void AddToWorld(const QString &world, const QString &name, const QString &script)
    {
        AddToWorld(FSend, world, name, script);
    }
    // The same in the documents of the session `send` sends to.
    static void AddToWorld(const Send &send, const QString &world, const QString &name, const QString &script)
    {
        QJsonObject binding {{QStringLiteral("name"), name}};
        QJsonObject source {{QStringLiteral("source"), script}};
        if (!world.isEmpty()) {
            binding.insert(QStringLiteral("executionContextName"), world);
            source.insert(QStringLiteral("worldName"), world);
        }
        send(QStringLiteral("Runtime.addBinding"), binding, {});
        send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"), source, {});
    }
    // The payload of a call of the binding `name`, or a null string for any other event.
    static QString BindingCall(const QString &method, const QJsonObject &params, const QString &name)
    {
        if (method != QLatin1String("Runtime.bindingCalled") || params.value(QStringLiteral("name")).toString() != name)
            return {};
        const QString payload = params.value(QStringLiteral("payload")).toString();
        return payload.isNull() ? QStringLiteral("") : payload;
    }

private:
    Send FSend;
};
