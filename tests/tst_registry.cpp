#include "Exceptions.h"
#include "LaunchProfile.h"
#include "Mywinex.h"

#include <QDir>
#include <QFile>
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
        QCOMPARE(RegistryKeyFile(Profile.RegistryKey, QStringLiteral("/cfg")),
                 QStringLiteral("/cfg/Brannick/Zadudur/Yelmot/zt.conf"));
        // Without a root of its own the store lives in the user's configuration folder.
        QCOMPARE(RegistryKeyFile(Profile.RegistryKey),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brannick/Zadudur/Yelmot/zt.conf"));
    }

    void missingKeyReadsEmptyAndCreatesNothing()
    {
        QTemporaryDir root;
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("HotKey"), root.path()), QString());
        QVERIFY(QDir(root.path()).isEmpty());
    }

    void writeCreatesWholePathAndReadsBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("combination") << "Ctrl+Alt+Q";
        QTest::newRow("empty") << "";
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
        QCOMPARE(ini.value(QStringLiteral("HotKey")).typeId(), QMetaType::QString);
        QCOMPARE(ini.value(QStringLiteral("HotKey")).toString(), value);
    }

    void plainIniTextReadsAsString()
    {
        QTemporaryDir root;
        const QString file = RegistryKeyFile(Profile.RegistryKey, root.path());
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\nHotKey=ctrl+alt+q\n");
        f.close();
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("HotKey"), root.path()),
                 QStringLiteral("ctrl+alt+q"));
    }

    void nonStringValueRaises_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("integer") << QVariant(42);
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2));
        QTest::newRow("list") << QVariant(QStringList {QStringLiteral("a"), QStringLiteral("b")});
    }

    void nonStringValueRaises()
    {
        QFETCH(QVariant, stored);
        QTemporaryDir root;
        const QString file = RegistryKeyFile(Profile.RegistryKey, root.path());
        {
            QSettings ini(file, QSettings::IniFormat);
            ini.setValue(QStringLiteral("HotKey"), stored);
        }
        try {
            ReadRegString(Profile.RegistryKey, QStringLiteral("HotKey"), root.path());
            QFAIL("no exception");
        } catch (const ERegistryException &e) {
            QCOMPARE(e.message(), QStringLiteral("Invalid data type for 'HotKey'"));
        }
    }

    void keyThatCannotBeCreatedRaises()
    {
        QTemporaryDir root;
        // A file where a folder of the key path must go.
        QFile blocker(root.path() + QStringLiteral("/Brannick"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            WriteRegString(Profile.RegistryKey, QStringLiteral("HotKey"), QStringLiteral("F1"), root.path());
            QFAIL("no exception");
        } catch (const ERegistryException &e) {
            QCOMPARE(e.message(), QStringLiteral("Failed to create key Software\\Brannick\\Zadudur\\Yelmot\\zt\\"));
        }
    }

    void otherValuesSurviveAWrite()
    {
        QTemporaryDir root;
        const QString file = RegistryKeyFile(Profile.RegistryKey, root.path());
        {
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
