/*
 * Runs two supplier dialogs over one set of boxes: Fvadu7 creates a supplier, and Fvadu71 derives
 * from it to modify an existing one. Both fill the boxes, check that a type and a name are given
 * and that the name is free, then copy the boxes into a record and write it. The type chosen
 * travels through the shared gTypFou, set by the type list's handlers and read by CopieBoites. The
 * modify dialog also keeps the supplier as first read, to merge the user's changes with the row
 * stored at the time of saving.
 */
#include "ui/refdata/Fvadu7.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <tuple>
#include <vector>

#include "app/EcritureReprise.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/Saisie.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Fournisseur.h"
#include "db/access/TypFou.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "ui/refdata/FenetreRef.h"

using ui::SetGeometryTw;

// Outcome of the new-supplier dialog: "1" once a supplier is saved, "9" when it closes without a
// save. The modify dialog leaves it alone.
QString gFouEnregistre = QStringLiteral("9");

namespace {
constexpr int kLargeurFvadu7 = 9705;
constexpr int kHauteurFvadu7 = 4680;
}  // namespace

// The name is a parameter so that Fvadu71 can pass its own while sharing this layout.
Fvadu7::Fvadu7(const QString& nom, QWidget* parent)
    : FenetreRef(nom, QString(), parent, kLargeurFvadu7, kHauteurFvadu7)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    auto etiquette = [this](QLabel*& l, const char* n, int t) { l = Etiquette(n, 120, t, 2160, 330); };
    auto boite = [this](QLineEdit*& b, const char* n, int l, int t, int w) { b = Boite(n, l, t, w, 330); };
    etiquette(Label6, "Label6", 240);
    LTyp = new QComboBox(this);
    LTyp->setObjectName(QStringLiteral("LTyp"));
    LTyp->setEditable(true);
    // Text typed by the user must not enter the list by itself; Ajouter_TypFou adds it after the
    // question is answered.
    LTyp->setInsertPolicy(QComboBox::NoInsert);
    SetGeometryTw(LTyp, 2400, 240, 4800, 330);
    etiquette(Label1, "Label1", 690);
    boite(Nom, "Nom", 2400, 690, 4800);
    etiquette(Label2, "Label2", 1140);
    boite(Adr, "Adr", 2400, 1140, 4800);
    etiquette(Label3, "Label3", 1590);
    boite(CPo, "CPo", 2400, 1590, 1200);
    boite(Vil, "Vil", 3720, 1590, 3480);
    etiquette(Label4, "Label4", 2040);
    boite(Tel, "Tel", 2400, 2040, 2340);
    boite(Fax, "Fax", 4860, 2040, 2340);
    etiquette(Label5, "Label5", 2490);
    boite(Obs, "Obs", 2400, 2490, 6960);
    // The tint marks the two fields that SaisieComplete refuses to leave empty.
    for (QWidget* w : std::initializer_list<QWidget*>{LTyp, Nom})
        w->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));
    OK = new QPushButton(this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    OK->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    SetGeometryTw(OK, 2400, 3180, 1800, 480);
    Annul = new QPushButton(this);
    Annul->setObjectName(QStringLiteral("Annul"));
    Annul->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    SetGeometryTw(Annul, 7560, 3180, 1800, 480);
    setTabOrder(LTyp, Nom);
    // The activated signal comes from a choice made by the user, not from setCurrentIndex, so code
    // that moves the index has to load gTypFou itself.
    connect(LTyp, &QComboBox::activated, this, [this] { LTyp_Click(); });
    // Leaving the type list with a text typed there.
    connect(LTyp->lineEdit(), &QLineEdit::editingFinished, this, &Fvadu7::Ajouter_TypFou);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Annul, &QPushButton::clicked, this, &Fvadu7::Annul_Click);
    setBoutonDefaut(OK);
    setBoutonAnnuler(Annul);
}

void Fvadu7::Form_Load()
{
    Intitule(this, Lire_Lang(cle("0754tit")), Client_Noms());
    Label6->setText(Lire_Lang(cle("0744lab")));
    Label1->setText(Lire_Lang(cle("1288lab")));
    Label2->setText(Lire_Lang(cle("0556lab")));
    Label3->setText(Lire_Lang(cle("0748lab")));
    Label4->setText(Lire_Lang(cle("0750lab")));
    Label5->setText(Lire_Lang(cle("0752lab")));
    OK->setText(Lire_Lang(cle("0150btn")));
    Annul->setText(Lire_Lang(cle("0302btn")));
    if (gInfoBulles) {
        const std::pair<QWidget*, const char*> bulles[] = {
            {LTyp, "0942tip"}, {Nom, "0944tip"}, {Adr, "0946tip"}, {CPo, "0948tip"}, {Vil, "0950tip"},
            {Tel, "0952tip"},  {Fax, "0954tip"}, {Obs, "0956tip"}, {OK, "0914tip"},  {Annul, "0906tip"}};
        for (const auto& [w, k] : bulles)
            w->setToolTip(Lire_Lang(cle(k)));
    }
    {
        // Signals are blocked while the list is emptied and filled, and the index ends at -1, so
        // no type counts as chosen until the user picks one.
        const QSignalBlocker bloque(LTyp);
        ui::ComboSink sink(LTyp);
        sink.Clear();
        ListeTFo(sink);
        LTyp->setCurrentIndex(-1);
    }
    // The new-supplier dialog shares the page of the supplier card.
    setHelpContextID(1017);
    Dimensionne();
}

