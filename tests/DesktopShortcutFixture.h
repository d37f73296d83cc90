#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// What tst_desktopshortcut reads and sets up: desktop entries, the program's icon, the environment.
namespace ShortcutFixture {

// The keys of the [Desktop Entry] group, values as written.
inline QMap<QString, QString> ReadEntry(const QString &path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inGroup = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// A string value's escapes: \s \n \t \r \\; anything else after a backslash is malformed.
inline bool UnescapeString(const QString &value, QString &out)
{
    static const QMap<QChar, QChar> escapes {{QLatin1Char('s'), QLatin1Char(' ')},
                                             {QLatin1Char('n'), QLatin1Char('\n')},
                                             {QLatin1Char('t'), QLatin1Char('\t')},
                                             {QLatin1Char('r'), QLatin1Char('\r')},
                                             {QLatin1Char('\\'), QLatin1Char('\\')}};
    out.clear();
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\')) {
            out += value[i];
            continue;
        }
        if (++i >= value.size() || !escapes.contains(value[i]))
            return false;
        out += escapes.value(value[i]);
    }
    return true;
}

// An Exec value to argv by the Desktop Entry rules: string escapes first, then %% (no other field code
// is expected here), then arguments split at spaces with double-quoted arguments unquoted. Reserved
// characters outside quotes and stray backslashes inside them are malformed: the result is empty.
inline QStringList ParseExec(const QString &value)
{
    QString unescaped;
    if (!UnescapeString(value, unescaped))
        return {};
    QString line;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        if (unescaped[i] == QLatin1Char('%')) {
            if (++i >= unescaped.size() || unescaped[i] != QLatin1Char('%'))
                return {};
        }
        line += unescaped[i];
    }
    static const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    static const QString escapable = QStringLiteral("\"`$\\");
    QStringList argv;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                if (++i >= line.size() || !escapable.contains(line[i]))
                    return {};
                current += line[i];
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                argv << current;
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            quoted = inArgument = true;
        } else if (reserved.contains(c)) {
            return {};
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return {};
    if (inArgument)
        argv << current;
    return argv;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteExecutable(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// Every entry below `root` with its kind, mode, inode, modification time and content: equal snapshots
// mean nothing was created, deleted, replaced or rewritten.
inline QMap<QString, QString> Snapshot(const QString &root)
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        entries.insert(
            path,
            QStringLiteral("%1 %2 %3.%4 %5")
                .arg(st.st_mode, 0, 8)
                .arg(st.st_ino)
                .arg(st.st_mtim.tv_sec)
                .arg(st.st_mtim.tv_nsec)
                .arg(QString::fromLatin1(QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha1).toHex())));
    }
    return entries;
}

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

inline const QByteArray OldCopy = "#!/bin/sh\n# older launcher\nexit 0\n";
inline const QByteArray RunningExe = "#!/bin/sh\n# this launcher\nexit 0\n";

enum class Shortcut { None, File, Directory };
// Packaged: the copy with the program's icon beside it, as the Debian package installs them.
enum class Install { None, OldCopy, Packaged };
enum class RunFrom { Elsewhere, InstallCopy, LinkToInstallCopy };
enum class Target { None, InstallCopy, RunningExe };
enum class Copy { Absent, Old, New };

} // namespace ShortcutFixture
