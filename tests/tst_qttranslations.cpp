#include "OffscreenScreens.h"
#include "ZorvekApplication.h"
#include "startForm.h"

#include <QAbstractButton>
#include <QLocale>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Run with a Chinese desktop's environment (LANG=zh_CN.UTF-8, no glibc locale needed): the application
// object of the program speaks Qt's Chinese on its standard buttons.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quitQuestionReadsChineseButtons()
    {
        QCOMPARE(QLocale::system().name(), QStringLiteral("zh_CN"));
        TstartWin launcher;
        launcher.show();
        QStringList buttons;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("QuitBox"))
                return;
            answer.stop();
            buttons = {box->button(QMessageBox::Ok)->text(), box->button(QMessageBox::Cancel)->text()};
            box->button(QMessageBox::Cancel)->click();
        });
        answer.start(20);
        // Cancel keeps the launcher; a box that never came would leave the list empty.
        QVERIFY(!launcher.close());
        QCOMPARE(buttons, QStringList({QStringLiteral("确定"), QStringLiteral("取消")}));
    }
};

int main(int argc, char **argv)
{
    const OffscreenScreens screens({"desk 0 0 1280 1024 1"});
    ZorvekApplication app(argc, argv);
    TestQtTranslations test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qttranslations.moc"
