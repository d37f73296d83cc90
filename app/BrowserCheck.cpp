#include "BrowserCheck.h"

#include "chromium/Browser.h"

#include <QMessageBox>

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
