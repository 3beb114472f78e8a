// Consultation windows and movement lists, on the sample cellar.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "ImprimanteEnPanne.h"
#include "DbSupport.h"
#include "app/EtatRapport.h"
#include "app/Langue.h"
#include "app/OuvreFenetres.h"
#include <QtCore/QRegularExpression>
#include "app/MVadu1.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Exemple.h"
#include "db/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Devise.h"
#include "db/access/ListesMvt.h"
#include "db/Setting.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
#include "db/access/Mill.h"
#include "db/access/RDt.h"
#include "db/access/Cru.h"
#include "db/access/Requete.h"
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <map>
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "platform/adodb/Connection.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/print/PaintPrinter.h"
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Consultation.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/Fvadu40.h"
#include "ui/consult/FvaduB.h"
#include "ui/consult/FvaduM.h"
#include "app/Saisie.h"
#include "app/MiseEnPage.h"
#include <QtWidgets/QTreeWidget>

namespace {

class ConsultTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        OuvreExempleDe(QStringLiteral("Claire"));
    }
    QVariant Valeur(const QString& sql, const QVariantList& p = {})
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql, p);
    }
    // A stock line handed to the next window, as its callers hand it.
    static void Selectionne(int32_t sol)
    {
        gSolIdSel = sol;
        gSolde.Sol_Id = sol;
        Solde_FindById(gSolde);
    }
    // The stock line of a wine of the current owner, by wine name and vintage.
    int32_t Ligne(const QString& vin, const QString& mil, const QString& cat = {})
    {
        return Valeur(
                   "SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
                   "s.Mil_Id JOIN Categ k ON k.Cat_Id = s.Cat_Id WHERE s.Cli_Id = ? AND c.CruLib = ? AND "
                   "m.MilLib = ? AND (? = '' OR k.CatLib = ?)",
                   {gCliId, vin, mil, cat, cat})
            .toInt();
    }
};

TEST_F(ConsultTest, FillsLayMovementsOut)
{
    gSolde.Sol_Id = Ligne("Haut-Pradelles", "2016");
    ASSERT_NE(gSolde.Sol_Id, 0);
    Solde_FindById(gSolde);
    const std::vector<MouvementDetail> d = ListeMvtDetail();
    ASSERT_EQ(d.size(), 2u);
    const double jan14 = vb::DateSerial(2023, 1, 14);
    EXPECT_EQ(d[0], (MouvementDetail{int32_t(jan14), true, 6, 62}));
    EXPECT_FALSE(d[1].entree);
    EXPECT_EQ(d[1].quantite, 1);
    ListeTriee l;

    ListeMvtDates(l);
    EXPECT_EQ(l.texts[0], QStringLiteral("20230114E") + l.texts[0].right(8));
    EXPECT_EQ(l.texts[0].size(), 17);

    // The whole history of a wine, every vintage: by vintage, then date.
    Rec_Selection sel;
    sel.Cli_Id = gCliId;
    sel.Cat_Id = gSolde.Cat_Id;
    sel.App_Id =
        Valeur("SELECT App_Id FROM Solde WHERE Sol_Id = ?", {Ligne("Delorme-Aubry Brut Réserve", ".")})
            .toInt();
    sel.Cru_Id =
        Valeur("SELECT Cru_Id FROM Solde WHERE Sol_Id = ?", {Ligne("Delorme-Aubry Brut Réserve", ".")})
            .toInt();
    sel.Cat_Id =
        Valeur("SELECT Cat_Id FROM Solde WHERE Sol_Id = ?", {Ligne("Delorme-Aubry Brut Réserve", ".")})
            .toInt();
    sel.Mil_Id = -1;
    ListeHistoVin(l, sel);
    ASSERT_FALSE(l.texts.isEmpty());
    for (const QString& t : l.texts)
        EXPECT_EQ(t.size(), 28) << t.toStdString();
    EXPECT_TRUE(l.texts[0].startsWith(QStringLiteral(".   "))) << l.texts[0].toStdString();
    EXPECT_TRUE(std::is_sorted(l.texts.begin(), l.texts.end(), [](const QString& a, const QString& b) {
        return ListeTriee::Compare(a, b) < 0;
    }));
    // Same day: the entry sorts first.
    ListeTriee t;
    t.AddItem(QStringLiteral("2016BTL     20240101S0000001"));
    t.AddItem(QStringLiteral("2016BTL     20240101E0000009"));
    EXPECT_EQ(t.texts[0].mid(20, 1), QStringLiteral("E"));
}

