#include "Capture.h"

#include "Artwork.h"

#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

// A page that draws nothing (its renderer hung, the window hidden) never answers.
constexpr int AnswerWithinMs = 10000;

} // namespace

TChromiumCapture::TChromiumCapture(Send send, QWidget *host)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
{
}

void TChromiumCapture::Take(const QRect &logical, TPageHost::Captured done)
{
    // As the browser's window is sized (TPageWindow).
    const QSize view = FHost->size() * FHost->devicePixelRatio();
    const QRect area = DeviceRect(logical, FHost->devicePixelRatio());
    // Told once: by the answer, or by the deadline.
    auto pending = std::make_shared<TPageHost::Captured>(std::move(done));
    QTimer::singleShot(AnswerWithinMs, this, [pending] {
        if (auto told = std::exchange(*pending, {}))
            told({}, QStringLiteral("浏览器没有给出游戏画面"));
    });
    Command(QStringLiteral("Page.captureScreenshot"),
            {{QStringLiteral("format"), QStringLiteral("png")}, {QStringLiteral("fromSurface"), true}},
            [pending, view, area](const QJsonObject &result) {
                auto told = std::exchange(*pending, {});
                if (!told)
                    return;
                QImage picture = QImage::fromData(
                    QByteArray::fromBase64(result.value(QStringLiteral("data")).toString().toLatin1()), "PNG");
                if (picture.isNull()) {
                    told({}, QStringLiteral("浏览器没有给出游戏画面"));
                    return;
                }
                // The view's own pixels, unless a zoom's emulated viewport gave the picture another size.
                if (picture.size() != view)
                    picture = picture.scaled(view, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                told(picture.copy(area), QString());
            });
}
