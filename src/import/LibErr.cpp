/*
 * Runs two small modal windows for the import: one asks for a value to put in an empty field, the
 * other has a client or a currency picked from a list. The static functions Question and Choisit
 * each build their window on the stack, load it, show it and read its answer member once the modal
 * loop has ended. The button handlers store the answer in that member and then unload the window.
 * Closing by other means stores nothing, so the caller gets the member's initial value. The first
 * window's layout depends on the global gLigneImport, which must be set before loading.
 */
#include "import/LibErr.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "import/Import.h"
#include "platform/ui/ListeEntiere.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

namespace {
QString texteLibErr(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}
}  // namespace

// Builds the widgets and connects the buttons; the texts, the visibility and the final positions
// are set in Form_Load, once it is known whether a line is in hand. A geometry changed here must
// be changed there too for the controls it places again.
LibErr::LibErr(const QString& libelle, QWidget* parent)
    : FormBase(QStringLiteral("LibErr"), QString(), parent), m_libelle(libelle)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    setHelpContextID(kAideImport);
    lblTit = new QLabel(this);
    lblTit->setObjectName(QStringLiteral("lblTit"));
    lblTit->setFont(ui::Police(QStringLiteral("Tahoma"), 12, true));
    ui::TextePropre(lblTit, QColor(192, 0, 0));
    SetGeometryTw(lblTit, 240, 120, 7800, 420);
    lblenCrs = new QLabel(this);
    lblenCrs->setObjectName(QStringLiteral("lblenCrs"));
    SetGeometryTw(lblenCrs, 240, 660, 7800, 285);
    lblEnr = new QLabel(this);
    lblEnr->setObjectName(QStringLiteral("lblEnr"));
    lblEnr->setFrameShape(QFrame::Box);
    lblEnr->setWordWrap(true);
    // The label shows raw text from the imported file. Left to detect the format, QLabel would
    // render a line holding tags as rich text instead of showing it as written.
    lblEnr->setTextFormat(Qt::PlainText);
    SetGeometryTw(lblEnr, 240, 1005, 7800, 900);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    SetGeometryTw(Label1, 240, 2040, 4200, 480);
    txtLib = new QLineEdit(this);
    txtLib->setObjectName(QStringLiteral("txtLib"));
    // Typed or pasted text is cut at 32 characters, so no longer value can come out of this
    // window.
    txtLib->setMaxLength(32);
    SetGeometryTw(txtLib, 4560, 2085, 3480, 330);
    btnEnr = new QPushButton(this);
    btnEnr->setObjectName(QStringLiteral("btnEnr"));
    btnEnr->setDefault(true);
    SetGeometryTw(btnEnr, 4140, 2700, 1680, 420);
    btnAbd = new QPushButton(this);
    btnAbd->setObjectName(QStringLiteral("btnAbd"));
    SetGeometryTw(btnAbd, 5940, 2700, 2100, 420);
    chkTout = new QCheckBox(this);
    chkTout->setObjectName(QStringLiteral("chkTout"));
    SetGeometryTw(chkTout, 240, 2580, 7800, 330);
    btnArret = new QPushButton(this);
    btnArret->setObjectName(QStringLiteral("btnArret"));
    SetGeometryTw(btnArret, 240, 3150, 2700, 420);
    setBoutonDefaut(btnEnr);
    setBoutonAnnuler(btnAbd);
    connect(btnEnr, &QPushButton::clicked, this, &LibErr::btnEnr_Click);
    connect(btnAbd, &QPushButton::clicked, this, &LibErr::btnAbd_Click);
    connect(btnArret, &QPushButton::clicked, this, &LibErr::btnArret_Click);
}