TEST_F(ConsultTest, StockSheetOpensOnTheLineAndEditsTheDrinkingWindow)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    Selectionne(sol);
    Fvadu4 f(true);
    f.Load();
    for (QComboBox* c : {f.LPays, f.LTer, f.LApp, f.LCru, f.LCat, f.LMil, f.LCnt})
        EXPECT_GE(c->currentIndex(), 0) << c->objectName().toStdString();
    EXPECT_EQ(f.Etiquette10->text(), QStringLiteral("5"));
    EXPECT_EQ(f.Etiquette14->text(), QStringLiteral("62.00"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("€"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("01/2026"));
    EXPECT_EQ(f.Avant->text(), QStringLiteral("12/2040"));
    EXPECT_EQ(f.Garde->text(), QStringLiteral("2030"));
    EXPECT_EQ(f.Apo1->text(), QStringLiteral("2030"));
    EXPECT_EQ(f.Apo2->text(), QStringLiteral("2036"));
    EXPECT_EQ(f.LRng->currentText().trimmed(), QStringLiteral("Main rack"));
    ASSERT_EQ(f.LC->count(), 5);
    EXPECT_EQ(f.LC->itemText(0), QStringLiteral("A, 2"));
    EXPECT_EQ(f.LC->itemText(4), QStringLiteral("A, 6"));
    EXPECT_EQ(f.Classement->text().trimmed(), QStringLiteral("Grand cru classé"));
    EXPECT_EQ(f.LFou->currentText(), QStringLiteral("Les Caves du Port 17000 La Rochelle"));
    EXPECT_TRUE(f.Garde->isEnabled());

    const QString avant =
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri || '|' || QtéCnt FROM Solde WHERE "
               "Sol_Id = ?",
               {sol})
            .toString();
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu41") + "2200mes"));
        f.Garde->setText(QStringLiteral("2031"));
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 2031);
    EXPECT_EQ(
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri || '|' || QtéCnt FROM Solde WHERE Sol_Id = ?",
               {sol})
            .toString(),
        avant);
    EXPECT_EQ(gModifBase, QStringLiteral("1"));
    {
        ui::ModalScript script;
        script.message(ui::vbNo);
        f.Garde->setText(QStringLiteral("2040"));
    }
    EXPECT_EQ(f.Garde->text(), QStringLiteral("2031"));
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 2031);
    // Incomplete or impossible months, short or out-of-range years: refused, field restored.
    const struct {
        QLineEdit* champ;
        const char* texte;
    } refus[] = {{f.Apres, "12/20__"}, {f.Apres, "13/2026"}, {f.Avant, "00/2030"}, {f.Apo1, "1800"}};
    for (const auto& r : refus) {
        const QString avantTexte = r.champ->text();
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu410358mes")).left(20));
        r.champ->setText(QString::fromLatin1(r.texte));
        f.Champ_LostFocus(r.champ);
        EXPECT_TRUE(script.done()) << r.texte;
        EXPECT_EQ(r.champ->text(), avantTexte) << r.texte;
    }
    EXPECT_EQ(
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri FROM Solde WHERE Sol_Id = ?", {sol}).toString(),
        avant.section(u'|', 0, 2));
    // Peaks: 2012 then 2018 stores 2012.2018.
    {
        ui::ModalScript script;
        script.message(ui::vbYes).message(ui::vbYes);
        f.Apo1->setText(QStringLiteral("2012"));
        f.Apo2->setText(QStringLiteral("2018"));
        EXPECT_TRUE(script.done());
    }
    EXPECT_NEAR(Valeur("SELECT MntOri FROM Solde WHERE Sol_Id = ?", {sol}).toDouble(), 2012.2018, 1e-9);
    // A complete month is stored as yyyymm.
    {
        ui::ModalScript script;
        script.message(ui::vbYes);
        f.Apres->setText(QStringLiteral("03/2027"));
        f.Champ_LostFocus(f.Apres);
    }
    EXPECT_EQ(Valeur("SELECT Apres FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 202703);
    // A window that cannot be, against the other end as stored: refused, naming both, field restored.
    const QString avantFenetre =
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri FROM Solde WHERE Sol_Id = ?", {sol}).toString();
    const struct {
        QLineEdit* champ;
        const char *texte, *cle, *un, *deux;
    } impossibles[] = {{f.Apres, "01/2045", "MVadu12002mes", "01/2045", "12/2040"},
                       {f.Avant, "01/2027", "MVadu12002mes", "03/2027", "01/2027"},
                       {f.Apo1, "2030", "MVadu12004mes", "2030", "2018"},
                       {f.Apo2, "2011", "MVadu12004mes", "2012", "2011"}};
    for (const auto& r : impossibles) {
        const QString avantTexte = r.champ->text();
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QLatin1String(r.cle), {{"|1", r.un}, {"|2", r.deux}}));
        r.champ->setText(QString::fromLatin1(r.texte));
        f.Champ_LostFocus(r.champ);
        EXPECT_TRUE(script.done()) << r.texte;
        EXPECT_EQ(r.champ->text(), avantTexte) << r.texte;
    }
    EXPECT_EQ(
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri FROM Solde WHERE Sol_Id = ?", {sol}).toString(),
        avantFenetre);

    // Another country: nothing shown, no field editable.
    const int autre = f.LPays->currentIndex() == 0 ? 1 : 0;
    f.LPays->setCurrentIndex(autre);
    for (QLineEdit* b : {f.Apres, f.Avant, f.Apo1, f.Apo2, f.Garde})
        EXPECT_TRUE(b->text().isEmpty() || b->text() == QStringLiteral("__/____"));
    for (QLabel* l : {f.Classement, f.Comm1, f.Etiquette8})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
    EXPECT_FALSE(f.Histo->isEnabled());
    f.Unload();
}

// The sheet writes the line it shows, whatever another window did meanwhile
// with the selection and the current stock record.
TEST_F(ConsultTest, StockSheetWritesTheLineItShows)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    Selectionne(sol);
    Fvadu4 f(true);
    f.Load();
    ASSERT_TRUE(f.Garde->isEnabled());
    Selectionne(Ligne("Moulin de Peyrac", "2019"));
    gSolIdSel = 0;
    const QString autre = Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {gSolde.Sol_Id}).toString();
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu41") + "2200mes"));
        f.Garde->setText(QStringLiteral("2041"));
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 2041);
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {gSolde.Sol_Id}).toString(), autre);
    EXPECT_EQ(gSolde.QtéCnd, autre.toInt());  // the other line's record is left alone
    f.Unload();
}

// The sheets' writes refused: told once, nothing stored, what was typed kept
// for another try.
TEST_F(ConsultTest, RefusedWritesOfTheSheetsKeepWhatWasTyped)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    gSolIdSel = sol;
    gSolde.Sol_Id = sol;
    Solde_FindById(gSolde);
    Fvadu4 f(true);
    f.Load();
    // A month typed is offered for saving at once.
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript& s) { s.message(ui::vbYes); },
        [&f] {
            f.Apres->setText(QStringLiteral("__/____"));
            f.Apres->setText(QStringLiteral("03/2027"));
        },
        [&f] { EXPECT_EQ(f.Apres->text(), QStringLiteral("03/2027")); });
    EXPECT_EQ(Valeur("SELECT Apres FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 202703);
    f.Unload();

    gSolId = sol;
    FvaduM g;
    g.Load();
    g.Txt->setPlainText(QStringLiteral("Decanted two hours."));
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&g] { g.Enre->click(); },
        [&g] {
            EXPECT_EQ(g.Txt->toPlainText(), QStringLiteral("Decanted two hours."));
            EXPECT_TRUE(g.Enre->isEnabled());
        });
    EXPECT_EQ(
        Valeur(
            "SELECT comlib FROM Cmnt WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE Sol_Id = ?) AND Mil_Id = "
            "(SELECT Mil_Id FROM Solde WHERE Sol_Id = ?)",
            {sol, sol})
            .toString()
            .trimmed(),
        QStringLiteral("Decanted two hours."));
    g.Unload();
}

