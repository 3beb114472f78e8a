#include "import/ImpExp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Nombres.h"
#include "base/Saisie.h"
#include "db/TableSet.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "import/LecteurCsv.h"
#include "import/LibErr.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

namespace {

constexpr int kLargeurImpExp = 10950;
constexpr int kHauteurImpExp = 9195;

QString texteImpExp(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}

QString Entree(int n)
{
    return QStringLiteral("%1 ").arg(n, 2, 10, QChar(u'0')) + texteImpExp(kLibellesImport[n]);
}

// A count as a person says it: the text for none (when it has one), for one,
// or for more; |1 the count, |2 `autre`.
QString Compte(int n, const char* plusieurs, const char* un, const char* aucun = nullptr, int autre = 0)
{
    const char* cle = n == 0 && aucun ? aucun : CompteAuSingulier(n) ? un : plusieurs;
    return Lire_Lang(QString::fromLatin1(cle),
                     {{QStringLiteral("|1"), QString::number(n)}, {QStringLiteral("|2"), QString::number(autre)}});
}

// The list's lines against the cellar's: those stored already, those found
// in the stock as an earlier version stored them and those correcting a
// stored one (each told only when there are some), the new ones.
QString LignesDeLaListe(const EtatListe& etat, int depuis)
{
    QStringList t{Compte(etat.connues(depuis), "Import2510mes", "Import2700mes", "Import2730mes")};
    if (const int anciennes = etat.anciennes(depuis); anciennes > 0)
        t << Compte(anciennes, "Import2770mes", "Import2772mes");
    if (const int corrigees = etat.corrigees(depuis); corrigees > 0)
        t << Compte(corrigees, "Import2702mes", "Import2704mes");
    t << Compte(etat.nouvelles(depuis), "Import2706mes", "Import2708mes", "Import2710mes");
    return t.join(u' ');
}

// The run of p to store the new lines of the list from line `depuis` on:
// those stored or found in the stock skipped, then the corrected ones, left
// as stored.
void NouvellesSeules(ParametresImport& p, const EtatListe& etat, int depuis)
{
    p.passer = etat.aPasser(depuis);
    p.anciennes = etat.anciennesAPasser(depuis);
    p.corrigees = etat.corrigeesAPasser(depuis);
    p.nouvellesSeules = true;
    p.connues = etat.clesStockees;
    p.liste = etat.liste;
}

// The corrected lines left as stored, when the new lines only are imported.
QString CorrigeesGardees(const EtatListe& etat, int depuis)
{
    const int corrigees = etat.corrigees(depuis);
    return corrigees > 0 ? u' ' + Compte(corrigees, "Import2716mes", "Import2718mes") : QString();
}

}  // namespace

