#pragma once
// The steps of a cellar's opening and what they share; for this library's
// files only. In the order Ouvrir_Base runs them.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <vector>

#include "db/cellar/Ouverture.h"

namespace adodb {
class Connection;
class FileInspector;
}

namespace ouverture {

// Shows the hourglass and puts the pointer back at the end of the scope.
struct Sablier {
    Sablier();
    ~Sablier();
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// A name quoted for the engine's statements.
QString Ident(const QString& nom);
// A sentence of the opening (section MVadu1) with its values.
QString TexteCave(const char* cle, const QString& un, const QString& deux = {});
// The answer to a question of the opening, the hourglass set aside meanwhile.
int Question(const QString& texte);
// The opening refused by a step of it: the key and values (|2, |3, |4) of its sentence.
struct RefusOuverture {
    QString cle, detail, troisieme, quatrieme;
};
// What an upgrade of the cellar opened leaves to tell once it is open.
QStringList& AvisApresOuverture();
// An opening under way: what the reading of the pages finds is told after it.
bool& OuvertureEnCours();
// The last file found sound when read whole (settings key).
inline const QString kCaveLue = QStringLiteral("CaveLue");

// 1. Inspection: why a named file cannot be reached (0 when it can).
int ErreurAcces(const QString& chemin);
// 2. The file as the checks read it: a database of the engine, no journal
// beside it that its writers did not make alone, a save cut short undone,
// the tables of a cellar, in the mode every connection uses. False with the
// key and details of the message to show (no key: the user answered No).
// annulee: a save cut short was undone.
bool FichierPret(const QString& chemin, QString& cle, QString& detail, QString& troisieme, bool& annulee);
// A journal, log or index beside a file that one who may not write the file
// made, or may change: false with the key and details of the opening's
// refusal (the side file, who may have written it).
bool SansFichierEtranger(const QString& fichier, QString& cle, QString& cote, QString& qui);
// 3. The check of its design and pages, with the user's answer for foreign
// triggers; false with the key and details of the message (no key: told
// already, or nothing to tell). A cellar unchanged since it was read whole
// gets its number columns in differe: its pages are read after its opening.
bool CaveDeConfiance(const QString& chemin, QString& cle, QString& detail, QString& troisieme,
                     std::optional<std::vector<ControleCave::Nombres>>& differe);
// 4. Its workgroup file (SecuriteDe: a backup's for its private copy), when
// it has one, can serve; false with the key of the message, the workgroup
// file and why it cannot.
bool SecuriteUtilisable(const QString& cave, QString& cle, QString& fichier, QString& raison);
// 4'. A server cellar's design, brought up to date before its tables are read:
// as the address's user, and again as the user who logs in, before his rights
// are read (VerifieDesignConnecte, gVerifieDesignServeur), raising RefusOuverture.
// A cellar held by others past the wait asks whether to wait again; given
// up, the refusal has no key (told already).
bool SchemaServeurAJour(const QString& adresse, RefusOuverture& refus);
void VerifieDesignConnecte(adodb::Connection& cnx, const QString& adresse);
// 5. The main connection on the front database, links pointing at the cellar.
void ConnecteFrontale();
// 6. An older file's design brought up to date before its families open
// (Ouvrir_Tables); raises RefusOuverture when it cannot be.
void MetAJourFichier(const QString& fichier, int32_t proprietaire);
// Once open: what the opening tells the cellar's administrator when others
// may have replaced the cellar or its workgroup file (its folder writable by
// them without the sticky bit, a workgroup file of another user's, or one
// they may write). The program's sentences; none for a sound folder. A
// backup's private copy: the backup's folder and workgroup file, which is
// the cellar's: it belongs to the owner of a cellar file beside the backup.
QStringList AvisRemplacement(const QString& cave);
// 7. The reading of every page of a cellar (also on the background check's
// thread: no text of the language file is read).
ConstatPages LitPages(adodb::FileInspector& f, const std::vector<ControleCave::Nombres>& nombres);

}  // namespace ouverture