TEST_F(ConsultTest, StockSheetEmptyWithSeveralCountriesAndGeometryCorrected)
{
    Setting_Save(gSetting, QStringLiteral("Fvadu4W"), QStringLiteral("9000"));
    Setting_Save(gSetting, QStringLiteral("Fvad4Top"), QStringLiteral("-300"));
    Setting_Save(gSetting, QStringLiteral("Fvadu4H"), QStringLiteral("abc"));
    gSolIdSel = 0;
    Fvadu4 f;
    f.Load();
    EXPECT_GT(f.LPays->count(), 1);
    EXPECT_EQ(f.LPays->currentIndex(), -1);
    EXPECT_EQ(f.LTer->count(), 0);
    EXPECT_EQ(f.m_geomLue.width(), 14700);
    // A height that is no number: the design size, centred.
    EXPECT_EQ(f.m_geomLue.top(), (ui::ScreenHeightTwips() - 7065) / 2);
    EXPECT_EQ(f.m_geomLue.height(), 7065);
    for (QLineEdit* b : {f.Apres, f.Avant, f.Apo1, f.Apo2, f.Garde})
        EXPECT_FALSE(b->isEnabled());
    // By hand down to the line.
    auto choisit = [](QComboBox* c, const char* t) {
        const int i = c->findText(QString::fromUtf8(t));
        ASSERT_GE(i, 0) << t;
        c->setCurrentIndex(i);
    };
    choisit(f.LPays, "France");
    choisit(f.LTer, "Bordeaux");
    choisit(f.LApp, "Pauillac");
    choisit(f.LCru, "Haut-Pradelles");
    EXPECT_EQ(f.Etiquette10->text(),
              QStringLiteral("5"));  // one colour, vintage, container: selected at once
    EXPECT_TRUE(f.Garde->isEnabled());
    f.Unload();
    // A vanished line opens the twin empty, the owner kept.
    gSolIdSel = 999999;
    gSolde = Rec_Solde();
    const int32_t cli = gClient.Cli_Id;
    Fvadu4 g(true);
    g.Load();
    EXPECT_EQ(g.LTer->count(), 0);
    EXPECT_EQ(gClient.Cli_Id, cli);
    g.Unload();
}

// Racks off: the storage text of a line goes with a change of country,
// region or appellation; the notice says the drinking window can be changed.
TEST_F(ConsultTest, StockSheetStorageTextAndNotice)
{
    gPlan = false;
    gSolIdSel = 0;
    Fvadu4 f;
    f.Load();
    auto choisit = [](QComboBox* c, const char* t) {
        const int i = c->findText(QString::fromUtf8(t));
        ASSERT_GE(i, 0) << t;
        c->setCurrentIndex(i);
    };
    auto jusquALaLigne = [&] {
        choisit(f.LPays, "France");
        choisit(f.LTer, "Bordeaux");
        choisit(f.LApp, "Bordeaux supérieur");
        choisit(f.LCru, "Moulin de Peyrac");
        choisit(f.LMil, "2019");
        ASSERT_EQ(f.Label9->text().trimmed(), QStringLiteral("Cellar, shelf 1"));
        EXPECT_TRUE(f.Apres->isEnabled());
    };
    jusquALaLigne();
    // Two colours of one wine: the cascade stops before a line.
    choisit(f.LApp, "Pessac-Léognan");
    EXPECT_TRUE(f.Label9->text().trimmed().isEmpty());
    jusquALaLigne();
    choisit(f.LTer, "Burgundy");
    EXPECT_TRUE(f.Label9->text().trimmed().isEmpty());
    jusquALaLigne();
    choisit(f.LPays, "Italy");
    EXPECT_TRUE(f.Label9->text().trimmed().isEmpty());
    f.Unload();
    for (const char* langue : {"French", "English", "Spanish"}) {
        gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
        for (const char* section : {"Fvadu4", "Fvadu41"}) {
            const QString notice = Lire_Lang(QString::fromLatin1(section) + QStringLiteral("0998lab"));
            for (const char* seule : {"Read only", "Consultation seule", "Solo consulta"})
                EXPECT_FALSE(notice.contains(QString::fromUtf8(seule), Qt::CaseInsensitive)) << langue;
        }
    }
}

TEST_F(ConsultTest, NotesAreStoredOnlyForTheirWine)
{
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduB f;
    f.Load();
    const QString note = f.Txt->toPlainText();
    EXPECT_FALSE(note.trimmed().isEmpty());
    EXPECT_FALSE(f.Enre->isEnabled());
    EXPECT_EQ(f.Enre->text(), Lire_Lang(QStringLiteral("FvaduB0330btn")));
    f.Txt->setPlainText(note + QStringLiteral(" more"));
    EXPECT_TRUE(f.Enre->isEnabled());
    EXPECT_EQ(f.Abandon->text(), Lire_Lang(QStringLiteral("FvaduB0322btn")));
    f.Txt->setPlainText(QStringLiteral("  ") + note);
    EXPECT_FALSE(f.Enre->isEnabled());
    const int avant = Valeur("SELECT count(*) FROM Cmnt").toInt();
    // Another wine's lookup in between must not redirect the save.
    gCmnt.Cru_Id =
        Valeur("SELECT Cru_Id FROM Cmnt WHERE Com_Id <> (SELECT min(Com_Id) FROM Cmnt) LIMIT 1").toInt();
    const QString autres = Valeur("SELECT group_concat(comlib, '|') FROM Cmnt").toString();
    for (const char* t : {" AbAnDon ", "abandon"}) {
        f.Txt->setPlainText(QString::fromLatin1(t));
        f.Enre->click();
    }
    EXPECT_EQ(Valeur("SELECT group_concat(comlib, '|') FROM Cmnt").toString(), autres);
    f.Txt->setPlainText(QStringLiteral("Open in 2030"));
    f.Enre->click();
    EXPECT_EQ(Valeur("SELECT count(*) FROM Cmnt").toInt(), avant);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Cmnt WHERE comlib = 'Open in 2030'").toInt(), 1);
    f.Txt->clear();
    f.Enre->click();
    EXPECT_EQ(Valeur("SELECT count(*) FROM Cmnt WHERE comlib = ' '").toInt(), 1);
    f.Unload();
    // Read-only levels cannot save.
    gDroits = QStringLiteral("LEC");
    FvaduB g;
    g.Load();
    g.Txt->setPlainText(QStringLiteral("changed"));
    EXPECT_FALSE(g.Enre->isEnabled());
    g.Unload();
}