ImpExp::ImpExp(QWidget* parent) : FormBase(QStringLiteral("ImpExp"), QString(), parent)
{
    // Its place is kept under "ExportTop" and "ExportLeft".
    m_clePosition = QStringLiteral("Export");
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    setHelpContextID(kAideImport);
    auto bouton = [this](QPushButton*& b, const char* nom, int l, int t, int w, int h = 420) {
        b = ui::NouveauControle<QPushButton>(this, nom, l, t, w, h);
    };
    auto etiquette = [this](QLabel*& b, const char* nom, int l, int t, int w) {
        b = ui::NouveauControle<QLabel>(this, nom, l, t, w, 315);
    };
    auto boite = [this](QLineEdit*& b, const char* nom, int t) {
        b = ui::NouveauControle<QLineEdit>(this, nom, 2160, t, 7560, 345);
    };
    auto liste = [this](QListWidget*& l, const char* nom, int g, int w, bool trie) {
        l = ui::NouveauControle<QListWidget>(this, nom, g, 2760, w, 3120);
        l->setSortingEnabled(trie);
    };
    bouton(btnImport, "btnImport", 240, 120, 1800);
    bouton(btnExport, "btnExport", 2160, 120, 1800);
    etiquette(lblChoix, "lblChoix", 4560, 180, 2400);
    bouton(btnCSV, "btnCSV", 7080, 120, 1560);
    bouton(btnXML, "btnXML", 8760, 120, 1560);
    etiquette(lblMDB, "lblMDB", 240, 780, 1800);
    boite(txtMDB, "txtMDB", 750);
    txtMDB->setReadOnly(true);
    bouton(btnMDB, "btnMDB", 9840, 750, 600, 345);
    etiquette(lblCSVXML, "lblCSVXML", 240, 1260, 1800);
    boite(txtCSV, "txtCSV", 1230);
    bouton(btnCSVXML, "btnCSVXML", 9840, 1230, 600, 345);
    bouton(btnAct, "btnAct", 2160, 1740, 2400);
    chkTitres = new QCheckBox(this);
    chkTitres->setObjectName(QStringLiteral("chkTitres"));
    chkTitres->setChecked(true);
    SetGeometryTw(chkTitres, 4800, 1780, 5640, 345);
    // The separator: the one the file shows, or the user's; changing it reads the sample again.
    etiquette(lblSep, "lblSep", 240, 2280, 1800);
    cbbSep = ui::NouveauControle<QComboBox>(this, "cbbSep", 2160, 2250, 3000, 345);
    // The code page beside it (the next by Tab), chosen where the list's lines show it.
    etiquette(lblCodage, "lblCodage", 5400, 2280, 1500);
    cbbCodage = ui::NouveauControle<QComboBox>(this, "cbbCodage", 6960, 2250, 3480, 345);
    // The pairings hold a field's label and a sample value: the widest list.
    liste(lstNom, "lstNom", 240, 3000, true);
    liste(lstData, "lstData", 3360, 2640, false);
    // Between the lists, and between them by Tab.
    bouton(btnIn, "btnIn", 6120, 3240, 600);
    bouton(btnOut, "btnOut", 6120, 3840, 600);
    liste(lstRes, "lstRes", 6840, 3600, true);
    // Two lines: the question when several code pages read the list.
    lblApercu = ui::NouveauControle<QLabel>(this, "lblApercu", 240, 5940, 10200, 480);
    lstApercu = ui::NouveauControle<QListWidget>(this, "lstApercu", 240, 6450, 10200, 1470);
    // Large enough to tell ű from û and ő from õ.
    lstApercu->setFont(ui::Police(QStringLiteral("Tahoma"), 12));

    etiquette(lblLus, "lblLus", 240, 8100, 1500);
    etiquette(lblNbL, "lblNbL", 1800, 8100, 1200);
    etiquette(lblTrt, "lblTrt", 3240, 8100, 1500);
    etiquette(lblNbT, "lblNbT", 4800, 8100, 1200);
    bouton(btnValider, "btnValider", 7200, 8040, 1560);
    bouton(btnFermer, "btnFermer", 8880, 8040, 1560);
    bouton(btnArret, "btnArret", 7200, 8040, 1560);
    btnArret->hide();
    btnCSVXML->setText(QStringLiteral("..."));
    btnMDB->setText(QStringLiteral("..."));
    btnIn->setText(QStringLiteral(">>"));
    btnOut->setText(QStringLiteral("<<"));

    connect(btnImport, &QPushButton::clicked, this, &ImpExp::btnImport_Click);
    connect(btnExport, &QPushButton::clicked, this, &ImpExp::btnExport_Click);
    connect(btnCSV, &QPushButton::clicked, this, [this] {
        lblCSVXML->setText(texteImpExp("Import2134lab"));
        btnXML->setText(texteImpExp("Import2136lab"));
    });
    connect(btnCSVXML, &QPushButton::clicked, this, &ImpExp::btnCSVXML_Click);
    connect(txtCSV, &QLineEdit::textChanged, this, [this] {
        btnAct->setEnabled(true);
        m_pageChoisie = false;
    });
    connect(chkTitres, &QCheckBox::toggled, this, [this] { btnAct->setEnabled(true); });
    connect(cbbSep, &QComboBox::activated, this, [this] {
        if (ModeImport && !vb::Trim(txtCSV->text()).isEmpty())
            btnAct_Click();
    });
    connect(cbbCodage, &QComboBox::activated, this, [this](int choix) {
        if (!ModeImport || (!Page && !m_aChoisir) || choix < 0 || choix >= kNbPages)
            return;
        Page = PageDeCode(choix);
        m_pageChoisie = true;
        // The same columns read anew: their pairings stay.
        const Appariement avant = appariement;
        const int colonnes = NbColonnes;
        btnAct_Click();
        if (NbColonnes != colonnes)
            return;
        for (int n = 1; n <= kNbChampsImport; ++n) {
            const int col = avant.colonne[n];
            const auto noms =
                lstNom->findItems(QStringLiteral("%1 ").arg(n, 2, 10, QChar(u'0')), Qt::MatchStartsWith);
            if (col < 0 || col >= lstData->count() || noms.isEmpty())
                continue;
            lstNom->setCurrentItem(noms.first());
            lstData->setCurrentRow(col);
            btnIn_Click();
        }
    });
    connect(btnAct, &QPushButton::clicked, this, &ImpExp::btnAct_Click);
    connect(btnIn, &QPushButton::clicked, this, &ImpExp::btnIn_Click);
    connect(btnOut, &QPushButton::clicked, this, &ImpExp::btnOut_Click);
    connect(btnValider, &QPushButton::clicked, this, &ImpExp::btnValider_Click);
    connect(btnArret, &QPushButton::clicked, this, &ImpExp::btnArret_Click);
    setBoutonAnnuler(btnFermer);
    connect(btnFermer, &QPushButton::clicked, this, [this] { Unload(); });
}

