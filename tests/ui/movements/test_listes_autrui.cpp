// The lists of the purchase, exit and wine windows while another user's
// program renames or deletes their entries, on a cellar file and on a server
// cellar: an entry renamed meanwhile is the same row, offered under its name as
// stored now when its list is opened, chosen and saved as that row; one
// deleted meanwhile is told in words, leaves its list, and choosing another
// works.
#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "AutreProgramme.h"
#include "app/ListesSuivies.h"
#include "base/Messages.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "ui/consult/Fvadu4.h"
#include "ui/movements/Fvadu9.h"
#include "ui/refdata/Fvadu7.h"

namespace {

// A list of rows and the entry of Claire's Haut-Pradelles red 2016 bottle
// line in it; the window's list of it, none where the window has no such list.
struct ListeAutrui {
    const char* nom;
    QComboBox* Fvadu2::*achat;
    QLabel* Fvadu2::*legende;  // its caption in the purchase window
    QComboBox* Fvadu9::*sortie;
    QComboBox* Fvadu4::*fiche;
    const char* table;
    const char* id;
    const char* lib;
    const char* valeur;    // the line's entry
    const char* renomme;   // its name given by the other user
    const char* nouvelle;  // a row of no use the other user makes (then deletes): its columns and values
};

const ListeAutrui kListesAutrui[] = {
    {"country", &Fvadu2::LPays, &Fvadu2::Label8, &Fvadu9::LPays, &Fvadu4::LPays, "Pays", "Pay_Id", "PayLib", "France",
     "République française", "(PayLib, PayLAb, PayMaj) VALUES ('Atlantide', 'Atl', 'x')"},
    {"region", &Fvadu2::LTer, &Fvadu2::Etiquette1, &Fvadu9::LTer, &Fvadu4::LTer, "Terroir", "Ter_Id", "TerLib", "Bordeaux",
     "Bordelais", "(TerLib, TerLab, Pay_Id, TerMaj) SELECT 'Entre-Deux', 'E2', Pay_Id, 'x' FROM Pays WHERE "
                  "PayLib = 'France'"},
    {"appellation", &Fvadu2::LApp, &Fvadu2::Etiquette2, &Fvadu9::LApp, &Fvadu4::LApp, "App", "App_Id", "AppLib", "Pauillac",
     "Pauillac (AOC)", "(AppLib, AppLab, Pay_Id, Ter_Id, AppMaj) SELECT 'Appellation Neuve', 'AN', Pay_Id, "
                       "Ter_Id, 'x' FROM App WHERE AppLib = 'Pauillac'"},
    {"wine", &Fvadu2::LCru, &Fvadu2::Etiquette4, &Fvadu9::LCru, &Fvadu4::LCru, "Cru", "Cru_Id", "CruLib", "Haut-Pradelles",
     "Haut-Pradelles Réserve", "(CruLib, CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj) "
                               "SELECT 'Clos Neuf', 'CN', ' ', Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, 'x' "
                               "FROM Cru WHERE CruLib = 'Haut-Pradelles'"},
    {"colour", &Fvadu2::LCou, &Fvadu2::Label7, &Fvadu9::LCou, &Fvadu4::LCat, "Categ", "Cat_Id", "CatLib", "Red", "Deep red",
     "(CatLib, CatLAb, CatMaj) VALUES ('Orange', 'Or', 'x')"},
    {"container", &Fvadu2::LCnt, &Fvadu2::Etiquette6, &Fvadu9::LCnt, &Fvadu4::LCnt, "Cont", "Cnt_Id", "CntLib", "Bottle",
     "Standard bottle", "(CntLib, CntLab, CntVol, CntMaj) VALUES ('Cask', 'Ck', 225, 'x')"},
    {"vintage", &Fvadu2::LMil, &Fvadu2::Etiquette5, &Fvadu9::LMil, &Fvadu4::LMil, "Mill", "Mil_Id", "MilLib", "2016", "16",
     "(MilLib, MilMaj) VALUES ('1901', 'x')"},
    {"supplier", &Fvadu2::LFou, &Fvadu2::Label14, nullptr, nullptr, "Fournisseur", "Fou_Id", "FouNom", "Les Caves du Port",
     "Les Caves du Port SARL", "(FouNom, FouAdr, FouCPo, FouVil, FouTel, FouFax, FouObs, TFo_Id, FouMaj) "
                               "SELECT 'Cave Neuve', ' ', ' ', ' ', ' ', ' ', ' ', TFo_Id, 'x' FROM Fournisseur "
                               "WHERE FouNom = 'Les Caves du Port'"},
    {"classification", &Fvadu2::LCla, &Fvadu2::Label3, nullptr, nullptr, "Classement", "Cla_Id", "ClaLib", "Grand cru",
     "Grand cru (autre nom)", "(ClaLib, ClaLab, ClaMaj) VALUES ('Cru neuf', 'CN', 'x')"},
};

constexpr int kNombreAutrui = static_cast<int>(std::size(kListesAutrui));
// The lists of each window in the order its cascade fills them.
const std::vector<int> kOrdreAchatAutrui = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<int> kOrdreSortieAutrui = {0, 1, 2, 3, 4, 5, 6};
const std::vector<int> kOrdreFicheAutrui = {0, 1, 2, 3, 4, 6, 5};

class ListesAutrui : public entree::AutreProgramme {
protected:
    void TearDown() override
    {
        gLangue = QStringLiteral("English");
        AutreProgramme::TearDown();
    }
    int Id(const ListeAutrui& l, const QString& nom)
    {
        return V(QStringLiteral("SELECT %1 FROM %2 WHERE trim(%3) = ?")
                     .arg(QLatin1String(l.id), QLatin1String(l.table), QLatin1String(l.lib)),
                 {nom})
            .toInt();
    }
    // The other user renames the row, or gives it its name back; meanwhile
    // this program's event loop turns, as between two acts of its user.
    void Renomme(const ListeAutrui& l, const QString& de, const QString& en)
    {
        autre.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                          .arg(QLatin1String(l.table), QLatin1String(l.lib), QLatin1String(l.id)),
                      {en, Id(l, de)});
        QCoreApplication::processEvents();
    }
    // The other user's row of no use, made and deleted.
    void Cree(const ListeAutrui& l)
    {
        autre.Execute(QStringLiteral("INSERT INTO %1 ").arg(QLatin1String(l.table)) + QString::fromUtf8(l.nouvelle));
        QCoreApplication::processEvents();
    }
    QString Nouvelle(const ListeAutrui& l) const
    {
        return QString::fromUtf8(l.nouvelle).section(u'\'', 1, 1);
    }
    void Supprime(const ListeAutrui& l)
    {
        autre.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(l.table), QLatin1String(l.lib)),
                      {Nouvelle(l)});
        QCoreApplication::processEvents();
    }
    // The user opens the list (F4): it is read again as stored now; then he closes it.
    static void Ouvre(QComboBox* l)
    {
        QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QCoreApplication::sendEvent(l, &f4);
        l->hidePopup();
    }
    static void Choisit(QComboBox* l, const QString& t)
    {
        const int i = l->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_GE(i, 0) << t.toStdString() << " in " << l->objectName().toStdString();
        l->setCurrentIndex(i);
    }
    // The entries of a window's lists chosen in its order, from position
    // depuis on: each list's own from noms when given, the line's otherwise.
    template <class F>
    void ChoisitTout(F& f, QComboBox* F::*ListeAutrui::*membre, const std::vector<int>& ordre,
                     const std::map<int, QString>& noms = {}, size_t depuis = 0, size_t jusqua = 99)
    {
        for (size_t k = depuis; k < std::min(jusqua, ordre.size()); ++k) {
            const ListeAutrui& l = kListesAutrui[ordre[k]];
            QComboBox* c = f.*(l.*membre);
            const auto n = noms.find(ordre[k]);
            const QString t = n != noms.end() ? n->second : QString::fromUtf8(l.valeur);
            // A list the window filled with its one entry already holds it.
            if (c->currentIndex() >= 0 && c->currentText() == t)
                continue;
            Choisit(c, t);
        }
    }
    // The lists before position k chosen, then the entry at k renamed by the
    // other user and chosen under the name the list still shows, then the rest.
    template <class F>
    int ChoisitRenomme(F& f, QComboBox* F::*ListeAutrui::*membre, const std::vector<int>& ordre, size_t k)
    {
        const ListeAutrui& l = kListesAutrui[ordre[k]];
        const int id = Id(l, QString::fromUtf8(l.valeur));
        ChoisitTout(f, membre, ordre, {}, 0, k);
        Renomme(l, QString::fromUtf8(l.valeur), QString::fromUtf8(l.renomme));
        QComboBox* c = f.*(l.*membre);
        if (c->currentIndex() < 0 || listes::IdChoisi(c) != id)
            Choisit(c, QString::fromUtf8(l.valeur));
        EXPECT_EQ(listes::IdChoisi(c), id);
        ChoisitTout(f, membre, ordre, {}, k + 1);
        return id;
    }
    long long N(const QString& sql) { return V(sql).toLongLong(); }
    // The purchase of one bottle saved, one purchase more stored.
    void Achete(Fvadu2& f)
    {
        f.Qté->setText(QStringLiteral("1"));
        const long long n = N("SELECT count(*) FROM Entree");
        f.Enregistrer_Entree();
        EXPECT_EQ(N("SELECT count(*) FROM Entree"), n + 1);
    }
    // The last purchase's row of the list's table (its classification: the wine and vintage's).
    int DernierAchat(const ListeAutrui& l)
    {
        if (QByteArray(l.table) == "Classement")
            return V("SELECT v.Cla_Id FROM ClaVin v JOIN Entree e ON e.Cru_Id = v.Cru_Id AND e.Mil_Id = v.Mil_Id "
                     "AND e.Cat_Id = v.Cat_Id ORDER BY e.MvE_Id DESC LIMIT 1")
                .toInt();
        return V(QStringLiteral("SELECT %1 FROM Entree ORDER BY MvE_Id DESC LIMIT 1").arg(QLatin1String(l.id))).toInt();
    }
    static QString Legende(QLabel* l)
    {
        QString t = l->text().trimmed();
        if (t.endsWith(u':'))
            t.chop(1);
        return t.trimmed();
    }

};

