#include "GlobalHotKey.h"
#include "GlobalHotKey_p.h"
#include "ShortcutTrigger.h"

#include <QPointer>

namespace {

// The hot key while the desktop portal has not said whether it has global shortcuts: the key asked for
// waits here, and goes to the implementation the answer chooses. A key that one cannot take comes back
// as refused(), as a later refusal of the portal's does.
class PendingGlobalHotKey : public GlobalHotKey
{
    Q_OBJECT
public:
    explicit PendingGlobalHotKey(QObject *parent)
        : GlobalHotKey(parent)
    {
        PortalGlobalShortcutsAnswer(this, [this] { choose(); });
    }

    ~PendingGlobalHotKey() override { delete m_chosen; }

    bool registerKey(quint16 virtualKey, Modifiers modifiers) override
    {
        if (m_chosen)
            return m_chosen->registerKey(virtualKey, modifiers);
        m_wanted = !ShortcutTrigger(virtualKey, modifiers).isEmpty();
        m_key = virtualKey;
        m_modifiers = modifiers;
        return m_wanted;
    }

    void unregisterKey() override
    {
        m_wanted = false;
        if (m_chosen)
            m_chosen->unregisterKey();
    }

    bool isRegistered() const override { return m_chosen ? m_chosen->isRegistered() : m_wanted; }
    bool deliversFromOtherApplications() const override
    {
        return m_chosen && m_chosen->deliversFromOtherApplications();
    }
    // Not zero, as for a registered key, until the chosen implementation has its own.
    quint32 identifier() const override { return m_chosen ? m_chosen->identifier() : 1; }

private:
    void choose()
    {
        // A sibling: the portal names the window its dialog belongs to by the hot key's parent.
        m_chosen = GlobalHotKey::create(parent() ? parent() : this);
        connect(m_chosen, &GlobalHotKey::activated, this, &GlobalHotKey::activated);
        connect(m_chosen, &GlobalHotKey::refused, this, &GlobalHotKey::refused);
        connect(m_chosen, &GlobalHotKey::lost, this, &GlobalHotKey::lost);
        if (m_wanted && !m_chosen->registerKey(m_key, m_modifiers))
            Q_EMIT refused();
        m_wanted = false;
    }

    QPointer<GlobalHotKey> m_chosen;
    bool m_wanted = false;
    quint16 m_key = 0;
    Modifiers m_modifiers;
};

} // namespace

GlobalHotKey *CreatePendingGlobalHotKey(QObject *parent)
{
    return new PendingGlobalHotKey(parent);
}

#include "GlobalHotKey_pending.moc"