TEST_F(ConsultTest, LabelOfTheNearestEarlierVintage)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    gSolIdSel = sol;
    gSolde.Sol_Id = sol;
    Solde_FindById(gSolde);
    const Rec_Solde ligne = gSolde;
    // Labels of 2005 (twice as high as wide) and 2010 (wide).
    std::map<QString, int32_t> ids;
    for (const auto& [mil, taille] : {std::pair{QStringLiteral("2005"), QSize(100, 200)},
                                      std::pair{QStringLiteral("2010"), QSize(200, 100)}}) {
        Rec_Mill m;
        m.MilLib = mil;
        Mill_AddNew(m);
        QImage image(taille, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        const QString chemin = folder->file(mil + ".png");
        ASSERT_TRUE(image.save(chemin));
        gFicEtiquette = chemin;
        Rec_Etiquet e;
        e.Pay_Id = ligne.Pay_Id;
        e.Ter_Id = ligne.Ter_Id;
        e.Cat_Id = ligne.Cat_Id;
        e.App_Id = ligne.App_Id;
        e.Cru_Id = ligne.Cru_Id;
        Mill_FindByLib(m);
        e.Mil_Id = m.Mil_Id;
        ASSERT_NE(e.Mil_Id, 0);
        const int32_t milId = e.Mil_Id;
        Etiquet_AddNew(e);
        const auto id = famille::Requete("SELECT Eti_Id FROM Etiquet WHERE Mil_Id = ?", {milId});
        ASSERT_EQ(id.size(), 1u);
        ids[mil] = id[0][0].toInt();
    }
    Fvadu4 f(true);
    f.Load();
    const struct {
        const char* mil;
        const char* attendu;
    } cas[] = {{"2012", "2010"}, {"2008", "2005"}, {"2003", ""}};
    for (const auto& c : cas) {
        gMill.MilLib = QString::fromLatin1(c.mil);
        f.Charger_Etiquette();
        const QString attendu = QString::fromLatin1(c.attendu);
        EXPECT_EQ(gEtiIdSel, attendu.isEmpty() ? 0 : ids[attendu]) << c.mil;
        EXPECT_EQ(f.Im1->pixmap().isNull(), attendu.isEmpty()) << c.mil;
        if (attendu == QLatin1String("2005")) {
            // Too high for the space above the caption: its full height, top 0, width kept.
            EXPECT_EQ(f.Im1->y(), 0);
            EXPECT_EQ(f.Im1->height(), f.Label8->y());
            EXPECT_EQ(vb::pxToTwips(f.Im1->width()), 3630);
        }
    }
    EXPECT_FALSE(QFile::exists(FicEtiquetteTravail()));
    f.Unload();
}

TEST_F(ConsultTest, ContainerWordOfTheBalance)
{
    const struct {
        const char* langue;
        const char* libelle;
        long long n;
        const char* mot;
    } cas[] = {{"English", "Bottle", 0, "Bottle"},       {"English", "Bottle", 1, "Bottle"},
               {"Italian", "Bottiglie", 1, "Bottiglia"}, {"Italian", "Fiaschi", 0, "Fiascho"},
               {"Catalan", "Ampolles", 1, "Ampolla"},    {"Catalan", "Ampolles", 2, ""}};
    for (const auto& c : cas) {
        gLangue = QString::fromLatin1(c.langue);
        const QString attendu = *c.mot ? QString::fromLatin1(c.mot) : Pluriel(QString::fromLatin1(c.libelle));
        EXPECT_EQ(consult::MotContenant(QString::fromLatin1(c.libelle), c.n), attendu) << c.libelle << c.n;
    }
    gLangue = QStringLiteral("English");
    EXPECT_EQ(consult::MotContenant(QStringLiteral("Bottle"), 2), Pluriel(QStringLiteral("Bottle")));
}

// The cellar book's rows are the movements as stored, whatever the price's
// width: bottles, price and value to the cent.
TEST_F(ConsultTest, CellarBookRowsAreTheMovementsForEveryPrice)
{
    gSolId = Ligne("Haut-Pradelles", "2016");
    EnregistreOuvreur(QStringLiteral("FvaduZ1"), [](QWidget*) {});
    for (const double prix : {0.5, 62.0, 9999.99, 123456.78, 999999.99}) {
        SCOPED_TRACE(prix);
        {
            adodb::Connection c;
            c.Open(gFicPath);
            c.Execute(QStringLiteral("UPDATE Entree SET PrixUn = ? WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE "
                                     "Sol_Id = ?) AND Mil_Id = (SELECT Mil_Id FROM Solde WHERE Sol_Id = ?)"),
                      {prix, gSolId, gSolId});
        }
        ASSERT_EQ(Valeur("SELECT count(*) FROM Entree WHERE PrixUn = ?", {prix}).toInt(), 1);
        Entree_Close();
        FvaduM f;
        f.Load();
        QTreeWidgetItem* entree = f.ListView1->topLevelItem(3);
        ASSERT_NE(entree, nullptr);
        EXPECT_EQ(entree->text(1).trimmed(), QStringLiteral("6"));
        EXPECT_EQ(entree->text(3).trimmed(), vb::Format(prix, QStringLiteral("0.00")));
        EXPECT_EQ(entree->text(4).trimmed(), vb::Format(6 * prix, QStringLiteral("0.00")));
        EXPECT_EQ(entree->text(6).trimmed(), vb::Format(6 * prix, QStringLiteral("0.00")));
        f.Unload();
    }
    RetireOuvreur(QStringLiteral("FvaduZ1"));
}