// Each list of the purchase window: its entry renamed by the other user
// while the window shows the old name. Chosen under the old name, it is the
// row; opened, the list shows the new name; the purchase is saved as that
// row, without a word.
TEST_P(ListesAutrui, APurchaseTakesEachEntryRenamedMeanwhileAsItsRow)
{
    if (IsSkipped())
        return;
    for (size_t k = 0; k < kOrdreAchatAutrui.size(); ++k) {
        const ListeAutrui& l = kListesAutrui[kOrdreAchatAutrui[k]];
        SCOPED_TRACE(l.nom);
        Fvadu2 f;
        f.Load();
        f.show();
        const int id = ChoisitRenomme(f, &ListeAutrui::achat, kOrdreAchatAutrui, k);
        QComboBox* c = f.*l.achat;
        Ouvre(c);
        EXPECT_EQ(c->currentText(), QString::fromUtf8(l.renomme));
        EXPECT_LT(c->findText(QString::fromUtf8(l.valeur)), 0);
        EXPECT_EQ(listes::IdChoisi(c), id);
        Achete(f);
        EXPECT_EQ(DernierAchat(l), id);
        EXPECT_TRUE(f.Qté->text().isEmpty());
        Renomme(l, QString::fromUtf8(l.renomme), QString::fromUtf8(l.valeur));
        f.Unload();
    }
}

