/*
 * Tests the string store from both sides: what RegistryKeyFile, ReadRegString and WriteRegString
 * return or raise, and what then lies on disk. Apart from the path mapping, which only compares
 * strings, each case works under its own QTemporaryDir, so no stored value passes from one case to
 * the next. Input files are mostly written with QFile and results checked with QSettings or folder
 * listings, so an error made alike in reading and writing still shows.
 */
#include "Exceptions.h"
#include "LaunchProfile.h"
#include "Mywinex.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The per-user string store: "Software\A\B\...\Z\" is the INI file <config>/A/B/.../Z.conf.
class TestRegistry : public QObject
{
    Q_OBJECT
    const LaunchProfile Profile;

private Q_SLOTS:
    void keyPathMapsToIniFile()
    {
        // The key is Software\Brannick\Zadudur\Yelmot\zt\: Software falls away, the middle parts
        // become folders, and the last part, zt, names the file.
        QCOMPARE(RegistryKeyFile(Profile.RegistryKey, QStringLiteral("/cfg")),
                 QStringLiteral("/cfg/Brannick/Zadudur/Yelmot/zt.conf"));
        // Without a root of its own the store lives in the user's configuration folder.
        QCOMPARE(RegistryKeyFile(Profile.RegistryKey),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brannick/Zadudur/Yelmot/zt.conf"));
    }

    void missingKeyReadsEmptyAndCreatesNothing()
    {
        QTemporaryDir root;
        // QString's == treats null and empty as equal, so this does not tell a missing value from
        // a stored empty one.
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("HotKey"), root.path()), QString());
        QVERIFY(QDir(root.path()).isEmpty());
    }

    void writeCreatesWholePathAndReadsBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("combination") << "Ctrl+Alt+Q";
        QTest::newRow("empty") << "";
        // An unquoted comma makes QSettings read a list, and quotes and semicolons have a meaning
        // of their own in INI text, so this row and the next fail if the value is written
        // unescaped.
        QTest::newRow("comma") << "Shift+,";
        QTest::newRow("unicode and quotes") << "Ctrl+\"ä\" ; x=y";
    }

    void writeCreatesWholePathAndReadsBack()
    {
        QFETCH(QString, value);
        QTemporaryDir root;
        WriteRegString(Profile.RegistryKey, QStringLiteral("HotKey"), value, root.path());
        const QString file = root.path() + QStringLiteral("/Brannick/Zadudur/Yelmot/zt.conf");
        QVERIFY(QFile::exists(file));
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("HotKey"), root.path()), value);
        // The value is a string in [General], readable by any INI reader of QSettings.
        QSettings ini(file, QSettings::IniFormat);
        // toString() converts other types too, so the type needs a check of its own.
        QCOMPARE(ini.value(QStringLiteral("HotKey")).typeId(), QMetaType::QString);
        QCOMPARE(ini.value(QStringLiteral("HotKey")).toString(), value);
    }

    void plainIniTextReadsAsString()
    {
        QTemporaryDir root;
        const QString file = RegistryKeyFile(Profile.RegistryKey, root.path());
        // QFile creates the file but not the folders above it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\nHotKey=ctrl+alt+q\n");
        // Writes are buffered: without the close the reader could find an empty file.
        f.close();
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("HotKey"), root.path()),
                 QStringLiteral("ctrl+alt+q"));
    }

    // Each file as another program leaves it, byte for byte: the store's own cache of what this process
    // wrote plays no part.
    void nonStringValueRaises_data()
    {
        QTest::addColumn<QByteArray>("line");
        // The doubled backslashes reach the file as single ones, which QSettings reads as its own
        // escapes.
        QTest::newRow("integer") << QByteArray("HotKey=@Variant(\\0\\0\\0\\x2\\0\\0\\0*)");
        QTest::newRow("bytes") << QByteArray("HotKey=@ByteArray(\\x1\\x2)");
        // Without quotes QSettings splits this at the comma into the two strings a and b.
        QTest::newRow("list") << QByteArray("HotKey=a, b");
    }

    void nonStringValueRaises()
    {
        QFETCH(QByteArray, line);
        QTemporaryDir root;
        const QString file = RegistryKeyFile(Profile.RegistryKey, root.path());
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\n" + line + "\n");
        f.close();
        try {
            const QString value = ReadRegString(Profile.RegistryKey, QStringLiteral("HotKey"), root.path());
            // Reached only if the read returns; QFAIL records the failure and leaves the function,
            // so the value is shown for diagnosis.
            QFAIL(qPrintable(QStringLiteral("no exception, read %1").arg(value)));
        } catch (const ERegistryException &e) {
            QCOMPARE(e.message(), QStringLiteral("Invalid data type for 'HotKey'"));
        }
    }

    // Saving over an existing file checks it where it lies: a full or read-only temporary folder is no
    // reason for a save to fail.
    void saveNeedsNoTemporaryFolder()
    {
        // Must come before TMPDIR changes, since QTemporaryDir itself is created in the temporary
        // folder.
        QTemporaryDir root;
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", root.filePath(QStringLiteral("no-such-folder")).toLocal8Bit());
        // A failing QCOMPARE returns early; the guard restores TMPDIR then too, or the later cases
        // could not create their folders.
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", saved); });
        WriteRegString(Profile.RegistryKey, QStringLiteral("HotKey"), QStringLiteral("F3"), root.path());
        // The first save creates the file; only this second one meets an existing file.
        WriteRegString(Profile.RegistryKey, QStringLiteral("HotKey"), QStringLiteral("F4"), root.path());
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("HotKey"), root.path()), QStringLiteral("F4"));
        const QString file = RegistryKeyFile(Profile.RegistryKey, root.path());
        // Hidden files count as well, so a leftover whose name starts with a dot is noticed.
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QFileInfo(file).fileName()});
    }

    // A settings file that is a symbolic link (into a dotfiles folder, say) stays one: the file it leads
    // to is the one saved, with its other values, and nothing is left beside either.
    void saveKeepsASymlinkedFile_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("viaSecondLink");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("absolute link") << false << false << true;
        QTest::newRow("relative link") << true << false << true;
        QTest::newRow("link to a link") << false << true << true;
        // The link dangles until the save, which has to create the target through it.
        QTest::newRow("link to a missing file") << true << false << false;
    }

    void saveKeepsASymlinkedFile()
    {
        QFETCH(bool, relative);
        QFETCH(bool, viaSecondLink);
        QFETCH(bool, targetExists);
        QTemporaryDir root;
        const QString file = RegistryKeyFile(Profile.RegistryKey, root.path());
        const QString keyFolder = QFileInfo(file).absolutePath();
        const QString dotfiles = root.filePath(QStringLiteral("dotfiles"));
        const QString target = dotfiles + QStringLiteral("/zt.conf");
        QVERIFY(QDir().mkpath(keyFolder) && QDir().mkpath(dotfiles));
        if (targetExists) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is flushed and closed at the end of this block, before the store opens it.
            f.write("[General]\nOther=kept\n");
        }
        // The key folder lies three levels below the root, so the relative text is
        // ../../../dotfiles/zt.conf.
        QString linkText = relative ? QDir(keyFolder).relativeFilePath(target) : target;
        if (viaSecondLink) {
            const QString second = dotfiles + QStringLiteral("/current.conf");
            QVERIFY(QFile::link(target, second));
            // Replaces the text chosen above, so "relative" has no effect on a row that also sets
            // "viaSecondLink".
            linkText = second;
        }
        QVERIFY(QFile::link(linkText, file));

        WriteRegString(Profile.RegistryKey, QStringLiteral("HotKey"), QStringLiteral("Ctrl+F7"), root.path());
        QVERIFY(QFileInfo(file).isSymLink());
        // symLinkTarget() follows one step only: for a link to a link it must still name
        // current.conf, not zt.conf.
        QCOMPARE(QFileInfo(file).symLinkTarget(),
                 QFileInfo(QDir(keyFolder).absoluteFilePath(linkText)).absoluteFilePath());
        QVERIFY(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink());
        QSettings ini(target, QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("HotKey")).toString(), QStringLiteral("Ctrl+F7"));
        QCOMPARE(ini.value(QStringLiteral("Other")).toString(), targetExists ? QStringLiteral("kept") : QString());
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("HotKey"), root.path()), QStringLiteral("Ctrl+F7"));
        // On Unix, QDir::System also lists broken links, which would otherwise go unseen.
        QCOMPARE(QDir(keyFolder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList {QStringLiteral("zt.conf")});
        QStringList inDotfiles {QStringLiteral("zt.conf")};
        // entryList() sorts by name, so current.conf comes before zt.conf.
        if (viaSecondLink)
            inDotfiles.prepend(QStringLiteral("current.conf"));
        QCOMPARE(QDir(dotfiles).entryList(QDir::Files | QDir::Hidden | QDir::System), inDotfiles);
    }

    void keyThatCannotBeCreatedRaises()
    {
        QTemporaryDir root;
        // A file where a folder of the key path must go.
        QFile blocker(root.path() + QStringLiteral("/Brannick"));
        // A plain file blocks the folder even when the tests run as root, which missing write
        // permission would not.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            WriteRegString(Profile.RegistryKey, QStringLiteral("HotKey"), QStringLiteral("F1"), root.path());
            QFAIL("no exception");
        } catch (const ERegistryException &e) {
            // The message gives the whole key, with Software and the final backslash, not the path
            // of the INI file.
            QCOMPARE(e.message(), QStringLiteral("Failed to create key Software\\Brannick\\Zadudur\\Yelmot\\zt\\"));
        }
    }

    void otherValuesSurviveAWrite()
    {
        QTemporaryDir root;
        const QString file = RegistryKeyFile(Profile.RegistryKey, root.path());
        {
            // The block ends the life of this QSettings, whose destructor writes the value out, so
            // the file exists before the store saves to it.
            QSettings ini(file, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Other"), QStringLiteral("kept"));
        }
        WriteRegString(Profile.RegistryKey, QStringLiteral("HotKey"), QStringLiteral("F2"), root.path());
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("Other"), root.path()), QStringLiteral("kept"));
        QVERIFY(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden).size() == 1);
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