TEST_F(ConsultTest, CellarBookShowsTheLine)
{
    gLangue = QStringLiteral("English");
    gSolId = Ligne("Haut-Pradelles", "2016");
    EnregistreOuvreur(QStringLiteral("FvaduZ1"), [](QWidget* w) {
        auto* m = static_cast<FvaduM*>(w);
        ASSERT_EQ(m->LC->count(), 5);
        EXPECT_EQ(m->LC->item(0)->text(), QStringLiteral("A, 2"));
        EXPECT_EQ(m->LC->item(4)->text(), QStringLiteral("A, 6"));
    });
    FvaduM f;
    f.Load();
    QTreeWidget* L = f.ListView1;
    ASSERT_EQ(L->topLevelItemCount(), 4);
    auto ligne = [L](int i) {
        QStringList t;
        for (int c = 0; c < 7; ++c)
            t << L->topLevelItem(i)->text(c).trimmed();
        return t;
    };
    EXPECT_EQ(ligne(0), QStringList({"TOTAL", "6", "1", "62.00", "", "5", "310.00"}));
    EXPECT_EQ(ligne(1).join(QString()), QString());
    EXPECT_EQ(ligne(2), QStringList({"24/12/2024", "", "1", "62.00", "-62.00", "5", "310.00"}));
    EXPECT_EQ(ligne(3), QStringList({"14/01/2023", "6", "", "62.00", "372.00", "6", "372.00"}));
    EXPECT_EQ(f.Label3->text(), QStringLiteral("Bordeaux"));
    EXPECT_EQ(f.Label6->text(), QStringLiteral("France"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("Grand cru classé"));
    EXPECT_TRUE(f.Solde->text().contains(QStringLiteral(" 5 ") + Pluriel(QStringLiteral("Bottle")) + u' '))
        << f.Solde->text().toStdString();
    EXPECT_FALSE(f.Txt->toPlainText().trimmed().isEmpty());
    EXPECT_FALSE(f.Enre->isEnabled());
    EXPECT_TRUE(f.PlVad->isEnabled());
    f.PlVad->click();
    RetireOuvreur(QStringLiteral("FvaduZ1"));

    // Notes: "abandon" never stored, empty stored as a blank, only this wine's row written.
    const QString autres = Valeur("SELECT group_concat(comlib, '|') FROM Cmnt").toString();
    gCmnt.Cru_Id = 12345;
    f.Txt->setPlainText(QStringLiteral(" AbAnDon "));
    f.Enre->click();
    EXPECT_EQ(Valeur("SELECT group_concat(comlib, '|') FROM Cmnt").toString(), autres);
    EXPECT_EQ(f.Txt->toPlainText(), gComLib);
    f.Txt->clear();
    EXPECT_TRUE(f.Enre->isEnabled());
    f.Enre->click();
    EXPECT_EQ(
        Valeur(
            "SELECT comlib FROM Cmnt WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE Sol_Id = ?) AND Mil_Id = "
            "(SELECT Mil_Id FROM Solde WHERE Sol_Id = ?)",
            {gSolId, gSolId})
            .toString(),
        QStringLiteral(" "));
    f.Unload();
    gDroits = QStringLiteral("LEC");
    FvaduM g;
    g.Load();
    EXPECT_TRUE(g.Txt->isReadOnly());
    g.Txt->setPlainText(QStringLiteral("x"));
    EXPECT_FALSE(g.Enre->isEnabled());
    g.Unload();
}

TEST_F(ConsultTest, CellarBookPrintout)
{
    auto* rec = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(rec));
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduM f;
    f.Load();
    ui::SetMousePointer(0);
    f.Imprimer->click();
    EXPECT_EQ(ui::MousePointer(), 0);
    ASSERT_EQ(rec->documents().size(), 1u);
    const auto& doc = rec->documents().back();
    EXPECT_EQ(doc.pages, 1);
    auto texte = [&doc](const QString& debut) -> const print::Drawn* {
        for (const print::Drawn& d : doc.items)
            if (d.kind == print::Drawn::Text && d.text.trimmed().startsWith(debut))
                return &d;
        return nullptr;
    };
    // Title, wine and vintage: one blank where the article is empty.
    const print::Drawn* nom = texte(QStringLiteral("Chateau Haut-Pradelles 2016"));
    ASSERT_NE(nom, nullptr) << doc.texts().join(u'|').toStdString();
    EXPECT_EQ(nom->fontSize, 17);  // the reference text fits at 11
    EXPECT_NE(texte(Lire_Lang(QStringLiteral("FvaduM0482lab"))), nullptr);
    const QStringList t = doc.texts();
    for (const char* v : {"372.00", "62.00", "310.00"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(v))) << v;
    EXPECT_TRUE(t.contains(QStringLiteral("     A, 2     A, 3     A, 4     A, 5     A, 6")));
    for (const print::Drawn& d : doc.items)
        EXPECT_LE(d.kind == print::Drawn::Line ? std::max(d.y, d.y2) : d.y, rec->ScaleHeight())
            << d.text.toStdString();

    // 80 more movements: page 2 opens with the date, the short title, its number and the heading.
    Rec_Entree e;
    e.MvE_Id =
        Valeur("SELECT min(MvE_Id) FROM Entree WHERE Cli_Id = ? AND Cru_Id = ?", {gCliId, gSolde.Cru_Id})
            .toInt();
    Entree_FindById(e);
    for (int i = 0; i < 80; ++i) {
        Rec_Entree n = e;
        n.Date = e.Date + 1 + i;
        Entree_AddNew(n);
    }
    f.Imprimer->click();
    const auto& longue = rec->documents().back();
    ASSERT_GE(longue.pages, 2);
    const QStringList p2 = longue.texts(2);
    ASSERT_GE(p2.size(), 4);
    EXPECT_EQ(p2[0], consult::DateCourte(vb::Date()));
    EXPECT_EQ(p2[1], QStringLiteral("Chateau Haut-Pradelles"));
    EXPECT_EQ(p2[2], Lire_Lang(QStringLiteral("FvaduM0402tit")) + QStringLiteral(" 2"));
    EXPECT_EQ(p2[3], Lire_Lang(QStringLiteral("FvaduM0486tit")));
    QStringList lignes;
    for (const print::Drawn& d : longue.items)
        if (d.kind == print::Drawn::Text && d.text.startsWith(Lire_Lang(QStringLiteral("FvaduM0478lab"))))
            lignes << d.text;
    EXPECT_EQ(lignes.size(), 81);
    EXPECT_EQ(lignes.removeDuplicates(), 0);
    for (const print::Drawn& d : longue.items)
        EXPECT_LE(d.kind == print::Drawn::Line ? std::max(d.y, d.y2) : d.y, rec->ScaleHeight());

    // Landscape: margins exchanged, columns kept.
    Setting_Save(gSetting, QStringLiteral("PrinterTop"), QStringLiteral("700"));
    rec->SetOrientation(print::vbPRORLandscape);
    f.Imprimer->click();
    EXPECT_EQ(gMiseEnPage.Gauche, 700);
    EXPECT_EQ(gMiseEnPage.Haut, 630);
    f.Unload();
}

// The titles of the movement table stay within their columns, currency code included.
TEST_F(ConsultTest, CellarBookTableTitlesInTheirColumns)
{
    gSolId = Ligne("Haut-Pradelles", "2016");
    for (const char* langue : {"French", "English", "Spanish"}) {
        SCOPED_TRACE(langue);
        gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
        auto* rec = new print::RecordingPrinter;
        print::SetPrinter(std::unique_ptr<print::Printer>(rec));
        FvaduM f;
        f.Load();
        f.Imprimer->click();
        f.Unload();
        ASSERT_EQ(rec->documents().size(), 1u);
        const Rec_MiseEnPage& m = gMiseEnPage;
        const std::pair<QString, std::pair<int, int>> titres[] = {
            {Lire_Lang(QStringLiteral("FvaduM0490tit")), {m.PosFiche3, m.PosFiche4}},
            {Lire_Lang(QStringLiteral("FvaduM0492tit")), {m.PosFiche4, m.PosFiche5}}};
        print::RecordingPrinter mesure;
        for (const auto& [titre, colonne] : titres) {
            const print::Drawn* t = nullptr;
            for (const print::Drawn& d : rec->documents().back().items)
                if (d.kind == print::Drawn::Text && d.text == titre + QStringLiteral(" EUR"))
                    t = &d;
            ASSERT_NE(t, nullptr) << titre.toStdString();
            mesure.SetFontName(t->fontName);
            mesure.SetFontSize(t->fontSize);
            mesure.SetFontBold(t->bold);
            EXPECT_GT(t->x, colonne.first) << titre.toStdString();
            EXPECT_LT(t->x + mesure.TextWidth(t->text), colonne.second) << titre.toStdString();
        }
    }
}

