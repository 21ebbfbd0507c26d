// The backup archive reader: a restore of any bytes given as an archive (entries, their names and sizes, the
// list files and records inside), into a library made once. Nothing may be written outside the library folder.
#include "FuzzSupport.h"
#include "exchange/Backup.h"
#include "library/DataModule.h"
#include "shell/VarnelError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::StartApplication();
    static QTemporaryDir folder;
    static Fuzz::TSilentPrompts prompts;
    static const QString library = folder.filePath(QStringLiteral("Library")) + u'/';
    static TdmMain dm(prompts, [] { return library; });
    static const bool created = [] {
        dm.SetDBFileName(folder.filePath(QStringLiteral("Database/varnel.gdb")));
        return dm.CreateDatabase();
    }();
    if (!created)
        __builtin_trap();
    const QString archive = folder.filePath(QStringLiteral("input.vbk"));
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        __builtin_trap();
    file.close();
    try {
        RestoreLibrary(dm, prompts, archive, library);
    } catch (const EVarnelError &) {
        // a clear error is a good answer to a bad archive
    }
    // The folder holds the library's own folders and files only.
    for (const QString &name : QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden))
        if (name != u"Library" && name != u"Database" && name != u"input.vbk")
            __builtin_trap();
    if (!dm.Connected())
        __builtin_trap();
    return 0;
}
