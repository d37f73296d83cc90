/*
 * Supplies the object create() falls back on: registerKey() returns false for every key, so
 * callers can use the same interface without a null check and see registration fail.
 */
#include "GlobalHotKey.h"
#include "GlobalHotKey_p.h"

namespace {

// Platforms without global hot keys: every registration is refused.
class NoGlobalHotKey : public GlobalHotKey
{
public:
    using GlobalHotKey::GlobalHotKey;
    bool registerKey(quint16, Modifiers) override { return false; }
    void unregisterKey() override { }
    bool isRegistered() const override { return false; }
    bool deliversFromOtherApplications() const override { return false; }
    quint32 identifier() const override { return 0; }
};

} // namespace

GlobalHotKey *CreateNoGlobalHotKey(QObject *parent)
{
    return new NoGlobalHotKey(parent);
}
