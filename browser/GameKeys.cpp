#include "GameKeys.h"

#include "ZoomStore.h"

#include <QShortcut>
#include <QWidget>

void AddGameKeys(QWidget *owner, TGameKeyActions actions)
{
    const auto add = [owner](const QKeySequence &keys, std::function<void()> slot) {
        auto *shortcut = new QShortcut(keys, owner);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, owner, std::move(slot));
    };
    const auto zoomBy = [actions](int step) { return [actions, step] { actions.setZoom(actions.zoom() + step); }; };
    add(QKeySequence(Qt::Key_F5), [actions] { actions.reload(false); });
    add(QKeySequence(Qt::CTRL | Qt::Key_R), [actions] { actions.reload(false); });
    add(QKeySequence(Qt::CTRL | Qt::Key_F5), [actions] { actions.reload(true); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Plus), zoomBy(ZoomStore::ZoomStep));
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), zoomBy(ZoomStore::ZoomStep));
    add(QKeySequence(Qt::CTRL | Qt::Key_Minus), zoomBy(-ZoomStore::ZoomStep));
    add(QKeySequence(Qt::CTRL | Qt::Key_0), [actions] { actions.setZoom(100); });
}
