/*
 * Runs the window that copies the open database to a target the user picks, and keeps the reminder
 * choice. Loading proposes the last target or a default one; saving checks the path, asks before
 * replacing a file, copies with a progress bar and closes only on success. The outcome is left in
 * shared state: gBackup holds the target, gRapSauv the reminder and gModifBase whether changes
 * still await a backup. The second constructor lets another window reuse all this under its own
 * name, texts, size and remembered place.
 */
#include "ui/database/FvaduC.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "base/EtatRapport.h"
#include "app/Fintro.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "db/access/Client.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

namespace {
constexpr int kPointeurAttente = 13;  // arrow and hourglass

// The files the program holds open: a backup must never be written over them.
bool FichierEnUsage(const QString& cible)
{
    return MemeFichier(cible, gFicPath) || MemeFichier(cible, gFicOuvert) ||
           MemeFichier(cible, RepDonnees() + kFrontale) || MemeFichier(cible, gFicSyst);
}
}  // namespace

// The three names serve different ends: the first prefixes the text keys, the second goes into
// error reports and the third prefixes the settings that hold the window's place.
FvaduC::FvaduC(QWidget* parent)
    : FvaduC(QStringLiteral("FvaduC"), QStringLiteral("FVaduC"), QStringLiteral("FvaduC"), 6480, 4200, parent)
{
}

FvaduC::FvaduC(const QString& nom, const QString& module, const QString& prefixeGeometrie, int largeur,
               int hauteur, QWidget* parent)
    : FormBase(nom, QStringLiteral("C"), parent), m_module(module), m_prefixe(prefixeGeometrie),
      m_largeur(largeur), m_hauteur(hauteur)
{
    m_modaleSurFenetre = true;
    setHelpContextID(1042);
    setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    creeControles();
    TailleParDoubleClic();
}

void FvaduC::creeControles()
{
    Etiq1 = new QLabel(this);
    Etiq1->setObjectName(QStringLiteral("Etiq1"));
    SetGeometryTw(Etiq1, 240, 240, 5900, 285);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(ui::Police(QStringLiteral("Tahoma"), 9, true));
    // Tab moves on to the next control instead of entering a tab character in the path.
    Text1->setTabChangesFocus(true);
    // A long path may have no space to break at, so it may wrap at any character.
    Text1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    SetGeometryTw(Text1, 240, 600, 5900, 735);
    Rappel = new QCheckBox(this);
    Rappel->setObjectName(QStringLiteral("Rappel"));
    SetGeometryTw(Rappel, 240, 1500, 4320, 285);
    Changer = new QPushButton(this);
    Changer->setObjectName(QStringLiteral("Changer"));
    SetGeometryTw(Changer, 4740, 1455, 1400, 375);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    SetGeometryTw(Progress, 240, 2100, 5900, 300);
    Sauvegarder = new QPushButton(this);
    Sauvegarder->setObjectName(QStringLiteral("Sauvegarder"));
    SetGeometryTw(Sauvegarder, 1500, 2760, 1500, 435);
    Annuler = new QPushButton(this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    SetGeometryTw(Annuler, 3360, 2760, 1500, 435);
    FormName = new QLabel(nom(), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 5160, 3360, 975, 225);
    FormName->hide();

    // The default button: Enter saves, also from the target box, which would
    // take it as a line break (Escape is the frame's: the Annuler button).
    for (int touche : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // Return and the keypad's Enter are separate keys in Qt, so each needs its own shortcut.
        auto* raccourci = new QShortcut(QKeySequence(touche), this);
        connect(raccourci, &QShortcut::activated, this, &FvaduC::Entree);
    }
    Text1->installEventFilter(this);
    connect(Changer, &QPushButton::clicked, this, &FvaduC::Changer_Click);
    // The clicked signal comes from the user's action only; setting the box in Form_Load does not
    // write gRapSauv back.
    connect(Rappel, &QCheckBox::clicked, this, &FvaduC::Rappel_Click);
    connect(Sauvegarder, &QPushButton::clicked, this, &FvaduC::Sauvegarder_Click);
    connect(Annuler, &QPushButton::clicked, this, &FvaduC::Annuler_Click);
}

void FvaduC::Entree()
{
    // Goes through the button, so the keyboard follows the same path as the mouse. With no
    // database open the button is disabled and Enter does nothing.
    if (Sauvegarder->isEnabled())
        Sauvegarder->click();
}

bool FvaduC::eventFilter(QObject* objet, QEvent* e)
{
    // Qt offers the key as a ShortcutOverride before sending the KeyPress. Accepting the offer
    // keeps the window's shortcut from firing as well, and saving only on the KeyPress makes one
    // keystroke start one backup.
    if (objet == Text1 && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (e->type() == QEvent::KeyPress)
                Entree();
            e->accept();
            return true;
        }
    }
    return FormBase::eventFilter(objet, e);
}

