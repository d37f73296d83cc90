#include "BrowserCheck.h"

#include "ForeignWindow.h"
#include "chromium/Browser.h"

#include <QMessageBox>
#include <cstdio>

bool BrowserAtHand()
{
    if (!TBrowser::Program().isEmpty())
        return true;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("登录器"),
                    QStringLiteral("找不到 Chromium 浏览器，游戏页面无法显示。请安装软件包 chromium 后再启动。"),
                    QMessageBox::Ok);
    // The package's name can be copied into a terminal.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
    return false;
}

void SayWhenNoPageCanShow(QWidget *launcher)
{
    if (ForeignWindow::Supported())
        return;
    std::fputs("Zorvek: the game pages are X windows, which cannot be shown without XWayland (DISPLAY is not "
               "set); install the package xwayland or log in to an X11 session.\n",
               stderr);
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("登录器"),
                                QStringLiteral("此桌面没有 XWayland，游戏页面无法显示。请安装软件包 xwayland，"
                                               "或登录 X11 会话后再启动。"),
                                QMessageBox::Ok, launcher);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->open();
}
