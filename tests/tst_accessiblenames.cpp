#include "ExGdiButton.h"
#include "ExImageButton.h"
#include "GameForm.h"
#include "OffscreenScreens.h"
#include "SetupForm.h"
#include "THotKeyEdit.h"
#include "startForm.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every button a screen reader finds under `iface`, by its spoken name, with its object's name.
void collectButtons(QAccessibleInterface *iface, QHash<QString, QString> &found)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        if (child->role() == QAccessible::Button)
            found.insert(child->object()->objectName(), child->text(QAccessible::Name));
        collectButtons(child, found);
    }
}

} // namespace

// What a screen reader reading the accessibility tree finds in each window: the window by its name, and
// every picture button as a button named with the words its picture shows.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

    static void checkWindow(QWidget *window, const QString &name, const QHash<QString, QString> &buttons)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Window);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QHash<QString, QString> found;
        collectButtons(iface, found);
        QCOMPARE(found, buttons);
    }

private Q_SLOTS:
    void launcher()
    {
        TstartWin w;
        checkWindow(&w, QStringLiteral("TamberlyOrrinath"),
                    {{QStringLiteral("ButtonClose"), QStringLiteral("关闭")},
                     {QStringLiteral("ButtonWebsite"), QStringLiteral("官方网站")},
                     {QStringLiteral("ButtonPay"), QStringLiteral("充值中心")},
                     {QStringLiteral("ButtonBbs"), QStringLiteral("游戏论坛")},
                     {QStringLiteral("ButtonService"), QStringLiteral("在线客服")},
                     {QStringLiteral("ButtonMin"), QStringLiteral("最小化")}});
    }

    void settingsWindow()
    {
        TsetupWin w;
        checkWindow(&w, QStringLiteral("老板键设置"),
                    {{QStringLiteral("ExImageButton1"), QStringLiteral("确定")},
                     {QStringLiteral("ExImageButton2"), QStringLiteral("关闭")}});
        QCOMPARE(QAccessible::queryAccessibleInterface(w.HotKey1)->text(QAccessible::Name),
                 QStringLiteral("请输入老板键"));
    }

    void gameWindow()
    {
        auto *w = new TgameWin;
        const QPointer<TgameWin> alive(w);
        // The restore button shares its place with the maximise button and is found too, though hidden.
        checkWindow(w, QStringLiteral("TamberlyOrrinath"),
                    {{QStringLiteral("ButtonMin"), QStringLiteral("最小化")},
                     {QStringLiteral("ButtonMax"), QStringLiteral("最大化")},
                     {QStringLiteral("ButtonRestore"), QStringLiteral("还原")},
                     {QStringLiteral("ButtonClose"), QStringLiteral("关闭")},
                     {QStringLiteral("ButtonHide"), QStringLiteral("隐藏")},
                     {QStringLiteral("ButtonRefrush"), QStringLiteral("刷新")},
                     {QStringLiteral("btn1"), QStringLiteral("礼包")},
                     {QStringLiteral("btn2"), QStringLiteral("玩家群")},
                     {QStringLiteral("btn3"), QStringLiteral("推广")},
                     {QStringLiteral("ButtonPay"), QStringLiteral("充值")},
                     {QStringLiteral("ButtonSite"), QStringLiteral("官网")},
                     {QStringLiteral("ButtonBBs"), QStringLiteral("论坛")},
                     {QStringLiteral("ButtonBoss"), QStringLiteral("老板键")}});
        delete alive.data();
    }
};

int main(int argc, char **argv)
{
    const OffscreenScreens screens({"desk 0 0 1280 1024 1"});
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zorvek"));
    TestAccessibleNames test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessiblenames.moc"