QString FvaduC::Cle(const char* suffixe) const
{
    // The window's name makes the key: "FvaduC" and "0298lab" give "FvaduC0298lab". A window with
    // another name therefore reads its own set of texts.
    return nom() + QLatin1String(suffixe);
}

void FvaduC::Form_Load()
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Etiq1->setText(Lire_Lang(Cle("0298lab")));
    Changer->setText(Lire_Lang(Cle("0520btn")));
    Rappel->setText(Lire_Lang(Cle("0300lab")));
    Sauvegarder->setText(Lire_Lang(Cle("0008btn")));
    Annuler->setText(Lire_Lang(Cle("0302btn")));
    if (gInfoBulles) {
        Text1->setToolTip(Lire_Lang(Cle("0992tip")));
        Changer->setToolTip(Lire_Lang(Cle("0996tip")));
        Rappel->setToolTip(Lire_Lang(Cle("0994tip")));
        Sauvegarder->setToolTip(Lire_Lang(Cle("0998tip")));
        Annuler->setToolTip(Lire_Lang(Cle("1002tip")));
    }
    // Called after the common texts are set, so a text set there replaces the common one.
    ChargeTextesPropres();
    FormName->setVisible(gModeDev);
    ui::SetWindowSizeTw(this, m_largeur, m_hauteur);

    // Without a database name there is nothing to copy: the target is emptied and saving is
    // disabled. Otherwise the last target is proposed again, and the default is worked out only
    // when there is none.
    if (!vb::Trim(gBaseLib).isEmpty()) {
        QString cible = gBackup.trimmed();
        if (cible.isEmpty())
            cible = CibleSauvegardeDefaut(gFicPath, vb::Trim(gBaseLib));
        Text1->setPlainText(cible);
        Text1->selectAll();
        Sauvegarder->setEnabled(true);
    } else {
        Text1->clear();
        Sauvegarder->setEnabled(false);
    }
    Rappel->setChecked(gRapSauv == QLatin1String("OUI"));

    // The controls are registered while the window has its design size, the one their positions
    // were laid out for; the remembered place is read only after that.
    m_ControlPos.Init(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Annuler, Changer, Etiq1, Rappel, Sauvegarder, Text1,
                                                      Progress, FormName})
        m_ControlPos.AddProp(w);
    EnregistreControlesPropres();
    Redimensionnable(m_largeur, m_hauteur);
    ChargeGeometrieSauvegarde();
}

void FvaduC::ChargeGeometrieSauvegarde()
{
    setWindowState(Qt::WindowNoState);
    // Read with bounds: what is no place or size gives the design size, centred.
    const QRect r = PlaceGardee(this, m_prefixe + QStringLiteral("Top"), m_prefixe + QStringLiteral("Left"),
                                m_prefixe + QStringLiteral("Height"), m_prefixe + QStringLiteral("Width"),
                                m_hauteur, m_largeur);
    // Only noted here; Form_Activate moves the window there once it is shown.
    m_haut = r.top();
    m_gauche = r.left();
}

void FvaduC::Form_Activate()
{
    // A window whose state is not 0 is left where it is.
    if (controlpos::EtatFenetre(this) == 0)
        ui::MoveWindowTw(this, m_gauche, m_haut);
}

