#include "Exceptions.h"
#include "LaunchProfile.h"
#include "Mywinex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The settings store under damage and contention: unreadable files read as no setting and are never
// overwritten, and two programs saving at the same time leave one whole file with nothing lost.
class TestRobustnessSettings : public QObject
{
    Q_OBJECT
    const LaunchProfile Profile;
    const QString HotKey = QStringLiteral("HotKey");

    QString fileIn(const QTemporaryDir &root) const { return RegistryKeyFile(Profile.RegistryKey, root.path()); }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList filesBeside(const QString &path)
    {
        return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Reading gives the empty text or the designed type error, never anything else.
    QString readOrTypeError(const QString &root)
    {
        try {
            return ReadRegString(Profile.RegistryKey, HotKey, root);
        } catch (const ERegistryException &e) {
            return e.message();
        }
    }

private Q_SLOTS:
    void damagedFileIsReadAsNoSettingAndKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("parses"); // whether the store reads the whole file
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 7919 + 13) % 256));
        QTest::newRow("binary") << binary << false;
        QTest::newRow("nul bytes") << QByteArray("[General]\nHotKey=Ctrl\0+Q\n\0\0\0", 28) << false;
        QTest::newRow("unclosed section") << QByteArray("[General\nHotKey=Ctrl+Alt+Q\nOther=1\n") << false;
        QTest::newRow("utf-16") << QByteArray("\xff\xfe[\0G\0e\0n\0]\0\n\0", 16) << false;
        QTest::newRow("truncated variant") << QByteArray("[General]\nHotKey=@Variant(\\0\\0\\0\\x2") << true;
    }

    // Read as far as it goes, as the windows do at their creation; saving then either keeps every byte of
    // a file the store cannot read whole (the designed write error), or replaces only the value.
    void damagedFileIsReadAsNoSettingAndKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, parses);
        QTemporaryDir root;
        const QString file = fileIn(root);
        writeBytes(file, content);

        QVERIFY(!readOrTypeError(root.path()).contains(QChar(0)));
        QVERIFY(!readOrTypeError(root.path()).contains(QChar(0))); // read twice: the store caches files
        try {
            WriteRegString(Profile.RegistryKey, HotKey, QStringLiteral("Ctrl+Alt+Q"), root.path());
            QVERIFY2(parses, "a file the store cannot read was overwritten");
            QCOMPARE(ReadRegString(Profile.RegistryKey, HotKey, root.path()), QStringLiteral("Ctrl+Alt+Q"));
        } catch (const ERegistryException &e) {
            QVERIFY2(!parses, qPrintable(e.message()));
            QCOMPARE(e.message(), QStringLiteral("Failed to set data for 'HotKey'"));
            QCOMPARE(readBytes(file), content);
        }
        QCOMPARE(filesBeside(file), QStringList {QFileInfo(file).fileName()});
    }

    // Another program replaces the file with one of the same size and the same modification time, to the
    // nanosecond: a read gives the new bytes. A reader that trusts what it parsed before while size and
    // time look unchanged gives the old value from then on; the stamp it keeps can also be a later
    // file's, taken after the bytes were read, which is how the test below can end on an earlier save.
    void replacedFileWithSameStampReadsAsItIsNow()
    {
        QTemporaryDir root;
        const QString file = fileIn(root);
        WriteRegString(Profile.RegistryKey, HotKey, QStringLiteral("Ctrl+F5"), root.path());
        QCOMPARE(ReadRegString(Profile.RegistryKey, HotKey, root.path()), QStringLiteral("Ctrl+F5"));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);

        const QString next = file + QStringLiteral(".next");
        QByteArray bytes = readBytes(file);
        bytes.replace("Ctrl+F5", "Ctrl+F6");
        writeBytes(next, bytes);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(next).constData(), times, 0), 0);
        QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()), 0);
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

        QCOMPARE(ReadRegString(Profile.RegistryKey, HotKey, root.path()), QStringLiteral("Ctrl+F6"));
    }

    // Two programs save the boss key over and over while a third reads: every read sees a whole file
    // with one of the written texts, the other value in the file survives, and nothing is left beside it.
    // Once they are done, the reader, which has read the file all along, sees the last save.
    void twoProgramsSavingAtOnce()
    {
        QTemporaryDir root;
        const QString file = fileIn(root);
        WriteRegString(Profile.RegistryKey, QStringLiteral("Other"), QStringLiteral("kept"), root.path());
        const int rounds = 150;
        QList<QProcess *> writers;
        for (const QString &tag : {QStringLiteral("Ctrl"), QStringLiteral("Alt")}) {
            auto *writer = new QProcess(this);
            writer->setProcessChannelMode(QProcess::ForwardedChannels);
            writer->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--writer"), root.path(), tag, QString::number(rounds)});
            QVERIFY(writer->waitForStarted());
            writers.append(writer);
        }
        int reads = 0;
        const auto running = [&] {
            for (QProcess *w : std::as_const(writers))
                if (w->state() != QProcess::NotRunning)
                    return true;
            return false;
        };
        QElapsedTimer clock;
        clock.start();
        while (running()) {
            QVERIFY2(clock.elapsed() < 60000,
                     qPrintable(QStringLiteral("writers still running after 60 s, %1 reads").arg(reads)));
            QSettings ini(file, QSettings::IniFormat);
            QCOMPARE(ini.status(), QSettings::NoError);
            QCOMPARE(ini.value(QStringLiteral("Other")).toString(), QStringLiteral("kept"));
            const QString value = ReadRegString(Profile.RegistryKey, HotKey, root.path());
            QVERIFY2(
                value.isEmpty()
                    || QRegularExpression(QStringLiteral("^(Ctrl|Alt)\\+F([1-9]|1[0-2])$")).match(value).hasMatch(),
                qPrintable(value));
            ++reads;
            for (QProcess *w : std::as_const(writers))
                w->waitForFinished(1);
        }
        for (QProcess *w : std::as_const(writers)) {
            QCOMPARE(w->exitStatus(), QProcess::NormalExit);
            QCOMPARE(w->exitCode(), 0);
        }
        QVERIFY(reads > 10);
        const QString last = ReadRegString(Profile.RegistryKey, HotKey, root.path());
        QVERIFY2(last == QStringLiteral("Ctrl+F%1").arg((rounds - 1) % 12 + 1)
                     || last == QStringLiteral("Alt+F%1").arg((rounds - 1) % 12 + 1),
                 qPrintable(last));
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("Other"), root.path()), QStringLiteral("kept"));
        QCOMPARE(filesBeside(file), QStringList {QFileInfo(file).fileName()});
    }
};

// A writer child: saves "<tag>+F<n>" `rounds` times, as the settings window's OK does.
static int runWriter(const QStringList &args)
{
    const LaunchProfile profile;
    const int rounds = args.value(3).toInt();
    try {
        for (int i = 0; i < rounds; ++i)
            WriteRegString(profile.RegistryKey, QStringLiteral("HotKey"),
                           args.value(2) + QStringLiteral("+F%1").arg(i % 12 + 1), args.value(1));
    } catch (const ERegistryException &e) {
        qWarning("writer: %s", e.what());
        return 1;
    }
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--writer"))
        return runWriter(args);
    TestRobustnessSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_robustness_settings.moc"