// Loads into gTypFou the type whose label is shown, so that CopieBoites finds its id there. With
// no row chosen, gTypFou keeps its former content.
void Fvadu7::LTyp_Click()
{
    if (LTyp->currentIndex() < 0)
        return;
    gTypFou.TFoLib = LTyp->currentText();
    TypFou_FindByLib(gTypFou);
}

// Settles the text typed in the type list: empty text is ignored, a known label is selected, and
// an unknown one is created if the user agrees. On each path that chooses a type, gTypFou ends up
// holding it.
void Fvadu7::Ajouter_TypFou()
{
    // Enter, then the focus leaving for the question, finish the same edit twice.
    if (m_ajoutTypeEnCours)
        return;
    QString texte = vb::Trim(LTyp->currentText());
    LTyp->setEditText(texte);
    if (texte.isEmpty())
        return;
    // Labels are cut to 32 characters before the search, so the text searched for is the text that
    // would be stored: a label of 40 characters is looked up by its first 32.
    texte = texte.left(32);
    // MatchFixedString ignores case, so a label typed in lower case finds the entry written with a
    // capital and no second type is created.
    const int trouve = LTyp->findText(texte, Qt::MatchFixedString);
    if (trouve >= 0) {
        if (LTyp->currentIndex() != trouve) {
            const QSignalBlocker bloque(LTyp);
            LTyp->setCurrentIndex(trouve);
        }
        TypFou_FindByLib(gTypFou);
        LTyp_Click();
        return;
    }
    ui::Beep();
    const char* question = m_modif ? "0746mes" : "0768mes";
    const QString t = Lire_Lang(cle(question), {{QStringLiteral("|1"), texte}}) + Lire_Lang(cle("0170mes")) + u'\n' +
                      Lire_Lang(cle("0174mes"));
    m_ajoutTypeEnCours = true;
    const int reponse = ui::MsgBox(t, ui::vbYesNo | ui::vbQuestion, TitreMessage());
    m_ajoutTypeEnCours = false;
    // After a refusal the typed text stays in the box, and SaisieComplete will turn it down
    // because it does not match the selected row.
    if (reponse != ui::vbYes) {
        TypFou_FindByLib(gTypFou);
        return;
    }
    Rec_TypFou type;
    type.TFoLib = texte;
    try {
        // Added meanwhile (by another program): that one is chosen.
        TypFou_FindByLib(type);
        // A non-zero Fin means the search found no such type. The record is then reset and given
        // its label again, so that nothing left by the search goes into the new row.
        if (gEtatTypFou.Fin != 0) {
            type = {};
            type.TFoLib = texte;
            TypFou_AddNew(type);
        }
    } catch (const std::exception& e) {
        AffMessage(TexteErreurUtilisateur(e), ui::vbExclamation);
        LTyp->setFocus();
        return;
    }
    // From here gTypFou is the type found or created; CopieBoites will take TFo_Id from it.
    gTypFou = type;
    const QSignalBlocker bloque(LTyp);
    if (LTyp->findText(texte, Qt::MatchFixedString) < 0)
        LTyp->addItem(texte);
    // The type created is the one chosen, in the new-supplier and the modify dialogs alike.
    LTyp->setCurrentIndex(LTyp->findText(texte, Qt::MatchFixedString));
}

// Copies the boxes over f, each cut to the length given for its column: a remark of 130 characters
// keeps its first 128. Fields without a box, such as Fou_Id, keep the value f came with. The type
// id comes from gTypFou and not from the list, so SaisieComplete has to pass first.
void Fvadu7::CopieBoites(Rec_Fournisseur& f) const
{
    f.FouNom = NomCoupe(Nom->text(), 32);
    f.FouAdr = NomCoupe(Adr->text(), 32);
    f.FouCPo = NomCoupe(CPo->text(), 8);
    f.FouVil = NomCoupe(Vil->text(), 32);
    f.FouTel = NomCoupe(Tel->text(), 16);
    f.FouFax = NomCoupe(Fax->text(), 16);
    f.FouObs = Obs->text().left(128);
    f.TFo_Id = gTypFou.TFo_Id;
}