// Every entry renamed after the user chose them all: the save reads the lists
// again, shows the names as stored now, and saves each as its row.
TEST_P(ListesAutrui, APurchaseChosenBeforeEveryRenameIsSavedAsItsRows)
{
    if (IsSkipped())
        return;
    Fvadu2 f;
    f.Load();
    f.show();
    ChoisitTout(f, &ListeAutrui::achat, kOrdreAchatAutrui);
    f.Qté->setText(QStringLiteral("2"));
    std::vector<int> ids;
    for (const ListeAutrui& l : kListesAutrui) {
        ids.push_back(Id(l, QString::fromUtf8(l.valeur)));
        Renomme(l, QString::fromUtf8(l.valeur), QString::fromUtf8(l.renomme));
    }
    const long long n = N("SELECT count(*) FROM Entree");
    f.Enregistrer_Entree();
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), n + 1);
    for (int i = 0; i < kNombreAutrui; ++i) {
        SCOPED_TRACE(kListesAutrui[i].nom);
        EXPECT_EQ(DernierAchat(kListesAutrui[i]), ids[size_t(i)]);
    }
    // The lists still chosen show the names as stored now.
    EXPECT_EQ(f.LPays->currentText(), QStringLiteral("République française"));
    EXPECT_EQ(f.LTer->currentText(), QStringLiteral("Bordelais"));
    EXPECT_EQ(f.LApp->currentText(), QStringLiteral("Pauillac (AOC)"));
    f.Unload();
}

