#include "SaveAs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The last step of a download: the finished file put where the player chose, over an old file of that
// name. A failure on the way (a full disk, a file gone) keeps the old file and leaves nothing else.
class TestSaveAs : public QObject
{
    Q_OBJECT
    QTemporaryDir scratch;
    QStringList mounts;

    static QByteArray content(char fill, int size) { return QByteArray(size, fill); }
    static bool write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A file system of its own, `kib` KiB: only as root in a mount namespace of the test's own
    // (tests/env/isolated.sh), never on the machine's.
    bool mountSmall(const QString &folder, int kib)
    {
        if (QFile::symLinkTarget(QStringLiteral("/proc/self/ns/mnt"))
            == QFile::symLinkTarget(QStringLiteral("/proc/1/ns/mnt")))
            return false;
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1k").arg(kib), QStringLiteral("tmpfs"), folder});
        if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
            return false;
        mounts << folder;
        return true;
    }

private Q_SLOTS:
    void cleanup()
    {
        for (const QString &folder : std::as_const(mounts))
            QProcess::execute(QStringLiteral("umount"), {folder});
        mounts.clear();
    }

    void place_data()
    {
        QTest::addColumn<int>("folderKib"); // 0: the download's own file system; else a tmpfs that big
        QTest::addColumn<int>("newSize"); // -1: the finished file is gone
        QTest::addColumn<bool>("old"); // an old file of that name is there
        QTest::addColumn<bool>("placed");
        QTest::newRow("same file system") << 0 << 200000 << false << true;
        QTest::newRow("same file system, over an old file") << 0 << 200000 << true << true;
        QTest::newRow("another file system, over an old file") << 1024 << 200000 << true << true;
        QTest::newRow("another file system, full") << 256 << 400000 << true << false;
        QTest::newRow("the finished file gone") << 0 << -1 << true << false;
    }

    void place()
    {
        QFETCH(int, folderKib);
        QFETCH(int, newSize);
        QFETCH(bool, old);
        QFETCH(bool, placed);
        QVERIFY(scratch.isValid());
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        const QString loading = scratch.filePath(QStringLiteral("loading ") + row);
        const QString folder = scratch.filePath(row);
        QVERIFY(QDir().mkpath(loading) && QDir().mkpath(folder));
        if (folderKib && !mountSmall(folder, folderKib))
            QSKIP("no file system of the test's own here (needs root in a mount namespace of its own)");
        const QString from = QDir(loading).filePath(QStringLiteral("guid-1"));
        const QString target = QDir(folder).filePath(QStringLiteral("战报 1.txt"));
        const QByteArray before = content('o', 100000);
        const QByteArray after = content('n', qMax(newSize, 0));
        if (newSize >= 0)
            QVERIFY(write(from, after));
        if (old)
            QVERIFY(write(target, before));

        QString why;
        QCOMPARE(SaveAs::Place(from, target, &why), placed);
        QVERIFY2(why.isEmpty() == placed, qPrintable(why));
        QCOMPARE(read(target), placed ? after : before);
        // Nothing of the new one beside it: no temporary file, no part of it under the name.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("战报 1.txt")});
    }
};

QTEST_GUILESS_MAIN(TestSaveAs)
#include "tst_saveas.moc"