bool Fvadu7::NomPris(int32_t fouId)
{
    // The names as stored now: another user may have renamed a supplier meanwhile.
    Rec_Fournisseur autre;
    autre.FouNom = vb::Trim(Nom->text()).left(32);
    Fournisseur_LitParNom(autre);
    // Id 0 means the name is free, and the supplier's own id means it merely keeps its name. When
    // modifying supplier 12, a match with id 12 passes and one with id 15 is refused; a new
    // supplier passes 0, so a match with any other id is refused.
    if (autre.Fou_Id == 0 || autre.Fou_Id == fouId)
        return false;
    AffMessage(Lire_Lang(cle("1996mes"), {{QStringLiteral("|1"), autre.FouNom.trimmed()}}));
    Nom->setFocus();
    return true;
}

// Stops at the first missing field, tells the user and puts the focus there. The type is checked
// before the name.
bool Fvadu7::SaisieComplete()
{
    // A type typed over the chosen one and not created chooses none.
    const int i = LTyp->currentIndex();
    // The row selected and the text shown can differ in an editable list, so both are compared,
    // ignoring case and outer spaces.
    if (i < 0 || vb::Trim(LTyp->itemText(i)).compare(vb::Trim(LTyp->currentText()), Qt::CaseInsensitive) != 0) {
        AffMessage(Lire_Lang(cle("1008mes")));
        LTyp->setFocus();
        return false;
    }
    if (vb::Trim(Nom->text()).isEmpty()) {
        AffMessage(Lire_Lang(cle("0944mes")));
        Nom->setFocus();
        return false;
    }
    return true;
}

void Fvadu7::OK_Click()
{
    // The entries are checked first, so the name is not looked up in the database while a field is
    // missing.
    if (!SaisieComplete() || NomPris(0))
        return;
    // Starts from an empty record so that nothing of a supplier loaded earlier goes into the new
    // one.
    gFournisseur = {};
    CopieBoites(gFournisseur);
    try {
        Fournisseur_AddNew(gFournisseur);
    } catch (const std::exception& e) {
        AffMessage(TexteErreurUtilisateur(e));
        Nom->setFocus();
        return;
    }
    // Reads the saved supplier back by name, leaving gFournisseur on the stored row.
    Fournisseur_FindByNom(gFournisseur);
    Unload();
    // Must follow Unload: Form_QueryUnload writes "9" as the window closes and would overwrite an
    // earlier "1".
    gFouEnregistre = QStringLiteral("1");
}

void Fvadu7::Annul_Click()
{
    Unload();
    if (!m_modif)
        gFouEnregistre = QStringLiteral("9");
}

// Covers a close that goes through neither button, so a new-supplier dialog left that way also
// reports "9". The base class still decides whether the window may close.
bool Fvadu7::Form_QueryUnload()
{
    if (!m_modif)
        gFouEnregistre = QStringLiteral("9");
    return FenetreRef::Form_QueryUnload();
}

QString Fvadu7::Affiche(QWidget* parent, const QString& nom)
{
    Fvadu7 f(parent);
    f.setWindowFlag(Qt::Window);
    f.Load();
    // Set after Load, once Form_Load has prepared the window; the proposed name is cut to 32
    // characters like the stored one.
    f.Nom->setText(vb::Trim(nom).left(32));
    ui::ShowModal(&f);
    // Read before the unload below. The text is returned even when the user cancels, so only
    // gFouEnregistre tells whether a supplier was saved.
    const QString texte = f.Nom->text();
    if (f.estCharge()) {
        f.Unload();
    }
    return texte;
}

Fvadu71::Fvadu71(const QString& fournisseur, QWidget* parent)
    : Fvadu7(QStringLiteral("Fvadu71"), parent), m_fournisseur(fournisseur)
{
    // m_modif belongs to the base class, so it is set in the body and not in the initializer list;
    // the base constructor has already run by then.
    m_modif = true;
}