void ImpExp::activeTout(bool actif)
{
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != btnImport && w != btnExport && w != btnFermer && w != btnArret)
            w->setEnabled(actif);
}

void ImpExp::Form_Load()
{
    strFormTrt = QStringLiteral("Import");
    txtMDB->setText(gFicOuvert);
    Intitule(this, texteImpExp("Import2114tit"));
    btnImport->setText(texteImpExp("Import2120btn"));
    btnExport->setText(texteImpExp("Import2122btn"));
    lblChoix->setText(texteImpExp("Import2124lab"));
    btnCSV->setText(texteImpExp("Import2128btn"));
    btnXML->setText(texteImpExp("Import2130btn"));
    lblMDB->setText(texteImpExp("Import2132lab"));
    lblCSVXML->setText(texteImpExp("Import2134lab"));
    btnAct->setText(texteImpExp("Import2138btn"));
    chkTitres->setText(texteImpExp("Import2166lab"));
    lblSep->setText(texteImpExp("Import2360lab"));
    cbbSep->clear();
    cbbSep->addItem(texteImpExp("Import2362lst"));
    for (const char* cle : {"Import2364lst", "Import2366lst", "Import2368lst", "Import2370lst"})
        cbbSep->addItem(texteImpExp(cle));
    cbbSep->setCurrentIndex(0);
    lblCodage->setText(texteImpExp("Import2470lab"));
    lblApercu->setText(texteImpExp("Import2496lab"));
    lblApercu->setWordWrap(true);
    afficheCodage({});
    lblLus->setText(texteImpExp("Import2140lab"));
    lblTrt->setText(texteImpExp("Import2142lab"));
    btnValider->setText(texteImpExp("Import0150btn"));
    btnFermer->setText(texteImpExp("Import0090btn"));
    btnArret->setText(texteImpExp("Import2384btn"));
    RemplirChamps();
    AffNbLignes(0);
    AffNbTraites(0);
    activeTout(false);

    ui::SetWindowSizeTw(this, kLargeurImpExp, kHauteurImpExp);
    m_ControlPos.Init(this);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        m_ControlPos.AddProp(w);
    // No place kept yet: where it opens by itself.
    if (Setting_Get(gSetting, QStringLiteral("ExportTop"), QString()).isEmpty() ||
        Setting_Get(gSetting, QStringLiteral("ExportLeft"), QString()).isEmpty()) {
        const int ecranH = ui::ScreenHeightTwips();
        const int h = Setting_LitEntier(gSetting, QStringLiteral("ExportH"), kHauteurImpExp, 0, ecranH)
                          .value_or(kHauteurImpExp);
        const int w =
            Setting_LitEntier(gSetting, QStringLiteral("ExportW"), kLargeurImpExp, 0, ui::ScreenWidthTwips())
                .value_or(kLargeurImpExp);
        ui::SetWindowSizeTw(this, std::max(w, kLargeurImpExp), std::max(h, kHauteurImpExp));
    } else {
        PlaceGardee(this, QStringLiteral("ExportTop"), QStringLiteral("ExportLeft"), QStringLiteral("ExportH"),
                    QStringLiteral("ExportW"), kHauteurImpExp, kLargeurImpExp);
    }
    Redimensionnable(kLargeurImpExp, kHauteurImpExp);
}