void LibErr::Form_Load()
{
    Intitule(this, texteLibErr("Import2006tit"));
    lblTit->setText(texteLibErr("Import2104tit"));
    lblenCrs->setText(texteLibErr("Import2106lab"));
    // A long line shows its beginning.
    lblEnr->setText(gLigneImport.size() > 1000 ? gLigneImport.left(1000) + QChar(0x2026) : gLigneImport);
    btnEnr->setText(texteLibErr("Import0088btn"));
    txtLib->clear();
    // Asked before the first line: the answer serves every line, Abandon cancels the import.
    const bool avantLaPremiere = gLigneImport.isEmpty();
    lblenCrs->setVisible(!avantLaPremiere);
    lblEnr->setVisible(!avantLaPremiere);
    Label1->setText(texteLibErr("Import2088lab") + u' ' + m_libelle + u' ' +
                    texteLibErr(avantLaPremiere ? "Import2168lab" : "Import2090lab"));
    btnAbd->setText(texteLibErr(avantLaPremiere ? "Import2170btn" : "Import0322btn"));
    // On a line: the answer may serve every line with this field empty, or the import stop here.
    chkTout->setText(texteLibErr("Import2380lab"));
    // While the box is hidden, before the first line, it stays unticked, so the answer carries
    // false even though it will serve every line.
    chkTout->setChecked(false);
    btnArret->setText(texteLibErr("Import2382btn"));
    for (QWidget* w : std::initializer_list<QWidget*>{chkTout, btnArret})
        w->setVisible(!avantLaPremiere);
    // The controls move up by what is hidden. 1380 is the room of the line's two labels: Label1
    // goes from 2040 to 660, where lblenCrs stood. A further 450 is the row of choices, so the two
    // buttons go from 3150 to 1320 and the window's height from 4150 to 2320.
    const int haut = avantLaPremiere ? 1380 + 450 : 0;  // the line's place and the choices, left out
    SetGeometryTw(Label1, 240, 2040 - (avantLaPremiere ? 1380 : 0), 4200, 480);
    SetGeometryTw(txtLib, 4560, 2085 - (avantLaPremiere ? 1380 : 0), 3480, 330);
    SetGeometryTw(chkTout, 240, 2580, 7800, 330);
    SetGeometryTw(btnArret, 240, 3150, 2700, 420);
    SetGeometryTw(btnEnr, 4140, 3150 - haut, 1680, 420);
    SetGeometryTw(btnAbd, 5940, 3150 - haut, 2100, 420);
    ui::SetWindowSizeTw(this, 8400, 4150 - haut);
}

void LibErr::btnEnr_Click()
{
    // A blank entry leaves the window open without a message, so an answer of kind Valeur has at
    // least one visible character.
    if (vb::Trim(txtLib->text()).isEmpty())
        return;
    // The value is stored trimmed, and before Unload, as Question reads it when the modal loop is
    // over.
    m_reponse = {ReponseImport::Valeur, vb::Trim(txtLib->text()), chkTout->isChecked()};
    Unload();
}

void LibErr::btnAbd_Click()
{
    // The tick goes with a refusal as well, so abandoning can apply to more than the line in hand.
    m_reponse = {ReponseImport::Abandon, QString(), chkTout->isChecked()};
    Unload();
}

void LibErr::btnArret_Click()
{
    // Stopping ignores the box: the flag is false whether or not it is ticked.
    m_reponse = {ReponseImport::Arret, QString(), false};
    Unload();
}

ReponseImport LibErr::Question(const QString& libelle)
{
    LibErr f(libelle);
    f.setWindowFlag(Qt::Window);
    f.Load();
    ui::ShowModal(&f);
    // The button handlers have already unloaded the window; this covers an end of the modal loop
    // that left it loaded. The answer is still readable afterwards, as f lives until the return.
    if (f.estCharge())
        f.Unload();
    return f.m_reponse;
}

// The short form of Question, for callers that only need a value or a refusal. A stop also returns
// false, and the tick is lost. `valeur` is overwritten in every case, so after Abandon or Arret it
// is empty, not what the caller had in it.
bool LibErr::Demande(const QString& libelle, QString& valeur)
{
    const ReponseImport r = Question(libelle);
    valeur = r.valeur;
    return r.genre == ReponseImport::Valeur;
}

// One class serves both windows: the genre decides the form's name, the object names, the texts
// and the table read.
ChoixImport::ChoixImport(Genre genre, QWidget* parent)
    : FormBase(genre == Proprietaire ? QStringLiteral("ChoixCli") : QStringLiteral("ChoixDev"), QString(), parent),
      m_genre(genre)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    setHelpContextID(kAideImport);
    const bool cli = genre == Proprietaire;
    lblTit = new QLabel(this);
    lblTit->setObjectName(QStringLiteral("lblTit"));
    lblTit->setFont(ui::Police(QStringLiteral("Tahoma"), 12, true));
    ui::TextePropre(lblTit, QColor(192, 0, 0));
    SetGeometryTw(lblTit, 240, 120, 5400, 420);
    lblChoix = new QLabel(this);
    lblChoix->setObjectName(cli ? QStringLiteral("lblCli") : QStringLiteral("lblDev"));
    SetGeometryTw(lblChoix, 240, 780, 1500, 315);
    cbb = new QComboBox(this);
    cbb->setObjectName(cli ? QStringLiteral("cbbCli") : QStringLiteral("cbbDev"));
    SetGeometryTw(cbb, 1800, 750, 3840, 345);
    btnVal = new QPushButton(this);
    btnVal->setObjectName(QStringLiteral("btnVal"));
    btnVal->setDefault(true);
    SetGeometryTw(btnVal, 4020, 1440, 1620, 420);
    setBoutonDefaut(btnVal);
    connect(btnVal, &QPushButton::clicked, this, &ChoixImport::btnVal_Click);
}