bool FvaduC::Form_QueryUnload()
{
    // The position is read only in state 0; in another state the one noted at load is saved again.
    if (controlpos::EtatFenetre(this) == 0) {
        m_haut = ui::WindowTopTw(this);
        m_gauche = ui::WindowLeftTw(this);
    }
    try {
        Setting_Save(gSetting, m_prefixe + QStringLiteral("Top"), QString::number(m_haut));
        Setting_Save(gSetting, m_prefixe + QStringLiteral("Width"), QString::number(ui::WindowWidthTw(this)));
        Setting_Save(gSetting, m_prefixe + QStringLiteral("Height"),
                     QString::number(ui::WindowHeightTw(this)));
        Setting_Save(gSetting, m_prefixe + QStringLiteral("Left"), QString::number(m_gauche));
        // An open settings record set is run again so that it sees the values just written.
        if (gEtatSetting.Ouvert != 0)
            gEtatSetting.Rs->Requery();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

void FvaduC::Changer_Click()
{
    const QFileInfo actuelle(vb::Trim(Text1->toPlainText()));
    // The dialog starts from the typed path only if that path is absolute and its folder exists,
    // else from the home folder.
    const QString depart = actuelle.isAbsolute() && actuelle.absoluteDir().exists()
                               ? actuelle.absoluteFilePath()
                               : QDir::homePath();
    const QString choix =
        ui::GetSaveFileName(Etiq1->text(), depart, FiltreDialogue(Lire_Lang(Cle("0398mes")), 2));
    // A cancelled dialog gives an empty name, and the typed target stays. Nothing is written to
    // disk before Sauvegarder.
    if (!choix.isEmpty())
        Text1->setPlainText(choix);
}

void FvaduC::Rappel_Click()
{
    MajRappel();
}

void FvaduC::MajRappel()
{
    gRapSauv = Rappel->isChecked() ? QStringLiteral("OUI") : QStringLiteral("NON");
}

void FvaduC::Sauvegarder_Click()
{
    // The checks run from the text alone to the disk, and each one that fails leaves the window
    // open with the target as typed.
    const QString cible = Text1->toPlainText().trimmed();
    // A line break inside a name is never meant.
    if (cible.contains(u'\n') || cible.contains(u'\r')) {
        MessageErreurFichier(52);
        return;
    }
    // A relative path would depend on the current folder of the program, so it is refused.
    if (CheminRelatif(cible)) {
        AffMessage(Lire_Lang(Cle("1006mes"), {{QStringLiteral("|1"), cible}}), ui::vbExclamation);
        return;
    }
    if (FichierEnUsage(cible)) {
        AffMessage(Lire_Lang(Cle("1004mes")), ui::vbExclamation);
        return;
    }
    const int32_t numero = TestFichier(cible);
    // 0 means that the target exists and 53, file not found, that the name is free. Other numbers
    // are reported and stop the backup. No is the default answer, so a stray Enter replaces
    // nothing.
    if (numero == 0) {
        // An existing target is replaced only once the new copy is complete.
        if (ui::MsgBox(Lire_Lang(Cle("0304mes"), {{QStringLiteral("|1"), cible}}),
                       ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, TitreMessage()) != ui::vbYes)
            return;
    } else if (numero != 53) {
        MessageErreurFichier(numero);
        return;
    }
    // A copy that failed was reported: the state and the window stay for another try.
    if (CopyFile(gFicPath, cible) != 0)
        return;
    // Reached only after a complete copy: a failed or refused one changes neither the remembered
    // target nor the mark of pending changes.
    gBackup = cible;
    MajRappel();
    gModifBase = QStringLiteral("0");
    Unload();
}

void FvaduC::MessageErreurFichier(int32_t numero)
{
    ui::MsgBox(Lire_Lang(Cle("0396mes"), {{QStringLiteral("|1"), QString::number(numero)},
                                          {QStringLiteral("|2"), DescriptionErreurFichier(numero)}}),
               ui::vbCritical, TitreMessage());
}

// Returns 0 on success, else an error number already reported to the user, so the caller only has
// to stop.
int32_t FvaduC::CopyFile(const QString& source, const QString& cible)
{
    gSourisAvant = static_cast<int16_t>(ui::MousePointer());
    ui::SetMousePointer(kPointeurAttente);
    // A failed attempt leaves the bar part way, and the window stays open for another one.
    Progress->setValue(0);
    try {
        // The callback receives the amount done first, while Progression takes the total first.
        CopieBase(source, cible,
                  [this](qint64 fait, qint64 total) { Progress->setValue(Progression(total, fait)); });
    } catch (const std::exception& e) {
        const auto* err = dynamic_cast<const vb::Error*>(&e);
        // An error without a number of its own becomes 75, so a failure can never be taken for the
        // 0 of success.
        const int32_t numero = err && err->number != 0 ? static_cast<int32_t>(err->number) : 75;
        Rapport_Erreur(e, m_module, QStringLiteral("CopyFile"), cible, QString(), QStringLiteral("TrtErr"), 0,
                       QStringLiteral("Sauvegarde"));
        ui::SetMousePointer(gSourisAvant);
        return numero;
    }
    ui::SetMousePointer(gSourisAvant);
    return 0;
}

void FvaduC::Annuler_Click()
{
    // The reminder choice is kept even when the backup is given up.
    MajRappel();
    // After the backup command, the changes are still to be backed up at quit.
    gModifBase = gModifBase == QLatin1String("S") ? QStringLiteral("1") : QStringLiteral("a");
    Unload();
}

void FvaduC::Affiche()
{
    FvaduC fenetre;
    fenetre.Load();
    ui::ShowModal(&fenetre);
    fenetre.Unload();
    // Still "S" here means that neither button settled the matter, as when the window was closed
    // another way; the changes then stay marked as to be backed up.
    if (gModifBase == QLatin1String("S"))
        gModifBase = QStringLiteral("1");
}
