#include "ForeignWindow.h"

namespace ForeignWindow {

bool Supported()
{
    return false;
}

quintptr HiddenParent()
{
    return 0;
}

void Park(quintptr, quintptr) { }

QByteArray Title(quintptr)
{
    return {};
}

bool Exists(quintptr)
{
    return false;
}

void Embed(quintptr, quintptr, QSize, QPoint) { }

bool Hold(quintptr, quintptr, QSize, QPoint)
{
    return true;
}

void Resize(quintptr, QSize, QPoint) { }

void Focus(quintptr) { }

void SetHidden(quintptr, bool) { }

} // namespace ForeignWindow

class TForeignWindowCatch::TWatch
{
};

TForeignWindowCatch::TForeignWindowCatch(qint64, const QByteArray &, const QByteArray &, std::function<void(quintptr)>,
                                         QObject *parent)
    : QObject(parent)
{
}

TForeignWindowCatch::TForeignWindowCatch(qint64, const QByteArray &, std::function<void(quintptr)>, QObject *parent)
    : QObject(parent)
{
}

TForeignWindowCatch::~TForeignWindowCatch() = default;

class TForeignWindowChanges::TFilter
{
};

TForeignWindowChanges::TForeignWindowChanges(quintptr, std::function<void()>, QObject *parent)
    : QObject(parent)
{
}

TForeignWindowChanges::~TForeignWindowChanges() = default;

class TForeignWindowParking::TThread
{
};

TForeignWindowParking::TForeignWindowParking(qint64, const QByteArray &, quintptr) { }

TForeignWindowParking::~TForeignWindowParking() = default;