TEST_F(ConsultTest, CellarBookPrintoutOfExitsOnlyAndOfNoMovement)
{
    auto* rec = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(rec));
    gSolId = Ligne("Haut-Pradelles", "2016");
    gDeviseCli.Decim = false;
    FvaduM f;
    f.Load();
    const QVariantList cle{gSolde.Cru_Id, gSolde.Mil_Id, gCliId};
    famille::Requete("DELETE FROM Entree WHERE Cru_Id = ? AND Mil_Id = ? AND Cli_Id = ?", cle);
    f.Imprimer->click();
    QStringList t = rec->documents().back().texts();
    const int solde = t.indexOf(QRegularExpression("^" + Lire_Lang(QStringLiteral("FvaduM0484lab")) + ".*"));
    ASSERT_GE(solde, 0);
    EXPECT_EQ(t[solde + 1], QStringLiteral("-1"));
    EXPECT_EQ(t[solde + 2], QStringLiteral("62"));  // whole numbers without decimals
    EXPECT_EQ(t[solde + 3], QStringLiteral("-62"));

    famille::Requete("DELETE FROM Sortie WHERE Cru_Id = ? AND Mil_Id = ? AND Cli_Id = ?", cle);
    f.Imprimer->click();
    const auto& doc = rec->documents().back();
    t = doc.texts();
    // The heading is there, so the frame starts below the wine block and encloses the totals.
    EXPECT_TRUE(t.contains(Lire_Lang(QStringLiteral("FvaduM0486tit"))));
    for (const print::Drawn& d : doc.items) {
        if (d.kind == print::Drawn::Line) {
            EXPECT_GT(std::min(d.y, d.y2), 3000);
        }
    }
    f.Unload();
}

TEST_F(ConsultTest, ClosingTheTwinReturnsToItsCaller)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    for (const char* appelant : {"5", "2", "9"}) {
        ++gNivPile;
        gPile[gNivPile] = QString::fromLatin1(appelant);
        gSolIdSel = sol;
        gSolde.Sol_Id = sol;
        Solde_FindById(gSolde);
        Fvadu4 f(true);
        f.Load();
        f.Unload();
        EXPECT_EQ(gPile[gNivPile], QString::fromLatin1(appelant));
        EXPECT_EQ(gSolIdSel, QLatin1String(appelant) == QLatin1String("5") ? 0 : sol) << appelant;
        --gNivPile;
    }
}

TEST_F(ConsultTest, CellarBookWithoutLineTakesTheChosenWine)
{
    // The records another window left must not decide what is shown.
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    Rec_Solde l;
    l.Sol_Id = sol;
    Solde_FindById(l);
    gSolId = 0;
    gPayId = l.Pay_Id;
    gTerId = l.Ter_Id;
    gCatId = l.Cat_Id;
    gAppId = l.App_Id;
    gCruId = l.Cru_Id;
    gMilId = l.Mil_Id;
    gCntId = l.Cnt_Id;
    gCru.Cru_Id = 0;
    gCru.CruLib = QStringLiteral("Stale");
    FvaduM f;
    f.Load();
    EXPECT_TRUE(f.Titre2->text().contains(QStringLiteral("Haut-Pradelles  2016")));
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 4);
    EXPECT_FALSE(f.Txt->toPlainText().trimmed().isEmpty());
    f.Unload();
}

TEST_F(ConsultTest, CellarBookPrintoutWrapsNotesAndSurvivesAFailingPrinter)
{
    auto* rec = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(rec));
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduM f;
    f.Load();
    f.Txt->setPlainText(QString(400, u'x'));
    f.Imprimer->click();
    const double largeur = gMiseEnPage.DroiteImpr - gMiseEnPage.Gauche - 600;
    QStringList morceaux;
    for (const print::Drawn& d : rec->documents().back().items)
        if (d.kind == print::Drawn::Text && d.text.startsWith(u'x')) {
            morceaux << d.text;
            EXPECT_EQ(d.x, gMiseEnPage.Gauche + 500);
        }
    ASSERT_GE(morceaux.size(), 2);
    EXPECT_EQ(morceaux.join(QString()).size(), 400);
    // The printer's font is still the notes' one: every wrapped line but the
    // last reaches the width, one character less does not.
    for (int i = 0; i + 1 < morceaux.size(); ++i) {
        EXPECT_GE(rec->TextWidth(morceaux[i]), largeur);
        EXPECT_LT(rec->TextWidth(morceaux[i].chopped(1)), largeur);
    }

    // 25 cells of the line in its rack: lines of 12, 12 and 1 cells.
    Rec_RDt c;
    c.Sol_Id = gSolId;
    c.Rng_Id = Valeur("SELECT DISTINCT Rng_Id FROM RDt WHERE Sol_Id = ?", {gSolId}).toInt();
    for (int i = 1; i <= 20; ++i) {
        Rec_RDt n = c;
        n.Lig = QStringLiteral("Z");
        n.Col = QString::number(i);
        RDt_AddNew(n);
    }
    f.Imprimer->click();
    int cellules = 0;
    QList<int> parLigne;
    for (const QString& t : rec->documents().back().texts())
        if (t.startsWith(QStringLiteral("     "))) {
            parLigne << static_cast<int>(t.count(QStringLiteral("     ")));
            cellules += parLigne.last();
        }
    EXPECT_EQ(cellules, 25);
    EXPECT_EQ(parLigne, QList<int>({12, 12, 1}));

    auto* panne = new testsupport::ImprimanteEnPanne(5);
    print::SetPrinter(std::unique_ptr<print::Printer>(panne));
    ui::SetMousePointer(0);
    {
        ui::ModalScript script;
        script.window(QStringLiteral("Fvadu20"), [](QWidget* w) { w->close(); });
        f.Imprimer->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(panne->abandons, 1);
    EXPECT_FALSE(panne->termine);
    EXPECT_EQ(ui::MousePointer(), 0);
    EXPECT_TRUE(f.estCharge());
    f.Unload();
}

// Opens the history as the report window does, on a stock line.
struct HistoireSurLigne {
    explicit HistoireSurLigne(int32_t sol)
    {
        ++gNivPile;
        gPile[gNivPile] = QStringLiteral("5");
        gSolIdSel = sol;
        f.Load();
    }
    ~HistoireSurLigne()
    {
        f.Unload();
        --gNivPile;
    }
    Fvadu40 f;
};