// Each list of the exit window and of the wine sheet: its entry renamed
// while the window shows the old name, chosen under it, is the row: the exit
// is saved from the line, the sheet shows the line; opened, the list shows
// the new name.
TEST_P(ListesAutrui, TheExitAndTheWineSheetTakeEachEntryRenamedMeanwhileAsItsRow)
{
    if (IsSkipped())
        return;
    // Bottles for an exit of each list.
    autre.Execute("UPDATE Solde SET QtéCnt = 20 WHERE Sol_Id = ?", {ligne});
    for (size_t k = 0; k < kOrdreSortieAutrui.size(); ++k) {
        const ListeAutrui& l = kListesAutrui[kOrdreSortieAutrui[k]];
        SCOPED_TRACE(l.nom);
        const int bouteilles = V("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}).toInt();
        {
            Fvadu9 s;
            s.Load();
            s.show();
            const int id = ChoisitRenomme(s, &ListeAutrui::sortie, kOrdreSortieAutrui, k);
            QComboBox* c = s.*l.sortie;
            Ouvre(c);
            EXPECT_EQ(c->currentText(), QString::fromUtf8(l.renomme));
            EXPECT_EQ(listes::IdChoisi(c), id);
            ASSERT_EQ(s.Solde->text(), QString::number(bouteilles));
            s.Qté->setText(QStringLiteral("1"));
            s.Enregistrer_Sortie();
            EXPECT_EQ(V("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}).toInt(), bouteilles - 1);
            s.Unload();
        }
        Renomme(l, QString::fromUtf8(l.renomme), QString::fromUtf8(l.valeur));
        {
            Fvadu4 fiche;
            fiche.Load();
            fiche.show();
            const size_t kf = size_t(std::find(kOrdreFicheAutrui.begin(), kOrdreFicheAutrui.end(), kOrdreSortieAutrui[k]) -
                                     kOrdreFicheAutrui.begin());
            const int id = ChoisitRenomme(fiche, &ListeAutrui::fiche, kOrdreFicheAutrui, kf);
            QComboBox* c = fiche.*l.fiche;
            Ouvre(c);
            EXPECT_EQ(c->currentText(), QString::fromUtf8(l.renomme));
            EXPECT_EQ(listes::IdChoisi(c), id);
            EXPECT_EQ(fiche.Etiquette10->text(), QString::number(bouteilles - 1));
            fiche.Unload();
        }
        Renomme(l, QString::fromUtf8(l.renomme), QString::fromUtf8(l.valeur));
    }
}

// Each list of the purchase window: an entry of no use, which another user
// deletes while the window still lists it. Chosen, it is told in words, it
// leaves its list and nothing is chosen there; the line's entry chosen then
// is taken. The exit window's and the sheet's country alike (their other
// lists hold only what the stock uses, which nobody may delete).
TEST_P(ListesAutrui, AnEntryDeletedMeanwhileIsToldWhenChosenAndAnotherTakesItsPlace)
{
    if (IsSkipped())
        return;
    for (size_t k = 0; k < kOrdreAchatAutrui.size(); ++k) {
        const ListeAutrui& l = kListesAutrui[kOrdreAchatAutrui[k]];
        SCOPED_TRACE(l.nom);
        Cree(l);
        Fvadu2 f;
        f.Load();
        f.show();
        ChoisitTout(f, &ListeAutrui::achat, kOrdreAchatAutrui, {}, 0, k);
        QComboBox* c = f.*l.achat;
        Supprime(l);
        {
            ui::ModalScript s;
            s.message(ui::vbOK, TexteProgramme(kTexteEntreeSupprimee, {{QStringLiteral("|1"), Legende(f.*l.legende)},
                                                                       {QStringLiteral("|2"), Nouvelle(l)}}));
            Choisit(c, Nouvelle(l));
            EXPECT_TRUE(s.done());
        }
        EXPECT_LT(c->currentIndex(), 0);
        EXPECT_LT(c->findText(Nouvelle(l)), 0);
        // The focus is on the list: the user chooses there, then goes on.
        EXPECT_TRUE(c->hasFocus());
        Choisit(c, QString::fromUtf8(l.valeur));
        f.PUA->setFocus();
        ChoisitTout(f, &ListeAutrui::achat, kOrdreAchatAutrui, {}, k);
        EXPECT_EQ(listes::IdChoisi(c), Id(l, QString::fromUtf8(l.valeur)));
        Achete(f);
        f.Unload();
    }
    const ListeAutrui& pays = kListesAutrui[0];
    Cree(pays);
    Fvadu9 s;
    s.Load();
    Fvadu4 fiche;
    fiche.Load();
    Supprime(pays);
    for (QComboBox* c : {s.LPays, fiche.LPays}) {
        ui::ModalScript m;
        m.message(ui::vbOK, Nouvelle(pays));
        Choisit(c, Nouvelle(pays));
        EXPECT_TRUE(m.done());
        EXPECT_LT(c->currentIndex(), 0);
        EXPECT_LT(c->findText(Nouvelle(pays)), 0);
        Choisit(c, QStringLiteral("France"));
        EXPECT_EQ(listes::IdChoisi(c), Id(pays, QStringLiteral("France")));
    }
    EXPECT_GT(s.LTer->count(), 0);
    EXPECT_GT(fiche.LTer->count(), 0);
    s.Unload();
    fiche.Unload();
}

// Each list whose entry a purchase may use alone: chosen, then deleted by
// another user before the save. The save stores nothing and says so, naming
// the list by its caption and the entry, in English, French and Spanish in
// turn; the list offers the others, what was typed stays, and the purchase
// of the line's entry is saved.
TEST_P(ListesAutrui, APurchaseOfAnEntryDeletedMeanwhileIsToldAndAnotherIsSaved)
{
    if (IsSkipped())
        return;
    const char* langues[] = {"English", "French", "Spanish"};
    for (size_t k = 3; k < kOrdreAchatAutrui.size(); ++k) {
        const ListeAutrui& l = kListesAutrui[kOrdreAchatAutrui[k]];
        const char* langue = langues[k % 3];
        SCOPED_TRACE(std::string(l.nom) + " in " + langue);
        gLangue = QString::fromLatin1(langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
        Cree(l);
        Fvadu2 f;
        f.Load();
        f.show();
        ChoisitTout(f, &ListeAutrui::achat, kOrdreAchatAutrui, {{kOrdreAchatAutrui[k], Nouvelle(l)}});
        f.Qté->setText(QStringLiteral("1"));
        QComboBox* c = f.*l.achat;
        Supprime(l);
        const long long n = N("SELECT count(*) FROM Entree");
        {
            ui::ModalScript s;
            s.message(ui::vbOK, TexteProgramme(kTexteEntreeSupprimeeRien,
                                               {{QStringLiteral("|1"), Legende(f.*l.legende)},
                                                {QStringLiteral("|2"), Nouvelle(l)}}));
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(N("SELECT count(*) FROM Entree"), n);
        EXPECT_LT(c->currentIndex(), 0);
        EXPECT_LT(c->findText(Nouvelle(l)), 0);
        EXPECT_EQ(f.Qté->text(), QStringLiteral("1"));
        ChoisitTout(f, &ListeAutrui::achat, kOrdreAchatAutrui, {}, k);
        Achete(f);
        EXPECT_EQ(DernierAchat(l), Id(l, QString::fromUtf8(l.valeur)));
        f.Unload();
    }
}

// Each list of the purchase window whose name the user types: the name
// another user gave an entry meanwhile, typed and left, chooses that entry
// (never a question to create it); the old name, which no row has any more,
// asks to create it. A new supplier named as another user named one
// meanwhile is refused naming the supplier as stored now.
TEST_P(ListesAutrui, ANameTypedIsLookedUpAsStoredNow)
{
    if (IsSkipped())
        return;
    void (Fvadu2::*const quitte[])() = {&Fvadu2::LPays_LostFocus, &Fvadu2::LTer_LostFocus, &Fvadu2::LApp_LostFocus,
                                        &Fvadu2::LCru_LostFocus,  &Fvadu2::LCou_LostFocus, &Fvadu2::LCnt_LostFocus,
                                        &Fvadu2::LMil_LostFocus,  &Fvadu2::LFou_LostFocus, &Fvadu2::LCla_LostFocus};
    for (size_t k = 0; k < kOrdreAchatAutrui.size(); ++k) {
        const ListeAutrui& l = kListesAutrui[kOrdreAchatAutrui[k]];
        SCOPED_TRACE(l.nom);
        Fvadu2 f;
        f.Load();
        f.show();
        ChoisitTout(f, &ListeAutrui::achat, kOrdreAchatAutrui, {}, 0, k);
        const int id = Id(l, QString::fromUtf8(l.valeur));
        Renomme(l, QString::fromUtf8(l.valeur), QString::fromUtf8(l.renomme));
        QComboBox* c = f.*l.achat;
        c->setCurrentIndex(-1);
        c->setEditText(QString::fromUtf8(l.renomme));
        (f.*quitte[k])();
        EXPECT_EQ(listes::IdChoisi(c), id);
        EXPECT_EQ(c->currentText(), QString::fromUtf8(l.renomme));
        Renomme(l, QString::fromUtf8(l.renomme), QString::fromUtf8(l.valeur));
        f.Unload();
    }

    const ListeAutrui& fou = kListesAutrui[7];
    Fvadu2 f;
    f.Load();
    f.show();
    Renomme(fou, QString::fromUtf8(fou.valeur), QString::fromUtf8(fou.renomme));
    // The old name the list still shows, typed: that row, shown as stored now.
    f.LFou->setEditText(QString::fromUtf8(fou.valeur));
    f.LFou_LostFocus();
    EXPECT_EQ(listes::IdChoisi(f.LFou), Id(fou, QString::fromUtf8(fou.renomme)));
    EXPECT_EQ(f.LFou->currentText(), QString::fromUtf8(fou.renomme));
    // Typed once the list shows the new name: a new supplier, asked about.
    f.LFou->setCurrentIndex(-1);
    f.LFou->setEditText(QString::fromUtf8(fou.valeur));
    {
        ui::ModalScript s;
        s.message(ui::vbNo, QString::fromUtf8(fou.valeur));
        f.LFou_LostFocus();
        EXPECT_TRUE(s.done());
    }
    EXPECT_LT(f.LFou->currentIndex(), 0);
    f.LFou->setEditText(QStringLiteral("Cave du Marche"));
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Cave du Marche")).window(QStringLiteral("Fvadu7"), [&](QWidget* w7) {
            auto* d = static_cast<Fvadu7*>(w7);
            d->LTyp->setCurrentIndex(0);
            // Another user gives that name to a supplier meanwhile.
            Renomme(fou, QString::fromUtf8(fou.renomme), QStringLiteral("Cave du Marche"));
            {
                ui::ModalScript refus;
                refus.message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu71996mes"),
                                                  {{QStringLiteral("|1"), QStringLiteral("Cave du Marche")}}));
                d->OK->click();
                EXPECT_TRUE(refus.done());
            }
            d->Annul->click();
        });
        f.LFou_LostFocus();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Fournisseur WHERE FouNom = 'Cave du Marche'"), 1);
    f.Unload();
}

// A list opened and read again, another user having added an entry to it,
// keeps its choice and changes nothing else the user typed.
TEST_P(ListesAutrui, AListReadAgainWhenOpenedLeavesTheInputAsTyped)
{
    if (IsSkipped())
        return;
    Fvadu2 f;
    f.Load();
    f.show();
    ChoisitTout(f, &ListeAutrui::achat, kOrdreAchatAutrui);
    f.Qté->setText(QStringLiteral("1"));
    f.PUA->setText(QStringLiteral("40"));
    Cree(kListesAutrui[6]);
    const QString cla = f.LCla->currentText();
    for (QComboBox* c : {f.LMil, f.LPays, f.LFou, f.LCla}) {
        Ouvre(c);
        QMouseEvent clic(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(c, &clic);
        c->hidePopup();
    }
    EXPECT_GE(f.LMil->findText(QStringLiteral("1901")), 0);
    EXPECT_EQ(f.LMil->currentText(), QStringLiteral("2016"));
    EXPECT_EQ(f.PUA->text(), QStringLiteral("40"));
    EXPECT_EQ(f.LCla->currentText(), cla);
    EXPECT_EQ(f.Qté->text(), QStringLiteral("1"));
    f.Unload();
}

INSTANTIATE_TEST_SUITE_P(Caves, ListesAutrui, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Serveur" : "Fichier"; });

}  // namespace
