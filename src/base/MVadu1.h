#pragma once
// Program-wide state set by the start routine, the window stack and the small
// helpers used everywhere.
#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <cstdint>

class QWidget;

// Window stack: entry 0 is the main window; gNivPile is the index of the top.
inline constexpr int kPileTaille = 31;
extern QString gPile[kPileTaille];
extern int16_t gNivPile;

extern QString gRepAppli;     // program folder, ending in "/"
extern QString gFicDemande;   // cellar named on the command line, opened at start
extern QString gLangueChoix;  // chosen language name, as kept in "Language"
extern QString gLangue;       // language in effect
extern QString strFormTrt;    // current section of the language file
extern QString gFicLang;      // full path of the language file
extern QString gVersion;      // "08.03.0120" padded to 12 characters
extern QString gTitreAppli;   // program title with version
extern bool gLogin;
extern bool gFermMenu;
extern QString gFmtDate;  // "U" month first, "E" day first
extern bool gModeDev;
extern QString gSiteWeb;
extern QString gBmpPath;
extern int32_t gNbLignesEtat;
extern QString gModeEtat;
extern QString gFiltreBoire;
extern QString gFmtExp;
extern QString gFicPath;
extern QString gNomBase;
extern QString gUtilisateur;
extern QString gMotPasse;
extern bool gInfoBulles;
extern bool gPlan;
extern bool gCoupon;
extern bool gRappels;
extern bool gMesCnf;
extern bool gAbrege;
extern bool gRedimActif;

// Version of the program.
inline constexpr int kVersionMajeure = VADU_VERSION_MAJOR;
inline constexpr int kVersionMineure = VADU_VERSION_MINOR;
inline constexpr int kRevision = VADU_VERSION_REVISION;

// The status the program ends with when the start routine says so (1 when
// the running instance could not take the file asked for).
extern int gCodeSortie;

void Titre_Appli();
// The title of every window and dialog: its name first, then the open
// cellar as captions name it, in quotes and in its own case (none when no
// cellar is open), what the window adds (an owner, a currency), and the
// program's name and version last.
QString TitreFenetre(const QString& nom, const QString& suite = {});
// The same naming the cellar given (one being opened) instead of the open one.
QString TitreFenetreCave(const QString& nom, const QString& cave, const QString& suite = {});
// Gives a window that title and keeps its name for the boxes it shows.
void Intitule(QWidget* fenetre, const QString& nom, const QString& suite = {});
// The name Intitule gave a window ("" when none).
QString NomIntitule(const QWidget* fenetre);
// The name a window's title leads with: its text in the section [Titres]
// of the language file.
QString NomFenetre(const QString& fenetre);
// The title of a message box: the name of the window it speaks for (the
// active one, or the one given) with the cellar and the program; over a
// window that has no name of its own (the main window), the program's name
// and the cellar.
QString TitreMessage(const QWidget* fenetre = nullptr);
// The same while the cellar named cave is worked on closed (a compaction):
// its boxes named as once it is open.
QString TitreMessageCave(const QString& cave);
// The program's window made active last: a box shown while no window is active
// (the question before it just closed) is titled after it while it is shown.
void RetientFenetreActive(QWidget* fenetre);
// The user's temporary folder for work files, ending in "/"; "" when unavailable.
QString TempPath();
void Echange(int16_t& a, int16_t& b);

// Background picture of the main window, in the program folder.
inline const QString kImageFond = QStringLiteral("CHATEAU.JPG");
// Loads the background picture named by chemin; a file that is not a picture
// makes chemin the program folder's picture. A null pixmap when none loads.
QPixmap ImageFond(QString& chemin);

// The maker's site address (kept scrambled in the program).
QString SiteWeb();

// Steps of the start routine, separately testable.
QString ChoixLangue(const QString& valeurLanguage, uint16_t idLangueSysteme);
QString OrdreDate();
QString FormatVersion(int majeure, int mineure, int revision);
// Language id of the user's language, as the system would give it.
uint16_t IdLangueUtilisateur();
// The program folder: VADU_HOME when set, else the executable's folder, or,
// when the program is installed, the shared folder of its read-only files.
QString DossierProgramme();
// Where the user's front database, workgroup file and sample live: the
// program folder when the program runs from it (VADU_HOME, a build folder),
// else $XDG_DATA_HOME/Vadu8/ (by default ~/.local/share/Vadu8/).
QString DossierDonnees();
// The folder of the user's files for the program folder in use (gRepAppli):
// DossierDonnees() for the installed one, else the program folder itself.
QString RepDonnees();
// Copies into the data folder what is missing there of the program folder's
// workgroup file and front database, and each of its samples once: at the
// first start (no front database yet), or at the first start of the release
// that brings it; the settings' kCleExemplesOfferts keeps those given. ""
// when done, else the reason.
QString PrepareDossierDonnees(const QString& programme, const QString& donnees);
// The settings' key of the samples given to the data folder, "/" between.
inline const QString kCleExemplesOfferts = QStringLiteral("SamplesOffered");
// The file name of the sample cellar made in the language of that language
// file (its key Mdb2 1966fic, a plain name of a cellar), else kBaseExemple.
QString NomBaseExemple(const QString& fichierLangue);
// The sample cellars the language files of that folder name, kBaseExemple first.
QStringList NomsBasesExemple(const QString& dossier);
// The sample cellar of the data folder in the session's language (gFicLang),
// or the one of kBaseExemple when the data folder lacks it.
QString CheminBaseExemple();
// A sample cellar of the data folder, in whichever language and letter case.
bool EstBaseExemple(const QString& chemin);
// The session's sample when chemin is a sample of the data folder: the sample
// speaks the language of the session; chemin otherwise.
QString ExempleDeLaSession(const QString& chemin);
// The cellar the start opens: the last one this program opened. A build
// folder's program and the installed one share the settings file: the last
// cellar is kept with the program folder of the program that opened it, and
// another program's is not followed; one kept by an earlier release is not
// followed into another program's folder (a folder holding a front database,
// not this program's data folder). The session's sample instead.
QString DerniereCave();
// The cellar just opened is the last one, of this program. A backup looked
// at is not: the last cellar stays the one before.
void NoteDerniereCave(const QString& chemin);
// The settings' key of the program folder that opened the last cellar, and
// that cellar ("\n" between): FicPath saved alone by another program (an
// earlier release) no longer matches it.
inline const QString kCleDerniereCaveDe = QStringLiteral("FicPathProgram");
// The cellar named by the command line (the first argument that is no
// option, or any after "--"), made absolute; "" when none.
QString FichierDemande(const QStringList& arguments);