void ChoixImport::keyPressEvent(QKeyEvent* e)
{
    // Escape is the close box: no choice, the run does not start.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    FormBase::keyPressEvent(e);
}

void ChoixImport::Form_Load()
{
    const bool cli = m_genre == Proprietaire;
    Intitule(this, texteLibErr(cli ? "Import2098tit" : "Import2092tit"));
    lblTit->setText(texteLibErr(cli ? "Import2108tit" : "Import1118tit"));
    lblChoix->setText(texteLibErr(cli ? "Import0378lab" : "Import0558lab"));
    btnVal->setText(texteLibErr("Import0150btn"));
    cbb->clear();
    // Emptied and filled together with the list, so that ids[i] is the id of entry i; an entry
    // added to one without the other would make btnVal_Click return the wrong record.
    ids.clear();
    if (cli) {
        Rec_Client c;
        for (Client_MoveFirst(c); gEtatClient.Fin == 0; Client_MoveNext(c)) {
            cbb->addItem(c.Prénom.trimmed() + u' ' + c.Nom.trimmed() + u' ' + c.Adr1.trimmed());
            ids.push_back(c.Cli_Id);
        }
    } else {
        // A code of several rows shows each one's date of effect.
        const std::vector<Rec_Devise> devises = Devise_Toutes();
        for (const Rec_Devise& d : devises) {
            QString texte = d.DevCod.trimmed() + u' ' + d.DevLib.trimmed();
            if (Devise_CodeRepete(devises, d))
                texte += QStringLiteral(" (") + Devise_DateAffichee(d.DatEff.str(), gFmtDate) + u')';
            cbb->addItem(texte);
            ids.push_back(d.Dev_Id);
        }
    }
    ui::ListeOuverteEntiere(cbb);
    const auto propose = std::find(ids.cbegin(), ids.cend(), m_propose);
    // With ids 4, 9, 15 and 9 proposed, entry 1 is selected. For 0, or an id not in the list, the
    // index is -1: nothing is selected and the user has to choose.
    cbb->setCurrentIndex(m_propose != 0 && propose != ids.cend() ? int(propose - ids.cbegin()) : -1);
    ui::SetWindowSizeTw(this, 6000, 2400);
}

// Reads the chosen record again before accepting it, as it may have gone since the list was
// filled. Each refusal shows its message and returns with the window still open, so another entry
// can be tried.
void ChoixImport::btnVal_Click()
{
    const bool cli = m_genre == Proprietaire;
    const QString titre = TitreMessage(this);
    const int i = cbb->currentIndex();
    if (i < 0) {
        ui::MsgBox(texteLibErr(cli ? "Import2100mes" : "Import2094mes"), ui::vbCritical, titre);
        return;
    }
    const int32_t id = ids[static_cast<size_t>(i)];
    bool trouve = false;
    if (cli) {
        Rec_Client c;
        c.Cli_Id = id;
        Client_FindById(c);
        trouve = gEtatClient.Fin == 0 && c.Cli_Id == id;
    } else {
        Rec_Devise d;
        d.Dev_Id = id;
        Devise_FindById(d);
        trouve = gEtatDevise.Fin == 0 && d.Dev_Id == id;
        // Prices are divided by the rate.
        if (trouve && d.Taux == 0) {
            // A currency that exists but has a zero rate gets its own message, apart from that of
            // a record not found.
            ui::MsgBox(texteLibErr("Import2152mes"), ui::vbCritical, titre);
            return;
        }
    }
    if (!trouve) {
        ui::MsgBox(texteLibErr(cli ? "Import2102mes" : "Import2096mes"), ui::vbCritical, titre);
        return;
    }
    // Set only here, after the checks, so a window closed in any other way gives 0.
    m_choisi = id;
    Unload();
}

int32_t ChoixImport::Choisit(Genre genre, QWidget* parent, int32_t propose)
{
    ChoixImport f(genre, parent);
    // Must come before Load: Form_Load uses it to select the opening entry.
    f.m_propose = propose;
    // Without this flag a QWidget given a parent would be drawn inside it instead of as a window
    // of its own.
    f.setWindowFlag(Qt::Window);
    f.Load();
    ui::ShowModal(&f);
    if (f.estCharge())
        f.Unload();
    return f.m_choisi;
}