bool ImpExp::Form_QueryUnload()
{
    // The close box during a run stops it, as its Stop does; the window stays
    // to tell where it stopped.
    if (m_enCours) {
        btnArret_Click();
        return false;
    }
    try {
        Setting_Save(gSetting, QStringLiteral("ExportTop"), QString::number(ui::WindowTopTw(this)));
        Setting_Save(gSetting, QStringLiteral("ExportLeft"), QString::number(ui::WindowLeftTw(this)));
        Setting_Save(gSetting, QStringLiteral("ExportH"), QString::number(ui::WindowHeightTw(this)));
        Setting_Save(gSetting, QStringLiteral("ExportW"), QString::number(ui::WindowWidthTw(this)));
        Setting_Save(gSetting, QStringLiteral("ExportS"), isMaximized() ? QStringLiteral("2") : QStringLiteral("0"));
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

void ImpExp::RemplirChamps()
{
    lstNom->clear();
    lstData->clear();
    lstRes->clear();
    appariement = Appariement{};
    for (int n = 1; n <= kNbChampsImport; ++n)
        lstNom->addItem(Entree(n));
}

void ImpExp::AffNbLignes(int n)
{
    lblNbL->setText(vb::Format(n, QStringLiteral("#########0")));
}

void ImpExp::AffNbTraites(int n)
{
    lblNbT->setText(vb::Format(n, QStringLiteral("#########0")));
}

void ImpExp::btnImport_Click()
{
    Intitule(this, texteImpExp("Import2116tit"));
    lblChoix->setText(texteImpExp("Import2124lab"));
    activeTout(true);
    ModeImport = true;
}

void ImpExp::btnExport_Click()
{
    Intitule(this, texteImpExp("Import2118tit"));
    lblChoix->setText(texteImpExp("Import2126lab"));
    activeTout(true);
    ModeImport = false;
}

void ImpExp::btnCSVXML_Click()
{
    // The export asks where to write: its dialog says so.
    const QString titre = TitreFenetre(texteImpExp(ModeImport ? "Import2006tit" : "Import2118tit"));
    // The file named already, else the cellar's folder (the documents for a cellar on a server).
    QString depart = vb::Trim(txtCSV->text());
    if (depart.isEmpty())
        depart = DossierPropose(gFicOuvert);
    const QString choix = ModeImport ? ui::GetOpenFileName(titre, depart, texteImpExp("Import2010mes"))
                                     : ui::GetSaveFileName(titre, depart, texteImpExp("Import2010mes"));
    if (!choix.isEmpty())
        txtCSV->setText(choix);
}

void ImpExp::btnAct_Click()
{
    // No list named yet: said in words, the button that chooses one given the focus.
    if (ModeImport && vb::Trim(txtCSV->text()).isEmpty()) {
        ui::MsgBox(texteImpExp("Import2446mes"), ui::vbExclamation, TitreMessage());
        btnCSVXML->setFocus();
        return;
    }
    RemplirChamps();
    AffNbLignes(0);
    AffNbTraites(0);
    if (ModeImport) {
        QStringList champs;
        QString erreur;
        const int choix = cbbSep->currentIndex();
        Separateur = choix > 0 ? LecteurCsv::kSeparateurs[choix - 1] : 0;
        // The code page he chose for this file, or the guess.
        Apercu apercu;
        if (m_pageChoisie)
            apercu.page = Page;
        const bool lu = LireEchantillon(txtCSV->text(), champs, erreur, &Separateur, &apercu);
        Page = apercu.page;
        afficheCodage(apercu);
        // The automatic choice names the separator found.
        const auto trouve = std::find(std::begin(LecteurCsv::kSeparateurs), std::end(LecteurCsv::kSeparateurs),
                                      Separateur);
        if (trouve != std::end(LecteurCsv::kSeparateurs))
            cbbSep->setItemText(0, Lire_Lang(QStringLiteral("Import2372lst"),
                                             {{QStringLiteral("|1"),
                                               cbbSep->itemText(int(trouve - std::begin(LecteurCsv::kSeparateurs)) + 1)}}));
        if (!lu) {
            ui::MsgBox(texteImpExp("Import2002mes") + u' ' + erreur + QStringLiteral(" (") + txtCSV->text() + u')',
                       ui::vbCritical, TitreMessage());
            return;
        }
        NbColonnes = static_cast<int>(champs.size());
        lstData->addItems(champs);
    }
    btnAct->setEnabled(false);
    // Several code pages read the list: OK waits until he chooses one.
    btnValider->setEnabled(!m_aChoisir);
}

// The code pages to choose from, the one shown chosen, and the list's lines
// as they read in it; a list in UTF-8 (or UTF-16 with its mark) has none.
void ImpExp::afficheCodage(const Apercu& a)
{
    cbbCodage->clear();
    // A list read before may have asked for a choice: its prompt goes, so the
    // box shows the entry it is given.
    cbbCodage->setPlaceholderText(QString());
    lstApercu->clear();
    m_aChoisir = a.aChoisir();
    lblApercu->setText(texteImpExp(m_aChoisir ? "Import2584lab" : "Import2496lab"));
    if (m_aChoisir) {
        // None taken: the lines that differ, as each candidate reads them.
        for (int i = 0; i < kNbPages; ++i)
            cbbCodage->addItem(texteImpExp(ClePage(PageDeCode(i))));
        cbbCodage->setPlaceholderText(texteImpExp("Import2582lst"));
        cbbCodage->setCurrentIndex(-1);
        cbbCodage->setEnabled(true);
        for (const QStringList& lues : a.differences)
            for (size_t k = 0; k < a.candidats.size() && k < size_t(lues.size()); ++k)
                lstApercu->addItem(Lire_Lang(QStringLiteral("Import2588lab"),
                                             {{QStringLiteral("|1"), texteImpExp(ClePage(a.candidats[k]))},
                                              {QStringLiteral("|2"), lues[qsizetype(k)]}}));
        return;
    }
    if (!a.page) {
        cbbCodage->addItem(texteImpExp(a.utf16 ? "Import2494lst" : "Import2492lst"));
        cbbCodage->setCurrentIndex(0);
        cbbCodage->setEnabled(false);
        return;
    }
    for (int i = 0; i < kNbPages; ++i)
        cbbCodage->addItem(texteImpExp(ClePage(PageDeCode(i))));
    cbbCodage->setCurrentIndex(int(*a.page));
    cbbCodage->setEnabled(true);
    lstApercu->addItems(a.lignes);
}

void ImpExp::btnIn_Click()
{
    QListWidgetItem* nom = lstNom->currentItem();
    if (!nom)
        return;
    const int n = nom->text().left(2).toInt();
    const int col = lstData->currentRow();
    if (col < 0) {
        ui::MsgBox(texteImpExp("Import2004mes"), ui::vbCritical, TitreMessage());
        return;
    }
    lstRes->addItem(nom->text() + QStringLiteral(" = ") + lstData->item(col)->text());
    appariement.colonne[n] = col;
    delete lstNom->takeItem(lstNom->row(nom));
}

void ImpExp::btnOut_Click()
{
    QListWidgetItem* res = lstRes->currentItem();
    if (!res)
        return;
    const QString t = res->text();
    lstNom->addItem(vb::Trim(t.left(t.indexOf(u'='))));
    appariement.colonne[t.left(2).toInt()] = -1;
    delete lstRes->takeItem(lstRes->row(res));
}

// The first line, marked as the column titles, holds numbers where the wines
// have them: the import fields it names so, with their values.
QStringList ImpExp::NombresDesTitres() const
{
    QStringList champs;
    for (const int n : {8, 11, 12, 13, 14, 15}) {
        const int col = appariement.colonne[n];
        if (col < 0 || col >= lstData->count())
            continue;
        const QString v = lstData->item(col)->text();
        const bool nombre = n == 8 ? v != u"." && MillesimeValide(v)
                                   : !v.isEmpty() && LitNombre(v, n <= 12 ? kFormePrixImport : kFormeQuantiteOuZero,
                                                               MarqueUtilisateur())
                                                         .ok();
        if (nombre)
            champs << texteImpExp(kLibellesImport[n]) + QStringLiteral(" \"") + v + u'"';
    }
    return champs;
}

void ImpExp::btnValider_Click()
{
    if (ModeImport && m_aChoisir)
        return;
    // Titles that read as a wine's values: the first wine of a list without titles?
    if (ModeImport && chkTitres->isChecked()) {
        if (const QStringList nombres = NombresDesTitres(); !nombres.isEmpty()) {
            const QString question =
                Lire_Lang(QStringLiteral("Import2420mes"), {{QStringLiteral("|1"), nombres.join(QStringLiteral(", "))}}) +
                u'\n' + texteImpExp("Import2422mes") + u'\n' + texteImpExp("Import2424mes") + u'\n' +
                texteImpExp("Import2426mes");
            const int choix =
                ui::MsgBox(question, ui::vbYesNoCancel | ui::vbQuestion, TitreMessage());
            if (choix == ui::vbCancel)
                return;
            if (choix == ui::vbYes)
                chkTitres->setChecked(false);
        }
    }
    ParametresImport p;
    p.fichier = txtCSV->text();
    p.titres = chkTitres->isChecked();
    p.nbColonnes = ModeImport ? NbColonnes : 0;
    p.appariement = appariement;
    p.separateur = Separateur;
    p.page = Page;
    if (ModeImport && !LignesAImporter(p))
        return;
    int nbProprietaires = 0;
    Rec_Client c;
    for (Client_MoveFirst(c); gEtatClient.Fin == 0; Client_MoveNext(c))
        ++nbProprietaires;
    int32_t cliId = gClient.Cli_Id;
    if (nbProprietaires > 1) {
        cliId = ChoixImport::Choisit(ChoixImport::Proprietaire, this);
        if (cliId == 0)
            return;
    }
    // The owner's currency chosen first, as the other currency lists choose it: its
    // row in effect today, the day the movements take.
    Rec_Client proprietaire;
    proprietaire.Cli_Id = cliId;
    Client_FindById(proprietaire);
    int32_t propose = 0;
    if (gEtatClient.Fin == 0 && proprietaire.Monnaie != 0) {
        Rec_Devise devise;
        devise.Dev_Id = proprietaire.Monnaie;
        Devise_FindById(devise);
        if (gEtatDevise.Fin == 0)
            propose =
                Devise_CliEnVigueur(devise, vb::oleToDate(vb::Date()).toString(QStringLiteral("yyyyMMdd")))
                    .Dev_Id;
    }
    const int32_t devId = ChoixImport::Choisit(ChoixImport::Monnaie, this, propose);
    if (devId == 0)
        return;

    p.cliId = cliId;
    p.devId = devId;
    while (Lance(p)) {
    }
}

// The run on p, then what it did told. True: it met lines of the list that
// another user stored meanwhile, and the user chose to import the rest, its
// new lines only (p says so now).
bool ImpExp::Lance(ParametresImport& p)
{
    AffNbLignes(0);
    AffNbTraites(0);
    DialoguesImport d;
    d.progression = [this](int lus, int traites) {
        AffNbLignes(lus);
        AffNbTraites(traites);
        QCoreApplication::processEvents();
    };
    d.arret = [this] { return m_arret; };
    // Nothing of the window changes while the run goes on: its Stop (Escape,
    // the close box) ends it at a line.
    const QList<QWidget*> actifs = [this] {
        QList<QWidget*> l;
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isEnabled())
                l << w;
        return l;
    }();
    for (QWidget* w : actifs)
        w->setEnabled(false);
    btnValider->hide();
    btnArret->show();
    btnArret->setEnabled(true);
    setBoutonAnnuler(btnArret);
    m_arret = false;
    m_enCours = true;
    ResultatImport r;
    try {
        r = ImporterFichier(p, d);
    } catch (const std::exception& e) {
        // The database failed under the run, which rolled back what it had not committed.
        r.erreur = TexteErreurUtilisateur(e);
    }
    m_enCours = false;
    setBoutonAnnuler(btnFermer);
    btnArret->hide();
    btnValider->show();
    for (QWidget* w : actifs)
        w->setEnabled(true);
    if (!r.lance) {
        if (!r.erreur.isEmpty())
            ui::MsgBox(r.erreur, ui::vbCritical, TitreMessage());
        if (r.fermer)
            Unload();
        return false;
    }
    // A stopped run resumes at OK, the file and its pairings kept.
    btnValider->setEnabled(r.reprise > 0);
    gModifBase = QStringLiteral("1");
    // How far a stopped run went, and how to go on.
    const auto arret = [&r](const char* cle) {
        return Lire_Lang(QString::fromLatin1(cle), {{QStringLiteral("|1"), QString::number(r.stockees)},
                                                    {QStringLiteral("|2"), QString::number(r.reprise)},
                                                    {QStringLiteral("|3"), gFicOuvert}});
    };
    const QString fin = r.reprise == 0              ? texteImpExp("Import2030mes")
                        : r.ailleurs > 0            ? Lire_Lang(QStringLiteral("Import2518mes"),
                                                                {{QStringLiteral("|1"), QString::number(r.stockees)},
                                                                 {QStringLiteral("|2"), QString::number(r.reprise)},
                                                                 {QStringLiteral("|3"), QString::number(r.ailleurs)}})
                        : r.autresUtilisateurs      ? arret("Import2410mes")
                        : !r.occupee.isEmpty()      ? arret("Import2334mes")
                        : !r.disquePlein.isEmpty()  ? arret("Import2330mes")
                        : !r.interruption.isEmpty() ? r.interruption + u'\n' + arret("Import2328mes")
                                                    : arret("Import2328mes");
    // What was stored, merged and refused; the log named only when it holds something.
    // A stopped run's message already counts the lines stored.
    QString message = fin + u'\n';
    if (r.reprise == 0)
        message += Lire_Lang(QStringLiteral("Import2386mes"), {{QStringLiteral("|1"), QString::number(r.stockees)},
                                                               {QStringLiteral("|2"), QString::number(r.fusionnees)}}) +
                   u'\n';
    message += texteImpExp("Import2032mes") + u' ' + QString::number(r.rejets);
    // Lines read or stored otherwise than written, named in the log.
    const auto compte = [&message](const char* cle, int n) {
        if (n > 0)
            message += u'\n' + Lire_Lang(QString::fromLatin1(cle), {{QStringLiteral("|1"), QString::number(n)}});
    };
    compte("Import2500mes", r.passees);
    compte("Import2778mes", r.gardees);
    compte("Import2428mes", r.converties);
    compte("Import2430mes", r.autreCodage);
    compte("Import2442mes", r.jointes);
    compte("Import2444mes", r.vides);
    compte("Import2600mes", r.coupes);
    if (!r.journal.isEmpty())
        message += u'\n' + Lire_Lang(QStringLiteral("Import2164mes"), {{QStringLiteral("|1"), r.journal}});
    else if (!r.erreurJournal.isEmpty())
        message += u'\n' + Lire_Lang(QStringLiteral("Import2172mes"), {{QStringLiteral("|1"), r.erreurJournal}});
    if (r.ailleurs == 0) {
        ui::MsgBox(message, r.reprise == 0 ? ui::vbInformation : ui::vbExclamation, TitreMessage());
        return false;
    }
    // The rest of the list, its new lines only: none stored twice.
    const EtatListe etat = EtatDeLaListe(p);
    const QString reste = Compte(etat.nouvelles(r.reprise), "Import2520mes", "Import2736mes", "Import2738mes",
                                 r.reprise) +
                          CorrigeesGardees(etat, r.reprise);
    if (ui::MsgBox(message + u'\n' + reste + u'\n' + texteImpExp("Import2522mes"), ui::vbYesNo | ui::vbExclamation,
                   TitreMessage()) != ui::vbYes)
        return false;
    p.reprise = r.reprise;
    NouvellesSeules(p, etat, r.reprise);
    return true;
}

// Which lines of the list p imports: a stopped run on the file resumes where
// the list's lines before its stop are the lines it handled; a list changed
// since is told, with its lines not stored yet offered; lines earlier runs
// stored (of this list or another) are told before anything is stored, and
// imported again or skipped as the user says. False: nothing is imported.
bool ImpExp::LignesAImporter(ParametresImport& p)
{
    const EtatListe etat = EtatDeLaListe(p);
    // What another user stores from now on is found at the run's commits;
    // its lines stored as those of the list it holds most of.
    p.connues = etat.clesStockees;
    p.liste = etat.liste;
    const auto lignes = [](std::initializer_list<const char*> cles, int a, int b, int c = 0) {
        QStringList t;
        for (const char* cle : cles)
            t << Lire_Lang(QString::fromLatin1(cle), {{QStringLiteral("|1"), QString::number(a)},
                                                      {QStringLiteral("|2"), QString::number(b)},
                                                      {QStringLiteral("|3"), QString::number(c)}});
        return t.join(u'\n');
    };
    const QString titre = TitreMessage();
    // Lines past the stop stored since (by another list, another user): the
    // lines not stored yet are offered with the counts, as for any list.
    const bool connuesApres = etat.reprise > 0 && !etat.nouvellesSeules && etat.connues(etat.reprise) > 0;
    if (etat.reprise > 0 && !etat.modifiee && !connuesApres) {
        const int choix = ui::MsgBox(
            lignes({"Import2320mes", "Import2322mes", "Import2324mes", "Import2326mes"}, etat.reprise, etat.stockees),
            ui::vbYesNoCancel | ui::vbQuestion, titre);
        if (choix == ui::vbCancel)
            return false;
        if (choix == ui::vbYes) {
            p.reprise = etat.reprise;
            if (etat.nouvellesSeules)
                NouvellesSeules(p, etat, etat.reprise);
            return true;
        }
    } else if (etat.reprise > 0 && etat.modifiee) {
        // Lines deleted, added or changed before the stop, or another list
        // under the same name: its lines not stored yet, none twice.
        if (ui::MsgBox(lignes({"Import2502mes"}, etat.reprise, etat.stockees) + u'\n' + LignesDeLaListe(etat, 0) +
                           u'\n' + Compte(etat.nouvelles(0), "Import2506mes", "Import2732mes", "Import2734mes") +
                           CorrigeesGardees(etat, 0) + u'\n' + texteImpExp("Import2508mes"),
                       ui::vbOKCancel | ui::vbExclamation, titre) != ui::vbOK)
            return false;
        NouvellesSeules(p, etat, 0);
        return true;
    }
    // This very list imported already into this cellar: its bottles would count twice.
    if (etat.faite && !connuesApres) {
        const QString date = etat.quand.toString(gFmtDate == QLatin1String("U") ? QStringLiteral("MM/dd/yyyy hh:mm")
                                                                                : QStringLiteral("dd/MM/yyyy hh:mm"));
        const QString question =
            Lire_Lang(QStringLiteral("Import2394mes"),
                      {{QStringLiteral("|1"), date}, {QStringLiteral("|2"), QString::number(etat.stockeesFaite)}}) +
            u'\n' + texteImpExp("Import2396mes");
        return ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, titre) == ui::vbYes;
    }
    // Some of its lines stored by earlier runs, or every one correcting a
    // stored line: the new ones only (the corrected ones left as stored), all
    // (the corrected ones added to the bottles first imported, as the
    // question says), or none.
    const int n = etat.nombre(0), connues = etat.connues(0), corrigees = etat.corrigees(0),
              anciennes = etat.anciennes(0);
    if (connues == 0 && corrigees == 0 && anciennes == 0)
        return true;
    QString tous = Compte(n, "Import2514mes", "Import2720mes");
    if (connues > 0)
        tous += u' ' + Compte(connues, "Import2722mes", "Import2724mes");
    if (anciennes > 0)
        tous += u' ' + Compte(anciennes, "Import2774mes", "Import2776mes");
    // Without lines stored already, the bottles are named: "those" would speak of none.
    if (corrigees > 0)
        tous += u' ' + (connues > 0 ? Compte(corrigees, "Import2726mes", "Import2728mes")
                                    : Compte(corrigees, "Import2740mes", "Import2742mes"));
    const int choix = ui::MsgBox(LignesDeLaListe(etat, 0) + u'\n' +
                                     Compte(etat.nouvelles(0), "Import2512mes", "Import2712mes", "Import2714mes") +
                                     CorrigeesGardees(etat, 0) + u'\n' + tous + u'\n' + texteImpExp("Import2516mes"),
                                 ui::vbYesNoCancel | ui::vbQuestion, titre);
    if (choix == ui::vbCancel)
        return false;
    if (choix == ui::vbYes)
        NouvellesSeules(p, etat, 0);
    return true;
}

void ImpExp::btnArret_Click()
{
    if (!m_enCours)
        return;
    m_arret = true;
    btnArret->setEnabled(false);
}

void ImpExp::Affiche(QWidget* parent)
{
    ImpExp f(parent);
    f.setWindowFlag(Qt::Window);
    f.Load();
    ui::ShowModal(&f);
    if (f.estCharge())
        f.Unload();
}
