#include "SpokenNames.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// The program's own windows are windows to a screen reader too, not unnamed client areas.
QAccessibleInterface *WindowAccessibility(const QString &className, QObject *object)
{
    static const QStringList windows
        = {QStringLiteral("TstartWin"), QStringLiteral("TgameWin"), QStringLiteral("TsetupWin")};
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->isWindow() && windows.contains(className))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// At start-up, before any window is asked for its interface (which Qt keeps once made).
void InstallWindowAccessibility()
{
    QAccessible::installFactory(WindowAccessibility);
}
Q_CONSTRUCTOR_FUNCTION(InstallWindowAccessibility)

struct SpokenName
{
    const char *control;
    const char *label;
};

template<size_t N> void Name(QWidget *parent, const SpokenName (&names)[N])
{

    for (const SpokenName &n : names) {
        if (auto *button = parent->findChild<QWidget *>(QLatin1String(n.control), Qt::FindDirectChildrenOnly))
            button->setAccessibleName(QString::fromUtf8(n.label));
    }
}

} // namespace

void NameLauncherButtons(QWidget *launcher)
{
    static const SpokenName names[] = {
        {"ButtonClose", "关闭"},   {"ButtonMin", "最小化"},   {"ButtonWebsite", "官方网站"},
        {"ButtonPay", "充值中心"}, {"ButtonBbs", "游戏论坛"}, {"ButtonService", "在线客服"},
    };
    Name(launcher, names);
}

void NameTitlebarButtons(QWidget *titlebar)
{
    static const SpokenName names[] = {
        {"ButtonMin", "最小化"},  {"ButtonMax", "最大化"},   {"ButtonRestore", "还原"}, {"ButtonClose", "关闭"},
        {"ButtonHide", "隐藏"},   {"ButtonRefrush", "刷新"}, {"btn1", "礼包"},          {"btn2", "玩家群"},
        {"btn3", "推广"},         {"ButtonPay", "充值"},     {"ButtonSite", "官网"},    {"ButtonBBs", "论坛"},
        {"ButtonBoss", "老板键"},
    };
    Name(titlebar, names);
}

void NameSettingsWindow(QWidget *setup)
{
    setup->setAccessibleName(QStringLiteral("老板键设置")); // the caption its picture shows
    static const SpokenName names[]
        = {{"ExImageButton1", "确定"}, {"ExImageButton2", "关闭"}, {"HotKey1", "请输入老板键"}};
    Name(setup, names);
}