QStringList Lignes(const QListWidget* l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

TEST_F(ConsultTest, NotesAndHistoryReopenWhereTheyWereLeft)
{
    // Both keep their place under keys of their own.
    Setting_Save(gSetting, "Fvad40Left", "300");
    Setting_Save(gSetting, "Fvad40Top", "450");
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduB notes;
    EXPECT_EQ(testsupport::ChargeALaPlaceGardee(notes, "Notes"), QPoint(10, 20));
    notes.Unload();
    HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
    // Kept whole on the screen.
    EXPECT_EQ(h.f.pos(), FormBase::PlaceOuverture(QSize(vb::twipsToPx(ui::WindowWidthTw(&h.f)),
                                                        vb::twipsToPx(ui::WindowHeightTw(&h.f))),
                                                  QPoint(20, 30),
                                                  QGuiApplication::primaryScreen()->availableGeometry()));
}

TEST_F(ConsultTest, HistoryGroupsByMonthAndContainer)
{
    HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
    Fvadu40& f = h.f;
    const QStringList l = Lignes(f.List1);
    ASSERT_EQ(l.size(), 8) << l.join(u'\n').toStdString();
    // The words padded to one width.
    const int w = Fvadu40::LargeurMot();
    const QStringList mots = Fvadu40::MotsDesLignes();
    const QString e = vb::Fixed(mots[0], w), s = vb::Fixed(mots[1], w), m = vb::Fixed(mots[2], w),
                  c = vb::Fixed(mots[3], w);
    EXPECT_TRUE(l[0].startsWith(e + QStringLiteral("  22/04/2023       6 ")));
    EXPECT_TRUE(l[1].startsWith(m + QStringLiteral("     04/2023       6 ")));
    EXPECT_TRUE(l[2].startsWith(s + QStringLiteral("  20/05/2023       2 ")));
    EXPECT_TRUE(l[3].startsWith(m + QStringLiteral("     05/2023       4 ")));
    EXPECT_TRUE(l[5].startsWith(m + QStringLiteral("     06/2023       1 ")));
    EXPECT_TRUE(l[6].startsWith(s + QStringLiteral("  25/05/2024       1 ")));
    EXPECT_TRUE(l[7].startsWith(c));
    EXPECT_EQ(l[7].mid(w + 14, 6), QStringLiteral("     0"));
    EXPECT_TRUE(l[7].endsWith(QStringLiteral("2022")));
    EXPECT_TRUE(f.Imprimer->isEnabled());
    for (QComboBox* x : {f.LPays, f.LTer, f.LApp, f.LCru, f.LCat, f.LMil})
        EXPECT_FALSE(x->isEnabled());
    // The cellar book opens on the owner's line of the selected lines' vintage
    // and container, or of the vintage's container when no line is selected.
    int32_t ouvert = -1;
    EnregistreOuvreur(QStringLiteral("FvaduM"), [&ouvert](QWidget*) { ouvert = gSolId; });
    gSolId = 0;
    f.Maj_BoutonLivre();
    ASSERT_TRUE(f.LdCCmd->isEnabled());
    f.LdCCmd->click();
    EXPECT_EQ(ouvert, Ligne("Pins Parasols", "2022", "Rosé"));
    ouvert = -1;
    gSolId = 0;
    f.List1->item(7)->setSelected(true);
    f.Maj_BoutonLivre();
    ASSERT_TRUE(f.LdCCmd->isEnabled());
    f.LdCCmd->click();
    EXPECT_EQ(ouvert, Ligne("Pins Parasols", "2022", "Rosé"));
    RetireOuvreur(QStringLiteral("FvaduM"));
}

// The lines form columns on screen and between the printed rules in every
// language; the closing line is filed under today, a blank row before it.
TEST_F(ConsultTest, HistoryColumnsInEveryLanguage)
{
    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    for (const char* langue : {"French", "English", "Spanish"}) {
        SCOPED_TRACE(langue);
        gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
        auto* rec = new print::RecordingPrinter;
        print::SetPrinter(std::unique_ptr<print::Printer>(rec));
        HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
        Fvadu40& f = h.f;
        EXPECT_FALSE(f.Label1->geometry().intersects(f.List1->geometry()));
        const int w = Fvadu40::LargeurMot();
        const QRegularExpression date(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4}|   \\d\\d/\\d{4})$"));
        const QRegularExpression nombre(QStringLiteral("^ *-?\\d+$"));
        const QStringList l = Lignes(f.List1);
        ASSERT_EQ(l.size(), 8);
        for (const QString& t : l) {
            EXPECT_EQ(t.mid(w, 2), QStringLiteral("  ")) << t.toStdString();
            EXPECT_TRUE(date.match(t.mid(w + 2, 10)).hasMatch()) << t.toStdString();
            EXPECT_TRUE(nombre.match(t.mid(w + 14, 6)).hasMatch()) << t.toStdString();
        }
        QListWidgetItem* cloture = f.List1->item(7);
        EXPECT_EQ(cloture->data(Fvadu40::Genre).toString(), QStringLiteral("C"));
        EXPECT_EQ(cloture->data(Fvadu40::AnneeMois).toString(), aujourdhui);

        f.Imprimer->click();
        ASSERT_EQ(rec->documents().size(), 1u);
        const auto& doc = rec->documents().back();
        std::vector<double> regles;
        for (const print::Drawn& d : doc.items)
            if (d.kind == print::Drawn::Line && d.x == d.x2 && d.y == 1630)
                regles.push_back(d.x);
        std::sort(regles.begin(), regles.end());
        ASSERT_EQ(regles.size(), 6u);
        print::RecordingPrinter mesure;
        std::vector<double> rangees;
        for (const print::Drawn& d : doc.items) {
            if (d.kind != print::Drawn::Text || d.y < 1720 || d.text.trimmed().isEmpty())
                continue;
            mesure.SetFontName(d.fontName);
            mesure.SetFontSize(d.fontSize);
            mesure.SetFontBold(d.bold);
            const auto colonne = std::upper_bound(regles.begin(), regles.end(), d.x);
            ASSERT_TRUE(colonne != regles.begin() && colonne != regles.end()) << d.text.toStdString();
            EXPECT_LE(d.x + mesure.TextWidth(d.text), *colonne) << d.text.toStdString();
            if (d.fontName == QStringLiteral("Courier New") && (rangees.empty() || rangees.back() != d.y))
                rangees.push_back(d.y);
        }
        // Eight lines, each month's group and the closing line after a blank row.
        ASSERT_EQ(rangees.size(), 8u);
        const double pas = rangees[1] - rangees[0];
        EXPECT_NEAR(rangees[7] - rangees[6], 2 * pas, 1);
    }
}

