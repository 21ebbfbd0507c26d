/*
 * Tests for the application configuration built from a program folder and a per-user data folder,
 * both inside a temporary folder. TConfig works out the data, database and library folders,
 * portable mode and the system file names. Its typed option groups, fetched with GetOptions, read
 * each value from the ini file and write every change straight back to it. The cases cover the
 * defaults, the parsing of stored integers and Booleans, the %PATH% macro, the scrambled proxy
 * password and the errors for unknown groups or property indexes. A separate test checks
 * UserPrivateFolder, which makes or refuses a per-user folder depending on what already exists at
 * its path.
 */
#include "TestFiles.h"
#include "shell/Config.h"
#include "shell/PrivateFolder.h"
#include "shell/VarnelError.h"
#include "shell/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An option group under section "None" with no properties that TConfig never registers, so
// GetOptions must refuse it. ClassName supplies the name that appears in the error.
class TUnregisteredOptions final : public TBaseOptions
{
public:
    static constexpr const char *ClassName = "TUnregisteredOptions";
    TUnregisteredOptions(TIniFile &ini, const QString &programFolder)
        : TBaseOptions(ini, QStringLiteral("None"), {}, programFolder)
    {
    }
};

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;
    // The program folder, the per-user data root and the ini file inside Varnel under that root
    // mirror a per-user installation.
    QString ProgramFolder() const { return FDir->filePath(QStringLiteral("opt/varnel")); }
    QString AppData() const { return FDir->filePath(QStringLiteral("home/.local/share")); }
    std::unique_ptr<TConfig> MakeConfig() const { return std::make_unique<TConfig>(ProgramFolder(), AppData()); }
    QString IniFile() const { return AppData() + QStringLiteral("/Varnel/varnel.ini"); }
    void WriteIni(const QByteArray &content) const
    {
        // init makes only the program folder, so the data folder must be created before an ini can
        // be planted there.
        QDir().mkpath(AppData() + QStringLiteral("/Varnel"));
        QVERIFY(WriteTestFile(IniFile(), content));
    }

