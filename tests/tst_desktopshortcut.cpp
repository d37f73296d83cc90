#include "DesktopShortcutFixture.h"
#include "LaunchProfile.h"
#include "Mywinex.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace ShortcutFixture;

Q_DECLARE_METATYPE(Shortcut)
Q_DECLARE_METATYPE(Install)
Q_DECLARE_METATYPE(RunFrom)
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Copy)

// The installer over temporary desktop and program folders, with a small script as running executable.
class TestDesktopShortcut : public QObject
{
    Q_OBJECT
    const LaunchProfile Profile;

    // One start of the installer. Root writes whatever the permission bits say: as root the unwritable
    // cases run in a child whose own mount namespace has the program folder read-only, which refuses root too.
    static void runInstall(bool unwritable, const QString &desktop, const QString &programFiles, const QString &exe)
    {
        if (!unwritable || ::geteuid() != 0) {
            InstallDesktopShortcut(desktop, programFiles, exe);
            return;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                     QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && "
                                    "exec \"$@\""),
                     QStringLiteral("sh"), programFiles, QCoreApplication::applicationFilePath(),
                     QStringLiteral("--install"), desktop, programFiles, exe});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    static QImage resourceIcon() { return QImage(QStringLiteral(":/ICON/MAINICON")); }

    // The entry at `path` launches exactly `target` and shows the application icon.
    static void verifyEntry(const QString &path, const QString &target, const QString &icon)
    {
        const QFileInfo info(path);
        QVERIFY2(info.isFile(), qPrintable(path));
        QVERIFY(info.permissions().testFlag(QFile::ExeOwner));
        const auto keys = ReadEntry(path);
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("TamberlyOrrinath"));
        QCOMPARE(keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
        QCOMPARE(ParseExec(keys.value(QStringLiteral("Exec"))), QStringList {target});
        QCOMPARE(keys.value(QStringLiteral("Icon")), icon);
        const QImage image(icon);
        QCOMPARE(image.size(), QSize(64, 64));
        QCOMPARE(image, resourceIcon());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(!resourceIcon().isNull()); }

    void installation_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<Shortcut>("shortcut");
        QTest::addColumn<Install>("install");
        QTest::addColumn<bool>("writable"); // program files and install folder, for the user
        QTest::addColumn<RunFrom>("from");
        QTest::addColumn<Target>("target");
        QTest::addColumn<Copy>("copy");
        QTest::addColumn<bool>("repeats"); // the second start installs again

        QTest::newRow("first start") << true << Shortcut::None << Install::None << true << RunFrom::Elsewhere
                                     << Target::InstallCopy << Copy::New << false;
        QTest::newRow("no desktop folder") << false << Shortcut::None << Install::None << true << RunFrom::Elsewhere
                                           << Target::None << Copy::Absent << false;
        QTest::newRow("shortcut already there") << true << Shortcut::File << Install::OldCopy << true
                                                << RunFrom::Elsewhere << Target::None << Copy::Old << false;
        QTest::newRow("install folder cannot be made") << true << Shortcut::None << Install::None << false
                                                       << RunFrom::Elsewhere << Target::None << Copy::Absent << false;
        QTest::newRow("install folder not writable") << true << Shortcut::None << Install::OldCopy << false
                                                     << RunFrom::Elsewhere << Target::RunningExe << Copy::Old << false;
        QTest::newRow("started from the install copy")
            << true << Shortcut::None << Install::OldCopy << true << RunFrom::InstallCopy << Target::InstallCopy
            << Copy::Old << false;
        QTest::newRow("started through a link to the install copy")
            << true << Shortcut::None << Install::OldCopy << true << RunFrom::LinkToInstallCopy << Target::InstallCopy
            << Copy::Old << false;
        QTest::newRow("started from the packaged copy")
            << true << Shortcut::None << Install::Packaged << false << RunFrom::InstallCopy << Target::InstallCopy
            << Copy::Old << false;
        QTest::newRow("older copy replaced") << true << Shortcut::None << Install::OldCopy << true << RunFrom::Elsewhere
                                             << Target::InstallCopy << Copy::New << false;
        QTest::newRow("directory named like the shortcut") << true << Shortcut::Directory << Install::None << true
                                                           << RunFrom::Elsewhere << Target::None << Copy::New << true;
    }

    void installation()
    {
        QFETCH(bool, desktop);
        QFETCH(Shortcut, shortcut);
        QFETCH(Install, install);
        QFETCH(bool, writable);
        QFETCH(RunFrom, from);
        QFETCH(Target, target);
        QFETCH(Copy, copy);
        QFETCH(bool, repeats);

        QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/zorvek-shortcut-XXXXXX"));
        QVERIFY(tmp.isValid());
        const QString root = tmp.path();
        const QString desk = root + QStringLiteral("/desk");
        const QString programFiles = root + QStringLiteral("/pf");
        const QString installDir = programFiles + QStringLiteral("/TamberlyOrrinath");
        const QString copyPath = installDir + QStringLiteral("/Zorvek");
        const QString entryPath = desk + QStringLiteral("/TamberlyOrrinath.desktop");
        const QString data = root + QStringLiteral("/data");
        const auto open = QFile::Permissions(0x7777);
        const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther;
        // Only the folders under test refuse writing.
        QVERIFY(QFile::setPermissions(root, readOnly | QFile::WriteOwner));
        QVERIFY(QDir(root).mkdir(QStringLiteral("bin")) && QDir(root).mkdir(QStringLiteral("pf"))
                && QDir(root).mkdir(QStringLiteral("data")));
        QVERIFY(QFile::setPermissions(data, open));
        if (desktop) {
            QVERIFY(QDir(root).mkdir(QStringLiteral("desk")));
            QVERIFY(QFile::setPermissions(desk, open));
        }
        if (shortcut == Shortcut::File)
            QVERIFY(WriteExecutable(entryPath, "[Desktop Entry]\nType=Application\nName=kept\nExec=/bin/false\n"));
        if (shortcut == Shortcut::Directory)
            QVERIFY(QDir(desk).mkdir(QStringLiteral("TamberlyOrrinath.desktop")));
        if (install != Install::None) {
            QVERIFY(QDir(programFiles).mkdir(QStringLiteral("TamberlyOrrinath")));
            QVERIFY(WriteExecutable(copyPath, OldCopy));
            if (install == Install::Packaged)
                QVERIFY(QFile::copy(QStringLiteral(":/ICON/MAINICON"), installDir + QStringLiteral("/Zorvek.png")));
            QVERIFY(QFile::setPermissions(installDir, writable ? open : readOnly));
        }
        QVERIFY(QFile::setPermissions(programFiles, writable ? open : readOnly));
        QString exe = root + QStringLiteral("/bin/run");
        QVERIFY(WriteExecutable(exe, RunningExe));
        if (from == RunFrom::InstallCopy)
            exe = copyPath;
        if (from == RunFrom::LinkToInstallCopy) {
            exe = root + QStringLiteral("/bin/link");
            QVERIFY(QFile::link(copyPath, exe));
        }
        // Give the tree back to its owner for removal, also when not running as root.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(programFiles, open);
            QFile::setPermissions(installDir, open);
        });
        const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(data));

        const auto before = Snapshot(root);
        runInstall(!writable, desktop ? desk : root + QStringLiteral("/no-desktop"), programFiles, exe);
        if (QTest::currentTestFailed())
            return;
        const auto afterFirst = Snapshot(root);

        switch (target) {
        case Target::None:
            QVERIFY(!QFileInfo(entryPath).isFile() || shortcut == Shortcut::File);
            break;
        case Target::InstallCopy:
            verifyEntry(entryPath, copyPath, installDir + QStringLiteral("/Zorvek.png"));
            break;
        case Target::RunningExe:
            verifyEntry(entryPath, exe, data + QStringLiteral("/icons/hicolor/64x64/apps/Zorvek.png"));
            break;
        }
        if (QTest::currentTestFailed())
            return;
        switch (copy) {
        case Copy::Absent:
            QVERIFY(!QFileInfo::exists(installDir));
            break;
        case Copy::Old: // the very same file: not deleted, replaced or rewritten
            QCOMPARE(afterFirst.value(copyPath), before.value(copyPath));
            break;
        case Copy::New:
            QCOMPARE(ReadAll(copyPath), RunningExe);
            QVERIFY(QFileInfo(copyPath).isExecutable());
            break;
        }
        if (shortcut == Shortcut::File)
            QCOMPARE(afterFirst, before);
        if (shortcut == Shortcut::Directory)
            QVERIFY(QDir(entryPath).isEmpty());
        // Nothing half-written is left behind.
        const auto listed = [](const QString &dir) {
            return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        };
        if (QFileInfo::exists(entryPath))
            QCOMPARE(listed(desk), QStringList {QStringLiteral("TamberlyOrrinath.desktop")});
        const QStringList installed = listed(installDir);
        for (const QString &file : installed)
            QVERIFY2(file == QLatin1String("Zorvek") || file == QLatin1String("Zorvek.png"), qPrintable(file));

        // The second start.
        if (repeats)
            QVERIFY(WriteExecutable(copyPath, OldCopy));
        const auto beforeSecond = Snapshot(root);
        runInstall(!writable, desktop ? desk : root + QStringLiteral("/no-desktop"), programFiles, exe);
        if (repeats)
            QCOMPARE(ReadAll(copyPath), RunningExe);
        else
            QCOMPARE(Snapshot(root), beforeSecond);
    }

    // Whatever the target's name, the entry's Exec runs exactly that file: checked with a parser of the
    // Desktop Entry rules, by running what it yields, and through gio's own launcher.
    void execRunsExactlyTheTarget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << QStringLiteral("run  me now ");
        QTest::newRow("single quotes") << QStringLiteral("it's 'quoted'");
        QTest::newRow("double quotes") << QStringLiteral("say \"hi\"");
        QTest::newRow("backslashes") << QStringLiteral("back\\slash \\\\two\\");
        QTest::newRow("dollar signs") << QStringLiteral("$HOME ${PATH} $(false)");
        QTest::newRow("back quotes") << QStringLiteral("`false` x`");
        QTest::newRow("percent signs") << QStringLiteral("100% %f %u %%");
        QTest::newRow("all together") << QStringLiteral("a 'b' \"c\" \\d $e `f` %g ;#&|<>*?~()=");
        QTest::newRow("not ascii") << QStringLiteral("启动 é");
    }

    void execRunsExactlyTheTarget()
    {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString desk = tmp.filePath(QStringLiteral("desk"));
        const QString folder = tmp.filePath(name + QStringLiteral(".d"));
        QVERIFY(QDir().mkdir(desk) && QDir().mkdir(folder));
        const QString target = folder + QLatin1Char('/') + name;
        const QString marker = tmp.filePath(QStringLiteral("marker"));
        QVERIFY(WriteExecutable(target, "#!/bin/sh\nprintf '%s' \"$0\" >\"$ZORVEK_MARKER\"\n"));

        QVERIFY(CreateDesktopShortcut(Profile.DisplayName, target, desk));
        const QString entry = desk + QStringLiteral("/TamberlyOrrinath.desktop");
        const QStringList argv = ParseExec(ReadEntry(entry).value(QStringLiteral("Exec")));
        QCOMPARE(argv, QStringList {target});

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVEK_MARKER"), marker);
        env.remove(QStringLiteral("DISPLAY"));
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(argv.first(), argv.mid(1));
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(ReadAll(marker)), target);

        // GLib looks up the program of the Exec value before expanding %%, so it refuses an entry whose
        // path holds a % (it then launches nothing); the rules above are the ones that bind.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty(),
                 "gio is missing (libglib2.0-bin, tools/deps.sh)");
        if (name.contains(QLatin1Char('%')))
            return;
        QVERIFY(QFile::remove(marker));
        QProcess launch;
        launch.setProcessEnvironment(env);
        launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
        QVERIFY(launch.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        QTRY_COMPARE(QString::fromUtf8(ReadAll(marker)), target);
    }

    // A control character cannot be carried by an entry: no shortcut rather than one that runs
    // something else. A running path with one still installs, since the shortcut names the copy.
    void controlCharactersRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("newline") << QStringLiteral("run\nme");
        QTest::newRow("carriage return") << QStringLiteral("run\rme");
        QTest::newRow("tab") << QStringLiteral("run\tme");
        QTest::newRow("escape") << QStringLiteral("run\x1bme");
    }

    void controlCharactersRefused()
    {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        const QString desk = tmp.filePath(QStringLiteral("desk"));
        const QString programFiles = tmp.filePath(QStringLiteral("pf"));
        QVERIFY(QDir().mkdir(desk) && QDir().mkdir(programFiles));
        const QString exe = tmp.filePath(name);
        QVERIFY(WriteExecutable(exe, RunningExe));
        const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(tmp.filePath(QStringLiteral("data"))));

        QVERIFY(!CreateDesktopShortcut(Profile.DisplayName, exe, desk));
        QVERIFY(QDir(desk).isEmpty());

        InstallDesktopShortcut(desk, programFiles, exe);
        const QString copy = programFiles + QStringLiteral("/TamberlyOrrinath/Zorvek");
        QCOMPARE(ParseExec(ReadEntry(desk + QStringLiteral("/TamberlyOrrinath.desktop")).value(QStringLiteral("Exec"))),
                 QStringList {copy});
    }

    // Where a session bus is known, gio is asked to mark the entry trusted, without waiting for it.
    void entryMarkedTrustedThroughGio()
    {
        QTemporaryDir tmp;
        const QString bin = tmp.filePath(QStringLiteral("bin"));
        const QString desk = tmp.filePath(QStringLiteral("desk"));
        QVERIFY(QDir().mkdir(bin) && QDir().mkdir(desk));
        const QString record = tmp.filePath(QStringLiteral("gio-args"));
        QVERIFY(WriteExecutable(bin + QStringLiteral("/gio"),
                                "#!/bin/sh\nprintf '%s\\n' \"$@\" >\"" + QFile::encodeName(record) + "\"\n"));
        const ScopedEnv path("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS",
                            "unix:path=" + QFile::encodeName(tmp.filePath(QStringLiteral("no-bus"))));

        QVERIFY(CreateDesktopShortcut(Profile.DisplayName, QStringLiteral("/bin/true"), desk));
        const QString entry = desk + QStringLiteral("/TamberlyOrrinath.desktop");
        QTRY_COMPARE(QString::fromUtf8(ReadAll(record)),
                     QStringLiteral("set\n") + entry + QStringLiteral("\nmetadata::trusted\ntrue\n"));
    }
};

int main(int argc, char *argv[])
{
    // The child mode, started by the test in its read-only mount.
    if (argc == 5 && qstrcmp(argv[1], "--install") == 0) {
        InstallDesktopShortcut(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]), QFile::decodeName(argv[4]));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestDesktopShortcut test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopshortcut.moc"