TEST_F(ConsultTest, HistoryOfRobertsChampagneAndTheBookButton)
{
    ProprietaireCourant(QStringLiteral("Robert"));
    const int32_t sol =
        Valeur("SELECT Sol_Id FROM Solde WHERE Cli_Id = ? AND Cat_Id = (SELECT Cat_Id FROM Categ "
               "WHERE CatLib = 'Sparkling') LIMIT 1",
               {gCliId})
            .toInt();
    ASSERT_NE(sol, 0);
    HistoireSurLigne h(sol);
    const QStringList l = Lignes(h.f.List1);
    const int entree = l.indexOf(QRegularExpression(QStringLiteral(".*21/12/2024.*")));
    ASSERT_GE(entree, 0) << l.join(u'\n').toStdString();
    // The entry of that day comes before its exit; the closing line stands at 4.
    EXPECT_TRUE(l[entree].startsWith(Lire_Lang(QStringLiteral("Fvadu400864tit"))));
    ASSERT_LT(entree + 1, l.size());
    EXPECT_TRUE(l[entree + 1].startsWith(
        vb::Fixed(Lire_Lang(QStringLiteral("Fvadu400866tit")), Fvadu40::LargeurMot()) +
        QStringLiteral("  21/12/2024")));
    EXPECT_TRUE(l.last().startsWith(Lire_Lang(QStringLiteral("Fvadu400870tit"))));
    EXPECT_TRUE(l.last().contains(QStringLiteral("     4 ")));
    // The book button follows the vintages of the selected lines.
    EnregistreOuvreur(QStringLiteral("FvaduM"), [](QWidget*) {});
    QListWidget* L = h.f.List1;
    auto choisit = [&](std::initializer_list<int> lignes) {
        L->clearSelection();
        for (int i : lignes)
            L->item(i)->setSelected(true);
        h.f.Maj_BoutonLivre();
    };
    for (int i = 0; i < L->count(); ++i)
        L->item(i)->setData(Fvadu40::Millesime, i % 2 ? QStringLiteral("2015") : QStringLiteral("2018"));
    choisit({0, 1});
    EXPECT_TRUE(h.f.LdCCmd->isHidden());
    choisit({0, 2});
    EXPECT_FALSE(h.f.LdCCmd->isHidden());
    EXPECT_EQ(h.f.mMilLivre, QStringLiteral("2018"));
    RetireOuvreur(QStringLiteral("FvaduM"));
    h.f.Maj_BoutonLivre();
    EXPECT_FALSE(h.f.LdCCmd->isEnabled());
}

TEST_F(ConsultTest, HistoryPrintout)
{
    auto* rec = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(rec));
    HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
    Fvadu40& f = h.f;
    f.Imprimer->click();
    ASSERT_EQ(rec->documents().size(), 1u);
    const auto& doc = rec->documents().back();
    EXPECT_EQ(doc.pages, 1);
    bool regle = false, titres = false, ligne = false;
    for (const print::Drawn& d : doc.items) {
        if (d.kind == print::Drawn::Line && d.y == 1630 && d.y2 == 1630)
            regle = true;
        if (d.kind == print::Drawn::Text && d.text == Lire_Lang(QStringLiteral("Fvadu400881tit")))
            titres = d.y == 1720;
        if (d.kind == print::Drawn::Text && d.text == Lire_Lang(QStringLiteral("Fvadu400864tit"))) {
            ligne = d.x == 390 && d.fontName == QStringLiteral("Courier New") && d.fontSize == 10;
        }
    }
    EXPECT_TRUE(regle);
    EXPECT_TRUE(titres);
    EXPECT_TRUE(ligne);
    EXPECT_EQ(f.Label1->text(), Lire_Lang(QStringLiteral("Fvadu400874mes")));

    // Selected lines, first option: only those; cancelled: nothing.
    f.List1->item(2)->setSelected(true);
    {
        ui::ModalScript script;
        script.window(QStringLiteral("FvaduR"), [](QWidget* w) { static_cast<FvaduR*>(w)->OK->click(); });
        f.Imprimer->click();
    }
    ASSERT_EQ(rec->documents().size(), 2u);
    const QStringList textes = rec->documents().back().texts();
    EXPECT_TRUE(textes.contains(QStringLiteral("20/05/2023")));
    EXPECT_FALSE(textes.contains(QStringLiteral("22/04/2023")));
    {
        ui::ModalScript script;
        script.window(QStringLiteral("FvaduR"),
                      [](QWidget* w) { static_cast<FvaduR*>(w)->Abandon->click(); });
        f.Imprimer->click();
    }
    EXPECT_EQ(rec->documents().size(), 2u);

    // 120 lines: at most 57 rows a page and no page holding only its heading.
    f.List1->clear();
    for (int i = 0; i < 120; ++i) {
        auto* it = new QListWidgetItem(QStringLiteral("line %1").arg(i), f.List1);
        it->setData(Fvadu40::AnneeMois, QStringLiteral("2024%1").arg(1 + i / 60, 2, 10, QChar(u'0')));
    }
    f.List1->clearSelection();
    f.Imprimer->click();
    const auto& longue = rec->documents().back();
    for (int p = 1; p <= longue.pages; ++p) {
        int n = 0;
        for (const QString& t : longue.texts(p))
            n += t.startsWith(QStringLiteral("line ")) ? 1 : 0;
        EXPECT_GT(n, 0) << p;
        EXPECT_LE(n, 57) << p;
    }
    EXPECT_EQ(longue.pages, 3);
}

TEST_F(ConsultTest, PrintoutsToPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    auto sortie = [](const QString& programme, const QStringList& args) {
        QProcess p;
        p.start(programme, args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString pdf = folder->file(QStringLiteral("fiche.pdf"));
    print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduM f;
    f.Load();
    f.Imprimer->click();
    f.Unload();
    const QString t =
        sortie(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(t.contains(QStringLiteral("Haut-Pradelles"))) << t.toStdString();
    EXPECT_TRUE(t.contains(Lire_Lang(QStringLiteral("FvaduM0482lab"))));
    EXPECT_TRUE(t.contains(Lire_Lang(QStringLiteral("FvaduM0484lab"))));
    EXPECT_TRUE(sortie(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));

    const QString histo = folder->file(QStringLiteral("histo.pdf"));
    print::SetPrinter(std::make_unique<print::PdfPrinter>(histo));
    HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
    h.f.Imprimer->click();
    EXPECT_TRUE(sortie(QStringLiteral("pdfinfo"), {histo})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    EXPECT_TRUE(sortie(QStringLiteral("pdftotext"), {histo, QStringLiteral("-")})
                    .contains(QStringLiteral("22/04/2023")));
}

}  // namespace
