#pragma once

#include "Exports.h"

#include <QString>

#include <functional>

class TdmMain;
class TUserPrompts;

// The backup archive: a ZIP file holding the style, group folder, group member and journal lists under
// "_Data\", one RIS record per paper, named by its file name (its place in the library folder on an "L1" line),
// and, with withFiles, the papers' files present in the library folder under "_Files\" and their place.
// Written to a temporary file beside fileName and renamed when complete, so a failed backup never leaves half
// an archive under the name. Raises EVarnelError with the reason.
void BackupLibrary(TdmMain &dm, const QString &fileName, const TProgress &progress = {}, bool withFiles = true,
    const QString &libraryFolder = QString());

// Replaces the library by the archive's content, the papers' files it holds put at their places in
// libraryFolder, then syncs the local-file flags. The archive is read whole first (its files into a folder of
// their own inside libraryFolder): a file that is no backup, a missing list, a damaged entry or one larger than
// any library writes raises EVarnelError and changes nothing. Entry names are only matched, never used as
// paths. Records that cannot be restored are reported once, with the reason for each.
void RestoreLibrary(TdmMain &dm, TUserPrompts &prompts, const QString &fileName, const QString &libraryFolder,
    const TProgress &progress = {});

// The warning for a library whose last restore did not finish (the program was stopped or crashed while the
// library was being replaced): which library is there now and where the one before it is kept. Empty when the
// last restore finished or none was made.
QString InterruptedRestoreNotice(const QString &dbFileName);

// Puts a new library in the place of dm's: a seeded library is made under a temporary name beside it and filled
// by build (dm works on it meanwhile); only when that succeeded is the old library kept as a copy
// (KeptCopyName) and the new one renamed into its place, and dm attached to it. Anything that fails, or a stop
// before the rename, leaves the old library as it was (dm attached to it again). Refused (EVarnelError) while
// another program has the library open, and for a library on a server. Works also when dm could not open the
// old library (a damaged file). Returns the copy's name.
QString ReplaceLibrary(TdmMain &dm, const std::function<void()> &build);

// A new, seeded library in place of dm's (ReplaceLibrary with nothing to add); returns the kept copy's name.
QString EmptyDatabase(TdmMain &dm);

// Where the replaced library is kept: "<name>.bak" beside it, replacing an older copy, unless a stopped restore
// of an older version named that copy as the library before it: then "<name>.1.bak", ".2.bak"..., the first free.
QString KeptCopyName(const QString &database);

// Sets every paper's local-file flag from whether its file is in the library folder; a paper without a stored
// extension gets its default place stored with the flag.
void SyncLocalFiles(TdmMain &dm, const QString &libraryFolder);