void Fvadu71::Form_Load()
{
    // The base must run first: it fills the type list in which the supplier's type is selected
    // below.
    Fvadu7::Form_Load();
    const QString cherche = vb::Trim(m_fournisseur);
    Fournisseur_MoveFirst(gFournisseur);
    // Walks the suppliers until a trimmed name equals the one asked for, case included.
    while (gEtatFournisseur.Fin == 0 && gFournisseur.FouNom.trimmed() != cherche)
        Fournisseur_MoveNext(gFournisseur);
    if (gEtatFournisseur.Fin != 0)
        return;  // gone meanwhile: OK writes nothing
    m_fouId = gFournisseur.Fou_Id;
    Fournisseur_FindById(gFournisseur);
    // The copy as read is the reference for OK_Click, which compares both the boxes and the stored
    // row with it.
    m_lu = gFournisseur;
    Nom->setText(gFournisseur.FouNom.trimmed());
    refdata::MontreFournisseur(Adr, CPo, Vil, Tel, Fax, Obs);
    const QSignalBlocker bloque(LTyp);
    // A type label absent from the list gives -1, and SaisieComplete then asks for a type before
    // anything is written.
    LTyp->setCurrentIndex(LTyp->findText(gTypFou.TFoLib.trimmed(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void Fvadu71::OK_Click()
{
    if (!SaisieComplete())
        return;
    if (m_fouId != 0) {
        if (NomPris(m_fouId))
            return;
        // Only what the user changed is written over the supplier as stored
        // now, read again and written in one transaction (run again when
        // another user's save beat it); a value another user changed too
        // since is told, nothing written.
        Rec_Fournisseur saisi = m_lu;
        // saisi starts as a copy of m_lu, so a column without a box is equal in both and does not
        // look like a change by the user.
        CopieBoites(saisi);
        bool absent = false;
        QStringList changees;
        Rec_Fournisseur avant;
        try {
            // The lambda may run several times; absent and changees are assigned again on each run
            // that reads the row, so they describe the last one.
            const bool fini = EcritAvecReprise([&] {
                Transaction t;
                Recompte(gEtatFournisseur);
                Rec_Fournisseur stocke;
                stocke.Fou_Id = m_fouId;
                Fournisseur_FindById(stocke);
                absent = gEtatFournisseur.Fin != 0;
                if (absent)
                    return;
                // Copied before the merge, which works on stocke itself, so that DitChangees shows
                // the values as they were stored.
                avant = stocke;
                Rec_Fournisseur lu = m_lu;
                changees = Fournisseur_Fusionne(lu, saisi, stocke);
                if (!changees.isEmpty()) {
                    // m_lu moves on only after a conflict. The next OK then compares with the
                    // reference the merge left in lu, and not with the first reading.
                    m_lu = lu;
                    return;
                }
                Fournisseur_Update(stocke);
                t.Commit();
                // The shared record follows only after the commit, so a failed write does not
                // leave unsaved values in it.
                gFournisseur = stocke;
            });
            if (!fini)
                return;
        } catch (const std::exception& e) {
            AffMessage(TexteErreurUtilisateur(e));
            Nom->setFocus();
            return;
        }
        // The dialog stays open here and after a conflict, so the user's text is not lost.
        if (absent) {
            AffMessage(TexteProgramme(kTexteLigneChangee));
            return;
        }
        if (!changees.isEmpty()) {
            DitChangees(changees, avant);
            return;
        }
    }
    Unload();
}

// Pairs the caption of each changed column with the value now stored and hands the list to
// DitChangeesAilleurs.
void Fvadu71::DitChangees(const QStringList& colonnes, const Rec_Fournisseur& stocke)
{
    std::vector<std::pair<QString, QString>> valeurs;
    if (colonnes.contains(QStringLiteral("TFo_Id"))) {
        // The type is shown by its label and not by its id. It is read into a local record because
        // gTypFou holds the user's own choice for the next OK.
        Rec_TypFou type;
        type.TFo_Id = stocke.TFo_Id;
        TypFou_FindById(type);
        valeurs.emplace_back(Label6->text(), type.TFoLib.trimmed());
    }
    // Some columns share a caption, as the boxes do on the window: if FouTel and FouFax both
    // changed, the text of Label4 is listed twice, once with each value.
    const std::tuple<const char*, QLabel*, const vb::TexteFixe&> textes[] = {
        {"FouNom", Label1, stocke.FouNom}, {"FouAdr", Label2, stocke.FouAdr}, {"FouCPo", Label3, stocke.FouCPo},
        {"FouVil", Label3, stocke.FouVil}, {"FouTel", Label4, stocke.FouTel}, {"FouFax", Label4, stocke.FouFax},
        {"FouObs", Label5, stocke.FouObs}};
    for (const auto& [colonne, legende, texte] : textes)
        if (colonnes.contains(QLatin1String(colonne)))
            valeurs.emplace_back(legende->text(), texte.trimmed());
    DitChangeesAilleurs(valeurs);
}

void Fvadu71::Affiche(QWidget* parent, const QString& fournisseur)
{
    Fvadu71 f(fournisseur, parent);
    f.setWindowFlag(Qt::Window);
    f.Load();
    ui::ShowModal(&f);
    // f lives on the stack, so a dialog still loaded when the modal run ends is unloaded before f
    // is destroyed.
    if (f.estCharge())
        f.Unload();
}
