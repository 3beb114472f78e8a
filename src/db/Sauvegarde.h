#pragma once
// Compaction of a database file and the copies made of it: the safety copy
// beside the file and the backups the user makes to a target of his choice.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <sys/types.h>

// Copies the file to its path + ".bak" (an earlier copy is replaced), with the
// file's owner or group and mode. A failure is reported; false then.
bool DB_Backup(const QString& chemin, bool message);
// The same for a file in another program's write-ahead mode, copied as it is
// with its journal (path + ".bak-wal"), without opening it as a database
// (which would turn it into the program's mode first).
bool CopieSecuriteTelleQuelle(const QString& chemin);
// Compacts the database file in place, after its safety copy; the file must
// not be open in the program. The compacted file is made beside it and keeps
// its owner where the user may give it, else its group, and its mode: a file
// that would leave its group is refused before anything is written. A link is
// followed: the file it names is replaced in its own folder. Every failure is
// reported; false then, the file as it was.
bool CompacteDB(const QString& chemin, bool message);

// The maintenance of a cellar on a server: its tables vacuumed and analysed
// by the server, for the owner of its database (others are told the server
// does it by itself). Failures reported; false then, or when not allowed.
bool CompacteCaveServeur(const QString& adresse, bool message);

// The compaction command: closes the database, compacts the data file and the
// front database through the program folder, and connects again. False when
// a step failed (each failure reported).
bool Compactage();

// Removes what a killed copy or compaction of an instance left in a folder:
// the temporaries of copies nobody writes any more and an unused "Temp.mdb".
void NettoieTemporaires(const QString& dossier);

// Whether a file can be read: 0, 53 when it does not exist, another run-time
// error number otherwise.
int32_t TestFichier(const QString& chemin);
// The run-time's description of a file error number.
QString DescriptionErreurFichier(int32_t numero);
// Writes a whole file or leaves the target as it was; empty, or the user's
// sentence naming the file ("Disk full: <path>" and the like).
QString EcritFichierEntier(const QString& chemin, const QByteArray& octets);
// Two paths naming one existing file (links included).
bool MemeFichier(const QString& a, const QString& b);
// Position of the progress bar once `ecrit` of `total` bytes are copied.
int Progression(qint64 total, qint64 ecrit);
// Copies a database file through the engine's online backup, a few pages at
// a time, others saving between the steps (a change by another program starts
// the copy over); the target appears only once complete. A target it replaces
// keeps its mode, and its owner where the user may give it, else its group; a
// new target takes the source's mode, and its group when it lies beside it;
// one that cannot keep that group is refused before anything is written. With
// `nouveau` the target is any new file under the umask. A target that is the
// source is refused, a target that is a link writes the file it names.
// `bloc(copied, total)` is called after every step. Raises vb::Error.
// From a server address, the copy is a cellar file made from the server
// cellar's rows (a backup), in the target's place once whole.
void CopieBase(const QString& source, const QString& cible,
               const std::function<void(qint64, qint64)>& bloc = {}, bool nouveau = false);
// The backup of a server cellar as a cellar file (source address, target
// file, progress), made by the copy of cellars, which sets it.
using SauvegardeServeurFn =
    std::function<void(const QString&, const QString&, const std::function<void(qint64, qint64)>&)>;
SauvegardeServeurFn& SauvegardeServeur();
// Whether a backup of the cellar runs now, in this process or another: the
// copy holds a lock of its own on a byte of the cellar's lock file, which goes
// with the copy or with its process, and leaves no file behind.
bool SauvegardeEnCours(const QString& cave);
// The permission bits of a new file under the process's umask.
mode_t ModeNouveauFichier();
// The user's documents folder (xdg-user-dir DOCUMENTS), else his home.
QString DossierDocuments();
// Where a file dialog of the cellar ficPath opens: its folder, unless it is
// the program's own hidden one or a server's; else the documents folder.
QString DossierPropose(const QString& ficPath);
// The proposed backup of a data file: its folder, its name ending in "mbk";
// of a server cellar, the documents folder and its database's name.
QString CibleSauvegardeDefaut(const QString& ficPath, const QString& baseLib);
// A backup is looked at, never written: the opening works on a private copy
// of it (with its journal, when a save was cut short in it), made anew in the
// work folder under the same name; its path, empty when it could not be made.
QString CopieDeRegard(const QString& sauvegarde);
// The path to remember for the cellar open at that path: the backup itself
// for its private copy, the path otherwise.
QString CheminARetenir(const QString& chemin);
// The private copies of the backups looked at go, with the files made beside
// them (the engine's, a safety copy); one the program still has open stays.
void RetireCopiesDeRegard();
// A path that names no folder from the root (and no drive): "cave.mbk", "x/y".
bool CheminRelatif(const QString& chemin);
// "Label (*.a)|*.a|..." as a file-dialog filter, the entry `indice` (from 1) first.
QString FiltreDialogue(const QString& liste, int indice);
