#include "SetupForm.h"

#include "Artwork.h"
#include "ErrorBox.h"
#include "ExImageButton.h"
#include "Exceptions.h"
#include "GameForm.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "ShortCut.h"
#include "SpokenNames.h"
#include "THotKeyEdit.h"
#include "WindowHints.h"
#include "WorkArea.h"
#include "startForm.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

QPointer<TsetupWin> setupWin;

static const LaunchProfile Profile;

// The usual hint's line below the divider.
static constexpr QRect ReachArea(12, 122, 325, 36);

static QPixmap Picture(const char *name)
{
    return ArtPixmap(QStringLiteral(":/images/%1.png").arg(QLatin1String(name)));
}

TsetupWin::TsetupWin(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setupWin = this;
    setObjectName(QStringLiteral("setupWin"));
    setWindowTitle(QStringLiteral("setupWin"));
    setFixedSize(349, 164);
    // Owned by the launcher: no taskbar entry of its own.
    winId();
    if (startWin) {
        startWin->winId();
        windowHandle()->setTransientParent(startWin->windowHandle());
    }

    Image1 = new ExImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 349, 164);
    Image1->SetPicture(Picture("setup_bg"));
    connect(Image1, &ExImage::OnMouseDown, this, &TsetupWin::Image1MouseDown);
    connect(Image1, &ExImage::OnMouseMove, this, &TsetupWin::Image1MouseMove);
    connect(Image1, &ExImage::OnMouseUp, this, [this] { FDragging = false; });

    ExImageButton1 = new ExImageButton(this);
    ExImageButton1->setObjectName(QStringLiteral("ExImageButton1"));
    ExImageButton1->SetAutoSize(true);
    ExImageButton1->move(250, 67);
    ExImageButton1->SetPictureNormal(Picture("setup_ok_normal"));
    ExImageButton1->SetPictureHover(Picture("setup_ok_hover"));
    connect(ExImageButton1, &ExImage::OnClick, this, &TsetupWin::ExImageButton1Click);

    ExImageButton2 = new ExImageButton(this);
    ExImageButton2->setObjectName(QStringLiteral("ExImageButton2"));
    ExImageButton2->SetAutoSize(true);
    ExImageButton2->move(319, 6);
    ExImageButton2->SetPictureNormal(Picture("setup_close_normal"));
    ExImageButton2->SetPictureHover(Picture("setup_close_hover"));
    connect(ExImageButton2, &ExImage::OnClick, this, &TsetupWin::ExImageButton2Click);

    HotKey1 = new THotKeyEdit(this);
    HotKey1->setObjectName(QStringLiteral("HotKey1"));
    HotKey1->setGeometry(129, 66, 115, 22);
    HotKey1->setFocus();

    NameSettingsWindow(this);
    CentreOnWorkArea(this, ScreenWithPointer());
    GuardedCall([this] { FormCreate(); });
}

void TsetupWin::FormCreate()
{
    const QString text = ReadRegString(Profile.RegistryKey, Profile.HotKeyValueName);
    if (!text.isEmpty())
        HotKey1->setHotKey(TextToShortCut(text));
}

void TsetupWin::showEvent(QShowEvent *event)
{
    SkipTaskbar(windowHandle());
    QWidget::showEvent(event);
}

// A save that fails shows the error box above this window: a box without a parent would open beneath it,
// since this window stays on top.
void TsetupWin::ExImageButton1Click()
{
    try {
        SaveAndApply();
    } catch (const Exception &e) {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), ErrorBoxText(e.message()),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("ErrorBox"));
        box.exec();
    }
}

void TsetupWin::SaveAndApply()
{
    if (!gameWin)
        return;
    const quint16 value = HotKey1->hotKey();
    if (value == 0) {
        WriteRegString(Profile.RegistryKey, Profile.HotKeyValueName, QString());
        gameWin->UnregisterBossKey();
        hide();
        return;
    }
    WriteRegString(Profile.RegistryKey, Profile.HotKeyValueName, ShortCutToText(value));
    // The desktop portal may refuse later (the user cancels its dialog): the same message, then, from a
    // call of its own rather than inside the portal's answer.
    connect(gameWin, &TgameWin::BossKeyRefused, this, &TsetupWin::HotKeyRefused,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (!gameWin->RegisterBossKey(ShortCutToText(value))) {
        HotKeyRefused();
        return;
    }
    hide();
}

// In place of the usual hint, on the art's own ground there, where the key cannot be what the player
// expects of it.
void TsetupWin::TellBossKeyReach()
{
    const QString reach = gameWin ? gameWin->BossKeyReach() : QString();
    if (!FReach) {
        FReach = new QLabel(this);
        FReach->setObjectName(QStringLiteral("BossKeyReach"));
        FReach->setGeometry(ReachArea);
        FReach->setAlignment(Qt::AlignCenter);
        FReach->setWordWrap(true);
        QFont font = FReach->font();
        font.setPixelSize(11);
        FReach->setFont(font);
        QPalette colours = FReach->palette();
        const QImage art = Picture("setup_bg").toImage();
        const QPoint ground(ReachArea.left() * art.width() / width(), ReachArea.center().y() * art.height() / height());
        colours.setColor(QPalette::Window, art.pixelColor(ground));
        colours.setColor(QPalette::WindowText, QColor(0xd8, 0xb0, 0x6a));
        FReach->setPalette(colours);
        FReach->setAutoFillBackground(true);
    }
    FReach->setText(reach);
    FReach->setVisible(!reach.isEmpty());
}

void TsetupWin::HotKeyRefused()
{
    ShowAndRaise(this);
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(),
                    QStringLiteral("热键可能已被占用，请尝试设置其它按键"), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("HotKeyTakenBox"));
    box.exec();
}

void TsetupWin::ExImageButton2Click()
{
    hide();
}

void TsetupWin::Image1MouseDown(Qt::MouseButton button, const QPointF &globalPos)
{
    if (button != Qt::LeftButton)
        return;
    // Moved by hand rather than by the window manager, so that it snaps to the work area's edges.
    FDragging = true;
    FDragOffset = globalPos.toPoint() - pos();
}

void TsetupWin::Image1MouseMove(Qt::MouseButtons buttons, const QPointF &globalPos)
{
    if (!FDragging || !(buttons & Qt::LeftButton))
        return;
    QRect frame(globalPos.toPoint() - FDragOffset, size());
    // The edges of the work area of the screen the window is over.
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = ScreenWithPointer();
    move(screen ? SnapToArea(frame, WorkAreaOf(screen)) : frame.topLeft());
}

QPoint TsetupWin::SnapToArea(const QRect &frame, const QRect &area, int distance)
{
    QPoint p = frame.topLeft();
    if (qAbs(frame.left() - area.left()) <= distance)
        p.setX(area.left());
    else if (qAbs(frame.right() - area.right()) <= distance)
        p.setX(area.right() - frame.width() + 1);
    if (qAbs(frame.top() - area.top()) <= distance)
        p.setY(area.top());
    else if (qAbs(frame.bottom() - area.bottom()) <= distance)
        p.setY(area.bottom() - frame.height() + 1);
    return p;
}

void ShowSetupWindow(const QScreen *screen)
{
    if (!setupWin) {
        // Made at start and never closed; should it be missing, a new one lives until the application ends.
        auto *settings = new TsetupWin();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, settings, &QObject::deleteLater);
    }
    if (!setupWin)
        return;
    // Opened on the game's monitor, wherever the program started.
    if (!setupWin->isVisible())
        CentreOnWorkArea(setupWin, screen);
    ShowAndRaise(setupWin);
    setupWin->TellBossKeyReach();
}