private Q_SLOTS:
    // The user's private folder: made 0700; one of the user's own made private; refused when it is a link, a
    // file, or another user's (that one only where the test may give a folder away, as root).
    void privateFolder_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("missing") << QString() << QString();
        QTest::newRow("the user's own, open to others") << QStringLiteral("open folder") << QString();
        QTest::newRow("a link to another folder") << QStringLiteral("link") << QStringLiteral("symbolic link");
        QTest::newRow("a file") << QStringLiteral("file") << QStringLiteral("no folder");
        QTest::newRow("another user's") << QStringLiteral("other user") << QStringLiteral("belongs to another user");
    }

    void privateFolder()
    {
        QFETCH(QString, planted);
        QFETCH(QString, refusal);
        QTemporaryDir base;
        // The private folder's name carries the current uid.
        const QString folder = base.filePath(QStringLiteral("varnel-%1").arg(::getuid()));
        if (planted == u"open folder") {
            QVERIFY(QDir().mkpath(folder));
            // The folder is opened to everyone, so the test shows UserPrivateFolder tightening an
            // existing folder of the user's own to 0700.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        } else if (planted == u"link") {
            QVERIFY(QDir().mkpath(base.filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(base.filePath(QStringLiteral("elsewhere")), folder));
        } else if (planted == u"file") {
            QVERIFY(WriteTestFile(folder, "x"));
        } else if (planted == u"other user") {
            // Handing a folder to another uid needs root, so this row is skipped for other users.
            if (::getuid() != 0)
                QSKIP("only root can give a folder to another user");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        }
        if (refusal.isEmpty()) {
            // On success the result is the named subfolder inside the per-user folder.
            QCOMPARE(UserPrivateFolder(QStringLiteral("varnel-firebird"), base.path()),
                folder + QStringLiteral("/varnel-firebird"));
            for (const QString &made : QStringList {folder, folder + QStringLiteral("/varnel-firebird")}) {
                struct stat info {};
                // lstat is used so that a link is not followed: both folders must be real folders
                // with mode 0700 owned by the current user.
                QVERIFY(::lstat(QFile::encodeName(made).constData(), &info) == 0);
                QCOMPARE(int(info.st_mode & 07777), 0700);
                QCOMPARE(info.st_uid, ::getuid());
            }
            return;
        }
        try {
            UserPrivateFolder(QString(), base.path());
            QFAIL("the folder was taken");
        } catch (const EVarnelError &error) {
            // The error must name both the reason and the refused path.
            QVERIFY2(error.Message().contains(refusal) && error.Message().contains(folder), qPrintable(error.Message()));
        }
        // Nothing is created inside the folder a planted link points to.
        QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("elsewhere/varnel-firebird"))));
    }

    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        // Every config test starts from a new tree that has only the program folder.
        QVERIFY(QDir().mkpath(ProgramFolder()));
    }

    void foldersOfAPerUserInstallation()
    {
        const auto config = MakeConfig();
        QVERIFY(!config->Portable());
        // ProgramFolder ends with a delimiter, while DataFolder does not.
        QCOMPARE(config->ProgramFolder(), ProgramFolder() + u'/');
        QCOMPARE(config->DataFolder(), AppData() + QStringLiteral("/Varnel"));
        // The database folder already exists once the configuration has been constructed.
        QVERIFY(QFileInfo(config->DatabaseFolder()).isDir());
        QCOMPARE(config->DatabaseFolder(), AppData() + QStringLiteral("/Varnel/Database"));
        QCOMPARE(config->IniFileName(), IniFile());
        QCOMPARE(config->GetSystemFileName(TVarnelSystemFile::sfDBFileName), AppData() + QStringLiteral("/Varnel/Database/varnel.gdb"));
        QCOMPARE(config->GetSystemFileName(TVarnelSystemFile::sfColumnsStore), AppData() + QStringLiteral("/Varnel/columns.ini"));
        QCOMPARE(config->GetSystemFileName(TVarnelSystemFile::sfDBUpdateFile), AppData() + QStringLiteral("/Varnel/update.sql"));
        QCOMPARE(config->GetSystemFileName(TVarnelSystemFile::sfLibraryPath), AppData() + QStringLiteral("/Varnel/Library"));
        QCOMPARE(config->GetSystemFileName(TVarnelSystemFile::sfPresets), AppData() + QStringLiteral("/Varnel/presets.cxml"));
        // A first start makes the library folder and the settings file that names it.
        QVERIFY(!QFileInfo::exists(IniFile()));
        config->CreateLibraryFolder();
        QVERIFY(QFileInfo(AppData() + QStringLiteral("/Varnel/Library")).isDir());
        QVERIFY(ReadTestFile(IniFile()).contains("LibraryPath="));
    }

    void portableModeLooksBesideTheProgramAndCreatesNothing()
    {
        // An empty uselocaldata file beside the program is enough to switch to portable mode.
        QVERIFY(WriteTestFile(ProgramFolder() + QStringLiteral("/uselocaldata"), {}));
        QVERIFY(WriteTestFile(ProgramFolder() + QStringLiteral("/varnel.ini"), "[Window]\nFormTop=7\n"));
        const auto config = MakeConfig();
        QVERIFY(config->Portable());
        QCOMPARE(config->DataFolder(), ProgramFolder());
        QCOMPARE(config->IniFileName(), ProgramFolder() + QStringLiteral("/varnel.ini"));
        // In portable mode the settings come from the varnel.ini beside the program.
        QCOMPARE(config->GetOptions<TWindowOptions>().FormTop(), 7);
        QCOMPARE(config->GetSystemFileName(TVarnelSystemFile::sfDBFileName), ProgramFolder() + QStringLiteral("/Database/varnel.gdb"));
        config->CreateLibraryFolder();
        // Portable mode creates neither the database nor the library folder, nor anything under
        // the per-user root.
        QVERIFY(!QFileInfo::exists(ProgramFolder() + QStringLiteral("/Database")));
        QVERIFY(!QFileInfo::exists(ProgramFolder() + QStringLiteral("/Library")));
        QVERIFY(!QFileInfo::exists(AppData()));
    }

    void everyPropertyReadsItsDefaultWithoutAnIniFile()
    {
        const auto config = MakeConfig();
        const auto &proxy = config->GetOptions<TProxyOptions>();
        QCOMPARE(proxy.Proxy(), QString());
        QCOMPARE(proxy.Port(), 0);
        QCOMPARE(proxy.Pass(), QString());
        QCOMPARE(proxy.UseIESettings(), false);
        const auto &last = config->GetOptions<TLastOptions>();
        QCOMPARE(last.LastTemplateTitle(), QStringLiteral("Thin Solid Films"));
        QCOMPARE(last.LastPaper(), 0);
        QCOMPARE(last.GInfoIndx(), 0);
        const auto &other = config->GetOptions<TOtherOptions>();
        QCOMPARE(other.CheckForUpdates(), true);
        QCOMPARE(other.FastWordInsertion(), true);
        QVERIFY(other.UpdateInfoURL().endsWith(QStringLiteral("/update/varnel.info")));
        const auto &path = config->GetOptions<TPathOptions>();
        QCOMPARE(path.LibraryPath(), QStringLiteral("/"));
        QCOMPARE(path.DBFilePath(), QString());
        const auto &viewer = config->GetOptions<TViewerOptions>();
        QCOMPARE(viewer.ExeName(), QString());
        QCOMPARE(viewer.Params(), QStringLiteral("-restrict -zoom \"fit width\""));
        const auto &window = config->GetOptions<TWindowOptions>();
        QCOMPARE(window.FormTop(), 100);
        QCOMPARE(window.FormLeft(), 100);
        QCOMPARE(window.FormWidth(), 900);
        QCOMPARE(window.FormHeight(), 780);
        QCOMPARE(window.SplitterVJ(), 20);
        QCOMPARE(window.SplitterG(), 40);
        QCOMPARE(window.SplitterGH(), 50);
        QCOMPARE(window.WideModeS(), false);
        // Reading every default still leaves no ini file behind.
        QVERIFY(!QFile::exists(config->IniFileName()));
    }

    void storedValuesAreRead_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("formTop");
        QTest::addColumn<bool>("wideModeJ");
        QTest::newRow("plain") << QByteArray("FormTop=12\nWideModeJ=1") << 12 << true;
        // A value that does not parse as an integer falls back to the default, here FormTop 100.
        QTest::newRow("not a number reads the default") << QByteArray("FormTop=abc\nWideModeJ=0") << 100 << false;
        // Booleans are read as integers, so any non-zero value is true. The text True is no
        // integer and gives the default, false.
        QTest::newRow("Boolean 2 is true") << QByteArray("WideModeJ=2") << 100 << true;
        QTest::newRow("Boolean True reads the default") << QByteArray("WideModeJ=True") << 100 << false;
        // Hexadecimal is accepted with either prefix: 0x1F reads as 31 and $10 as 16.
        QTest::newRow("hexadecimal with 0x") << QByteArray("FormTop=0x1F") << 31 << false;
        QTest::newRow("hexadecimal with $") << QByteArray("FormTop=$10") << 16 << false;
        QTest::newRow("negative") << QByteArray("FormTop=-20") << -20 << false;
        // 4294967296 is 2^32, which does not fit in 32 bits, so the default is read.
        QTest::newRow("beyond 32 bits reads the default") << QByteArray("FormTop=4294967296") << 100 << false;
        QTest::newRow("empty value reads the default") << QByteArray("FormTop=") << 100 << false;
        QTest::newRow("trailing garbage reads the default") << QByteArray("FormTop=12px") << 100 << false;
    }

    void storedValuesAreRead()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, formTop);
        QFETCH(bool, wideModeJ);
        WriteIni("[Window]\n" + ini + "\n");
        const auto config = MakeConfig();
        QCOMPARE(config->GetOptions<TWindowOptions>().FormTop(), formTop);
        QCOMPARE(config->GetOptions<TWindowOptions>().WideModeJ(), wideModeJ);
    }

    void pathMacro_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read"); // "<P>" stands for the program folder with its trailing delimiter
        // The stored text is %PATH%\data.gdb. The macro becomes the program folder with its
        // trailing delimiter and the backslash after it is dropped, so the result is the program
        // folder followed by data.gdb.
        QTest::newRow("backslash after the macro collapses") << QStringLiteral("%PATH%\\data.gdb") << QStringLiteral("<P>data.gdb");
        // The macro matches in any letter case and is replaced at every occurrence in the value.
        QTest::newRow("any letter case, every occurrence") << QStringLiteral("%path%a;%Path%/b") << QStringLiteral("<P>a;<P>b");
        QTest::newRow("no macro is untouched") << QStringLiteral("C:\\\\x\\\\y") << QStringLiteral("C:\\\\x\\\\y");
        // A server-style path without the macro comes back unchanged.
        QTest::newRow("server name is untouched") << QStringLiteral("db-host/3051:/srv/lib.fdb") << QStringLiteral("db-host/3051:/srv/lib.fdb");
    }

    void pathMacro()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        WriteIni("[Path]\nDBFilePath=" + stored.toUtf8() + "\n");
        const auto config = MakeConfig();
        // The row's placeholder is swapped for the real program folder, delimiter included.
        const QString expected = read.replace(QStringLiteral("<P>"), config->ProgramFolder());
        QCOMPARE(config->GetOptions<TPathOptions>().DBFilePath(), expected);
        // The database file name follows DBFilePath when it is set.
        QCOMPARE(config->GetSystemFileName(TVarnelSystemFile::sfDBFileName), expected);
    }

    void writesGoToTheFileAtOnce()
    {
        const auto config = MakeConfig();
        auto &window = config->GetOptions<TWindowOptions>();
        window.SetFormTop(-5);
        window.SetWideModeG(true);
        config->GetOptions<TViewerOptions>().SetParams(QStringLiteral("-restrict -zoom \"fit width\""));
        config->GetOptions<TPathOptions>().SetLastBackupFolder(QStringLiteral("%PATH%backups"));
        // Each setter writes at once. Sections appear in the order of their first write with a
        // blank line between them, a value equal to its default is still written, and %PATH% is
        // stored as given, not expanded.
        QCOMPARE(ReadTestFile(IniFile()), QByteArray("[Window]\nFormTop=-5\nWideModeG=1\n\n[Viewer]\nParams=-restrict -zoom \"fit width\"\n\n"
                                                "[Path]\nLastBackupFolder=%PATH%backups\n"));
        // A second configuration on the same file (another process) sees the change without any cache.
        const auto other = MakeConfig();
        // A second TConfig on the same file reads the value written by the first.
        QCOMPARE(other->GetOptions<TWindowOptions>().FormTop(), -5);
        window.SetFormTop(33);
        // A later write by the first configuration is visible to the second straight away, because
        // reads go to the file each time.
        QCOMPARE(other->GetOptions<TWindowOptions>().FormTop(), 33);
    }

    void proxyPasswordIsStoredScrambled()
    {
        const auto config = MakeConfig();
        auto &proxy = config->GetOptions<TProxyOptions>();
        proxy.SetPass(QStringLiteral("abc"));
        // The stored text differs from the typed one, and Pass gives the typed form back.
        QCOMPARE(ReadTestFile(IniFile()), QByteArray("[Proxy]\nPass=fgh\n"));
        QCOMPARE(proxy.Pass(), QStringLiteral("abc"));
        // A password whose scrambled form looks like "%PATH%" is no path and comes back as it was typed.
        const QString tricky = UnscramblePassword(QStringLiteral("%PATH%x\\\\y"));
        proxy.SetPass(tricky);
        QCOMPARE(proxy.Pass(), tricky);
        // An empty password also round-trips as empty.
        proxy.SetPass(QString());
        QCOMPARE(proxy.Pass(), QString());
    }

    void libraryFolderIsNeverTheRoot()
    {
        const auto config = MakeConfig();
        auto &path = config->GetOptions<TPathOptions>();
        QCOMPARE(path.LibraryPath(), QStringLiteral("/"));
        // When LibraryPath is still the root, LibraryFolder uses the data folder's Library
        // subfolder and stores it in LibraryPath, as the next line reads back.
        QCOMPARE(config->LibraryFolder(), AppData() + QStringLiteral("/Varnel/Library/"));
        QCOMPARE(path.LibraryPath(), AppData() + QStringLiteral("/Varnel/Library/"));
        path.SetLibraryPath(QStringLiteral("/data/papers/"));
        // A library path set explicitly is returned as it stands.
        QCOMPARE(config->LibraryFolder(), QStringLiteral("/data/papers/"));
    }

    void errorsOfTheRegistry()
    {
        const auto config = MakeConfig();
        try {
            config->GetOptions<TUnregisteredOptions>();
            QFAIL("an unregistered group must raise");
        } catch (const EVarnelError &error) {
            // The message is compared verbatim, with the class name appended directly after the
            // word group.
            QCOMPARE(error.Message(), QStringLiteral("Unregistered option groupTUnregisteredOptions"));
        }
        try {
            // Index 16 lies beyond the properties of the window group and raises instead of
            // reading.
            config->GetOptions<TWindowOptions>().GetInteger(16);
            QFAIL("an index beyond the group must raise");
        } catch (const EVarnelError &error) {
            QCOMPARE(error.Message(), QStringLiteral("TVadiConfig. Property 16 does not exists"));
        }
        // A negative index raises too, and so does a setter.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, config->GetOptions<TProxyOptions>().SetString(-1, QString()));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
