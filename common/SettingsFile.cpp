#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Saves take turns on a lock file beside the settings file. The holder removes the lock file as it lets
// go; a waiter whose lock is on a file that has since been removed or replaced starts over on the new
// one, so two saves never hold the turn at once and no lock file outlives a save.
class SaveTurn
{
public:
    explicit SaveTurn(const QString &lockPath)
        : m_path(QFile::encodeName(lockPath))
    {
        for (;;) {
            const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                return;
            int locked;
            do
                locked = ::flock(fd, LOCK_EX);
            while (locked != 0 && errno == EINTR);
            struct stat held, named;
            if (locked != 0 || ::fstat(fd, &held) != 0) {
                ::close(fd);
                return;
            }
            if (::stat(m_path.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
                m_fd = fd;
                return;
            }
            ::close(fd);
        }
    }
    ~SaveTurn()
    {
        if (m_fd < 0)
            return;
        ::unlink(m_path.constData());
        ::close(m_fd);
    }
    SaveTurn(const SaveTurn &) = delete;
    SaveTurn &operator=(const SaveTurn &) = delete;

    bool isHeld() const { return m_fd >= 0; }

private:
    QByteArray m_path;
    int m_fd = -1;
};

// The file's bytes as one save left them: saves rename a whole new file into place, so the file opened
// here never changes under the read. Nothing for a missing file.
std::optional<QByteArray> ReadWhole(const QString &path, QFileDevice::Permissions *permissions = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (permissions)
        *permissions = file.permissions();
    return file.readAll();
}

// QSettings keeps what it parsed of each file name for the life of the process, and trusts it while the
// file's size and modification time look unchanged; the time it keeps is taken after the bytes were
// read, so a file replaced in between passes for the old bytes from then on. Parsing therefore goes
// through a copy under a name this process has never used: QSettings has nothing of it to trust.
std::unique_ptr<QTemporaryFile> PrivateCopy(const QString &folder, const QString &name, const QByteArray &bytes)
{
    static std::atomic<quint64> serial {0};
    auto copy = std::make_unique<QTemporaryFile>(
        QStringLiteral("%1/%2.%3-%4-XXXXXX").arg(folder, name).arg(::getpid()).arg(++serial));
    if (!copy->open() || copy->write(bytes) != bytes.size() || !copy->flush())
        return nullptr;
    copy->close();
    return copy;
}

} // namespace

SettingsFile::SettingsFile(const QString &path)
    : m_path(path)
{
}

QString SettingsFile::target() const
{
    QFileInfo file(m_path);
    // A bounded walk: a loop of links leads nowhere, and the last one reached is kept as it is.
    for (int hops = 0; file.isSymLink() && hops < 40; ++hops)
        file.setFile(file.symLinkTarget());
    return file.absoluteFilePath();
}

QVariant SettingsFile::value(const QString &name) const
{
    const QFileInfo target(this->target());
    const std::optional<QByteArray> bytes = ReadWhole(target.filePath());
    if (!bytes)
        return {};
    // The copy goes beside the file, else, in a folder we may not write to, among the temporary files.
    auto copy = PrivateCopy(target.absolutePath(), target.fileName(), *bytes);
    if (!copy)
        copy = PrivateCopy(QDir::tempPath(), target.fileName(), *bytes);
    if (!copy)
        return {};
    return QSettings(copy->fileName(), QSettings::IniFormat).value(name);
}

bool SettingsFile::setValue(const QString &name, const QString &value)
{
    const QFileInfo target(this->target());
    if (!QDir().mkpath(target.absolutePath()))
        return false;
    const SaveTurn turn(target.absoluteFilePath() + QStringLiteral(".lock"));
    if (!turn.isHeld())
        return false;

    // The new file is made beside the one it replaces, so that a full or read-only temporary folder
    // does not matter and the rename stays on one file system.
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QByteArray bytes;
    if (target.exists()) {
        const std::optional<QByteArray> current = ReadWhole(target.absoluteFilePath(), &permissions);
        if (!current)
            return false;
        bytes = *current;
    }
    const auto copy = PrivateCopy(target.absolutePath(), target.fileName(), bytes);
    if (!copy || !copy->setPermissions(permissions))
        return false;
    {
        QSettings settings(copy->fileName(), QSettings::IniFormat);
        // QSettings finds most faults of a file only while it parses its keys; a file it cannot parse
        // throughout is kept rather than rewritten from what little was read of it.
        settings.allKeys();
        if (settings.status() != QSettings::NoError)
            return false;
        settings.setValue(name, value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    if (::rename(QFile::encodeName(copy->fileName()).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return false;
    copy->setAutoRemove(false); // it is the file now
    return true;
}
