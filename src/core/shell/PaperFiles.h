#pragma once

#include <QString>

struct TPaperRecord;
class TUserPrompts;

// Where a paper's full-text file lives in the library folder: a folder named after its journal (and, for a
// journal article, its volume) and a file name digested from the journal and paper titles.

// Every character that cannot stand in a file name (control characters and "*/:<>?\| plus the double quote)
// becomes a blank.
QString SanitizeFileName(const QString &text);

// 32 upper-case hex digits of the MD5 of a followed by b in UTF-8. (Libraries of older versions digested 7-bit
// text, every letter beyond ASCII one "?"; their papers keep the names stored with them.)
QString MD5Hex(const QString &a, const QString &b);

// The folder a journal's files live in, below the library folder.
QString JournalFolderName(const QString &journalTitle);

// The folder relative to the library folder, with a trailing "/".
QString PaperFolder(const TPaperRecord &paper);
QString PaperFileName(const TPaperRecord &paper);

// Assigns the paper its default place: Ext becomes ".pdf" when empty, Folder and FileName are recomputed;
// returns the full path under libraryFolder. (Storing a paper gives it a name no other paper holds; see
// TdmMain::UpdatePaper.)
QString PaperFullPath(const QString &libraryFolder, TPaperRecord &paper);

// Where the paper's file is: its stored Folder, FileName and Ext (".pdf" when none is stored), or, for a paper
// never stored, where PaperFullPath would place it. Everything that reads a paper's file goes by this.
QString PaperPath(const QString &libraryFolder, const TPaperRecord &paper);

// Moves (or with keepOriginal copies) a full-text file into the library as the paper's file: Ext from the
// file, the paper's stored place (the default place for a paper not stored yet, beside any file already there),
// an older file of the paper replaced; on success the paper is local and, unless kept, the file gone from where
// it was. The paper's own library file given again stays where it is. False when the file is missing or could
// not be copied (the older file is then left as it was).
bool MoveIntoLibrary(const QString &libraryFolder, TPaperRecord &paper, const QString &file, bool keepOriginal);

// Whether a path relative to the library folder ("Wear/12/NAME.pdf", as a backup names a paper's place) stays
// inside it: "/" between parts, none of them empty, "." or "..", none holding a control character or any of
// \:*?"<>|.
bool IsSafeRelativePath(const QString &path);

// The full path from the stored Folder, FileName and Ext, recomputing nothing.
QString StoredPaperPath(const QString &libraryFolder, const TPaperRecord &paper);

// "Smith, J. Appl. Phys. (12-1999)" for an article, "Smith, Title (1999)" for any other type, sanitised. A name
// that would not fit a file name of 255 bytes with the extension (a long title in a non-Latin script) is cut
// and given the digest of the whole name, so two long names never become one.
QString MakeExportFileName(const TPaperRecord &paper);

// Copies the paper's library file into targetFolder under its export name, replacing an existing file. A
// failure is reported through prompts and the routine returns normally; returns true when the copy was made.
bool CopyPaperFileTo(
    TPaperRecord &paper, const QString &libraryFolder, const QString &targetFolder, TUserPrompts &prompts);
