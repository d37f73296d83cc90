// The desktop shortcut and the installed copy of the launcher, made at start-up when the shortcut is
// missing. Every failure ends the installation quietly: start-up never waits on it nor reports it.
#include "LaunchProfile.h"
#include "Mywinex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

static const LaunchProfile Profile;

static const QFile::Permissions ExecutableMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
static const QFile::Permissions ReadableMode
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// A value with a control character (a newline above all) cannot be written into a desktop entry
// without changing what it means.
static bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// A string value of a desktop entry: the backslash is its one escape character.
static QString EscapeStringValue(QString text)
{
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// The program of an Exec line as one quoted argument: inside the double quotes ", `, $ and \ take a
// backslash; then the string-value level doubles every backslash, and % is a field code unless doubled.
static QString ExecProgram(const QString &path)
{
    QString quoted;
    quoted.reserve(path.size() + 8);
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return EscapeStringValue(QLatin1Char('"') + quoted + QLatin1Char('"'))
        .replace(QLatin1Char('%'), QStringLiteral("%%"));
}

static QByteArray DesktopEntry(const QString &name, const QString &target, const QString &iconPath)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=") + EscapeStringValue(name)
        + QStringLiteral("\nExec=") + ExecProgram(target) + QLatin1Char('\n');
    if (!iconPath.isEmpty())
        text += QStringLiteral("Icon=") + EscapeStringValue(iconPath) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    return text.toUtf8();
}

// Writes `data` to `path` whole or not at all; an identical file is left alone.
static bool WriteWholeFile(const QString &path, const QByteArray &data, QFile::Permissions mode)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == data.size() && existing.readAll() == data)
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return false;
    file.setPermissions(mode);
    return file.commit();
}

// Copies `source` over `destination` through a temporary file renamed into place, so that an older copy
// stays in place until the new one is complete.
static bool CopyWholeFile(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            return false;
    }
    if (in.error() != QFileDevice::NoError)
        return false;
    out.setPermissions(ExecutableMode);
    return out.commit();
}

// True when both paths name one file: through a symbolic link, or a hard link, as well.
static bool IsSameFile(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    if (!canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath())
        return true;
#ifdef Q_OS_UNIX
    struct stat statA, statB;
    return ::stat(QFile::encodeName(a).constData(), &statA) == 0
        && ::stat(QFile::encodeName(b).constData(), &statB) == 0 && statA.st_dev == statB.st_dev
        && statA.st_ino == statB.st_ino;
#else
    return false;
#endif
}

// The application icon as a PNG file, for the desktop entry's Icon key. Empty when it could not be
// written in either place.
static QString WriteIcon(const QString &preferredPath)
{
    QFile resource(QStringLiteral(":/ICON/MAINICON"));
    if (!resource.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray png = resource.readAll();
    if (!preferredPath.isEmpty() && WriteWholeFile(preferredPath, png, ReadableMode))
        return preferredPath;
    // Without an installed copy the icon lives in the user's own icon theme folder.
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataDir.isEmpty())
        return QString();
    const QString folder = dataDir + QStringLiteral("/icons/hicolor/64x64/apps");
    const QString path = folder + QStringLiteral("/Zorvek.png");
    if (!QDir().mkpath(folder) || !WriteWholeFile(path, png, ReadableMode))
        return QString();
    return path;
}

// File managers that honour it (GNOME's, through gvfs) launch an untrusted entry on the desktop only
// after asking; `gio` marks it trusted. Best effort: asynchronous, bounded, output discarded, and only
// where a session bus is known, so that gio never starts a bus of its own.
static void MarkTrusted(const QString &entryPath)
{
    QCoreApplication *app = QCoreApplication::instance();
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    const bool hasSessionBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
        || QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus"));
    if (!app || gio.isEmpty() || !hasSessionBus)
        return;
    auto *process = new QProcess(app);
    process->setProgram(gio);
    process->setArguments(
        {QStringLiteral("set"), entryPath, QStringLiteral("metadata::trusted"), QStringLiteral("true")});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    QTimer::singleShot(5000, process, [process] { process->kill(); });
    process->start();
}

bool CreateDesktopShortcut(const QString &name, const QString &target, const QString &desktopDir,
                           const QString &iconPath)
{
    if (name.isEmpty() || target.isEmpty() || desktopDir.isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')) || HasControlCharacter(name) || HasControlCharacter(target)
        || HasControlCharacter(iconPath))
        return false;
    if (!QFileInfo(desktopDir).isDir())
        return false;
    const QString path = desktopDir + QLatin1Char('/') + name + QStringLiteral(".desktop");
    if (QFileInfo(path).isDir())
        return false;
    QSaveFile file(path);
    const QByteArray entry = DesktopEntry(name, target, iconPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size())
        return false;
    file.setPermissions(ExecutableMode);
    if (!file.commit())
        return false;
    MarkTrusted(path);
    return true;
}

void InstallDesktopShortcut(const QString &desktopDir, const QString &programFilesDir, const QString &runningExe)
{
    if (desktopDir.isEmpty() || !QFileInfo(desktopDir).isDir())
        return;
    const QFileInfo shortcut(desktopDir + QLatin1Char('/') + Profile.DisplayName + QStringLiteral(".desktop"));
    if (shortcut.exists() && !shortcut.isDir())
        return;
    if (programFilesDir.isEmpty())
        return;
    const QString installDir = programFilesDir + QLatin1Char('/') + Profile.DisplayName;
    if (!QFileInfo(installDir).isDir() && !QDir().mkdir(installDir))
        return; // not permitted: the whole check repeats at the next start
    if (runningExe.isEmpty())
        return;

    const QString copy = installDir + QStringLiteral("/Zorvek");
    QString target = runningExe;
    // Started from the copy itself: replacing it would only remove the running file.
    if (IsSameFile(runningExe, copy) || CopyWholeFile(runningExe, copy))
        target = copy;
    const QString icon = WriteIcon(target == copy ? installDir + QStringLiteral("/Zorvek.png") : QString());
    CreateDesktopShortcut(Profile.DisplayName, target, desktopDir, icon);
}

void InstallDesktopShortcut()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    InstallDesktopShortcut(QFileInfo(desktop).isDir() ? desktop : QString(), QStringLiteral("/opt"),
                           QCoreApplication::applicationFilePath());
}
