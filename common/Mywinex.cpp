#include "Mywinex.h"

#include "Exceptions.h"
#include "LaunchProfile.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <memory>

static const LaunchProfile Profile;

void ActivateAndMaximize(QWidget *window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
    // Posted, so that the window is maximised after its creation handlers have run.
    QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
        if (w)
            w->showMaximized();
    });
}

void FitToWorkArea(QWidget *window)
{
    if (!window || !window->isMaximized())
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (window->geometry() == area)
        return;
    // QWidget::setGeometry drops the maximised state; the window stays maximised.
    const Qt::WindowStates state = window->windowState();
    window->setGeometry(area);
    window->setWindowState(state);
}

void MinimizeWindow(QWidget *window)
{
    if (window)
        window->showMinimized();
}

void ToggleMaximize(QWidget *window)
{
    if (!window)
        return;
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

bool LoadResourceImage(const QString &name, const QString &type, QImage &image)
{
    const QDir folder(QStringLiteral(":/") + type);
    const QStringList entries = folder.entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(folder.filePath(entry));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        image = QImage::fromData(file.readAll());
        return true;
    }
    return false;
}

void ShellOpen(const QString &target)
{
    if (target.isEmpty())
        return;
    QUrl url(target);
    if (!url.isValid() || url.scheme().isEmpty())
        url = QUrl::fromLocalFile(target);
    QDesktopServices::openUrl(url);
}

bool IsWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// "Software\A\B\C\" → <config>/A/B/C.conf, the leading "Software" dropped, as QSettings does for an
// organisation/application pair. On Windows the same key is the native registry's.
static std::unique_ptr<QSettings> OpenKey(const QString &keyPath, const QString &configRoot)
{
#ifdef Q_OS_WIN
    Q_UNUSED(configRoot);
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + keyPath, QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(RegistryKeyFile(keyPath, configRoot), QSettings::IniFormat);
#endif
}

QString RegistryKeyFile(const QString &keyPath, const QString &configRoot)
{
    QStringList parts
        = QString(keyPath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    const QString root
        = configRoot.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : configRoot;
    if (parts.isEmpty())
        return root + QStringLiteral("/settings.conf");
    const QString leaf = parts.takeLast();
    QString path = root;
    for (const QString &part : std::as_const(parts))
        path += QLatin1Char('/') + part;
    return path + QLatin1Char('/') + leaf + QStringLiteral(".conf");
}

QString ReadRegString(const QString &keyPath, const QString &valueName, const QString &configRoot)
{
#ifndef Q_OS_WIN
    // Reading never creates anything: a missing file is a missing key.
    if (!QFileInfo::exists(RegistryKeyFile(keyPath, configRoot)))
        return QString();
#endif
    const auto settings = OpenKey(keyPath, configRoot);
    const QVariant value = settings->value(valueName);
    if (!value.isValid())
        return QString();
    if (value.typeId() != QMetaType::QString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(valueName));
    const QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

#ifndef Q_OS_WIN
// QSettings finds most faults of a file only while it parses the file's keys, and reports them only to the
// object that parsed them first in the process (later ones get the cached keys without the error): a
// private copy is parsed afresh, every key. The copy lies beside the file, in the folder the save writes
// to anyway, so that a full or read-only temporary folder does not fail the save.
static bool IniFileParses(const QString &path)
{
    QFile source(path);
    QTemporaryFile copy(path + QStringLiteral(".check-XXXXXX"));
    if (!source.open(QIODevice::ReadOnly) || !copy.open())
        return false;
    const QByteArray content = source.readAll();
    if (copy.write(content) != content.size() || !copy.flush())
        return false;
    const QSettings probe(copy.fileName(), QSettings::IniFormat);
    probe.allKeys();
    return probe.status() == QSettings::NoError;
}

// Moves the file's modification time past `replaced` where the clock had not moved on.
static void KeepNewerThan(const QString &path, const QDateTime &replaced)
{
    QFile saved(path);
    if (QFileInfo(path).lastModified() > replaced || !saved.open(QIODevice::ReadOnly))
        return;
    saved.setFileTime(replaced.addMSecs(1), QFileDevice::FileModificationTime);
}
#endif

void WriteRegString(const QString &keyPath, const QString &valueName, const QString &value, const QString &configRoot)
{
#ifndef Q_OS_WIN
    const QFileInfo file(RegistryKeyFile(keyPath, configRoot));
    if (!QDir().mkpath(file.absolutePath()) || !QFileInfo(file.absolutePath()).isDir())
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(keyPath));
    // A file we cannot parse is kept as it is rather than rewritten from what little was read of it.
    if (file.exists() && !IniFileParses(file.absoluteFilePath()))
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(valueName));
#endif
#ifndef Q_OS_WIN
    // Saves take turns, so that each can leave the file newer than the one it replaced (see below).
    QLockFile turn(file.absoluteFilePath() + QStringLiteral(".turn"));
    const bool ordered = turn.tryLock(5000);
    const QDateTime replaced = QFileInfo(file.absoluteFilePath()).lastModified();
#endif
    const auto settings = OpenKey(keyPath, configRoot);
    settings->setValue(valueName, value);
    settings->sync(); // QSettings writes through a temporary file renamed into place, under a lock
    if (settings->status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(valueName));
#ifndef Q_OS_WIN
    // QSettings in other processes tells a changed file by its size and modification time (milliseconds).
    // A save of the same size within one tick of the file system's clock would look unchanged to them, and
    // they would go on reading the value it replaced.
    if (ordered && replaced.isValid())
        KeepNewerThan(file.absoluteFilePath(), replaced);
#endif
}

bool IsStartPageUrl(const QString &address)
{
    return address.contains(Profile.StartPageMarker, Qt::CaseSensitive);
}
