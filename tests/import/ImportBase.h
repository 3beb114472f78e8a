#pragma once
// A run of the import on a database: its fixture and the files it reads.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "DbSupport.h"
#include "ServeurPg.h"
#include "TestSupport.h"
#include "base/Langue.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "base/MVadu1.h"
#include "db/access/Art.h"
#include "db/access/ClaVin.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Titre.h"
#include "import/ImpExp.h"
#include "import/Import.h"
#include "import/LecteurCsv.h"
#include "import/LibErr.h"
#include "platform/adodb/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"

namespace importtest {

class ImportBaseTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        adodb::Connection c;
        c.Open(fichier);
        c.Execute(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) "
                                 "VALUES ('Euro','EUR',1,-1,'0',1,'x'), ('Dollar','USD',2,-1,'0',2,'x'), "
                                 "('Franc','CHF',1.5,-1,'0',3,'x')"));
        c.Execute(QStringLiteral("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES "
                                 "('Dupont','Jean',' ',1,1,'x'), ('Muller','Eva',' ',3,2,'x')"));
        c.Close();
        IdentitesApresLesIds();
        Setting_Open();
        gCliId = 1;
        gClient.Cli_Id = 1;
        Client_FindById(gClient);
        gDeviseCli.Dev_Id = 1;
        Devise_FindById(gDeviseCli);
    }
    void TearDown() override
    {
        if (m_langueChoisie)
            EnLangue("English");
        Solde_Close();
        Entree_Close();
        Sortie_Close();
        BaseTest::TearDown();
    }

    // The rows of a query in its order, as one text: a row's values joined by
    // `entre`, the rows by ','; numbers written alike from either engine
    // (4, 12.5, 0).
    QString Rangees(const QString& sql, const QString& entre = QStringLiteral("|"),
                    const QVariantList& params = {})
    {
        adodb::Connection c;
        c.Open(surServeur ? adresse : fichier);
        QStringList rangees;
        for (const QVariantList& rangee : c.Query(sql, params)) {
            QStringList valeurs;
            for (const QVariant& v : rangee)
                valeurs << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString());
            rangees << valeurs.join(entre);
        }
        return rangees.join(u',');
    }

    // The rows of these tables deleted, in this order.
    void Vide(std::initializer_list<const char*> tables)
    {
        for (const char* table : tables)
            Sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    QString Csv(const QString& contenu) { return CsvOctets(contenu.toUtf8()); }
    QString CsvOctets(const QByteArray& octets)
    {
        const QString chemin = folder->file(QStringLiteral("vins.csv"));
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        f.write(octets);
        return chemin;
    }
    // Columns: country, region, appellation, supplier, wine, colour, container,
    // vintage, classification, price, out, stock, in.
    static ParametresImport Parametres(const QString& fichier, bool titres = true)
    {
        ParametresImport p;
        p.fichier = fichier;
        p.titres = titres;
        p.nbColonnes = 13;
        const int champs[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15};
        for (int i = 0; i < 13; ++i)
            p.appariement.colonne[champs[i]] = i;
        p.cliId = 1;
        p.devId = 1;
        return p;
    }
    // The import window on a file, its columns paired as Parametres pairs them.
    static void Ouvre(ImpExp& f, const QString& fichier)
    {
        f.Load();
        f.btnImport->click();
        f.txtCSV->setText(fichier);
        f.btnAct->click();
        f.appariement = Parametres(fichier).appariement;
    }
    // The code page Read the header left to him, chosen by keyboard: the
    // arrows down from none to it.
    static void PageAuClavier(ImpExp& f, PageDeCode page)
    {
        f.show();
        QApplication::setActiveWindow(&f);
        f.cbbCodage->setFocus();
        for (int i = -1; i < int(page); ++i)
            QTest::keyClick(f.cbbCodage, Qt::Key_Down);
    }
    // OK on the window: the questions `avant` scripts, the owner and the
    // currency, the run to its end, then the window closed.
    static void OkJusquAuBout(ImpExp& f, const std::function<void(ui::ModalScript&)>& avant = {})
    {
        ui::ModalScript script;
        if (avant)
            avant(script);
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
    }
    // The window's Stop pressed before the second block of lines a run
    // writes, each run, for as long as it lives.
    struct ArretAuSecondBloc {
        explicit ArretAuSecondBloc(ImpExp& f)
        {
            fenetre = &f;
            blocs = 0;
            gAvantBlocImport = [](int) {
                if (++blocs == 2)
                    fenetre->btnArret->click();
            };
        }
        ~ArretAuSecondBloc() { gAvantBlocImport = nullptr; }
        void encore() { blocs = 0; }
        static inline ImpExp* fenetre = nullptr;
        static inline int blocs = 0;
    };
    // Chooses the entry of an owner's or currency's choice starting so.
    static void Choisit(QWidget* w, const char* debut)
    {
        auto* c = static_cast<ChoixImport*>(w);
        c->cbb->setCurrentIndex(c->cbb->findText(QString::fromUtf8(debut), Qt::MatchStartsWith));
        c->btnVal->click();
    }
    // The owner (Jean) and the currency (EUR) a run from the window asks for.
    static void JeanEnEuros(ui::ModalScript& s)
    {
        s.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        s.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    }
    // OK in the window: its question answered `reponse` (none asked when
    // empty); when the run starts (`importe`), the owner and the currency
    // chosen and the closing message, which starts as a run's end does and
    // is checked by `fin`.
    static void ValideFenetre(ImpExp& f, const QString& question = {}, int reponse = ui::vbOK, bool importe = true,
                              const std::function<void(const QString&)>& fin = {})
    {
        ui::ModalScript script;
        if (!question.isEmpty())
            script.message(reponse, question);
        if (importe) {
            JeanEnEuros(script);
            script.message(ui::vbOK, {}, [&fin](const ui::ModalCall& m) {
                EXPECT_TRUE(m.text.startsWith(Lire_Lang(QStringLiteral("Import2030mes")))) << m.text.toStdString();
                if (fin)
                    fin(m.text);
            });
        }
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    // The same in a window opened on csv, its pairs changed by `paires`, closed after.
    static void Passe(const QString& csv, const QString& question = {}, int reponse = ui::vbOK, bool importe = true,
                      const std::function<void(ImpExp&)>& paires = {},
                      const std::function<void(const QString&)>& fin = {})
    {
        ImpExp f;
        Ouvre(f, csv);
        if (paires)
            paires(f);
        ValideFenetre(f, question, reponse, importe, fin);
        f.Unload();
    }
    // The question OK asks about the list on csv, in English, French and
    // Spanish (English again after): Cancel answered, its text checked by
    // `verifie` with the language's index.
    void QuestionEnLangues(const QString& csv, const char* nom,
                           const std::function<void(int, const QString&)>& verifie)
    {
        for (int l = 0; l < 3; ++l) {
            SCOPED_TRACE(testing::Message() << nom << ", " << kLangues[l]);
            EnLangue(kLangues[l]);
            ImpExp f;
            Ouvre(f, csv);
            ui::ModalScript script;
            script.message(ui::vbCancel, {}, [&verifie, l](const ui::ModalCall& m) { verifie(l, m.text); });
            f.btnValider->click();
            EXPECT_TRUE(script.done());
            f.Unload();
        }
        EnLangue("English");
    }
    // A run of csv stopped before its `ligne`th line read (titles aside):
    // the lines before it stored, the run to resume there.
    static void ArreteA(const QString& csv, int ligne)
    {
        DialoguesImport d;
        int appels = 0;
        d.arret = [&appels, ligne] { return ++appels == ligne - 1; };
        const ResultatImport r = ImporterFichier(Parametres(csv), d);
        ASSERT_EQ(r.reprise, ligne);
        ASSERT_EQ(r.stockees, ligne - 2);
    }
    // This computer's notes of the runs forgotten: another computer's view
    // of the cellar, or one 8.6.3 never wrote them on.
    static void SansNotes()
    {
        for (const char* cle : {"ImportsFaits", "ImportReprise", "ImportRepriseLignes", "ImportRepriseJeton"})
            settings::Save(QString::fromLatin1(cle), QString());
    }
    // The rows the runs stored deleted, and the keys of their lines.
    void VideStock()
    {
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
        OublieLignesStockees();
    }
    // The log's first note: its title and the file's name.
    static QString Titre()
    {
        return Lire_Lang(QStringLiteral("Import2332mes"),
                         {{"|1", Lire_Lang(QStringLiteral("Import2016tit"))}, {"|2", "vins.csv"}});
    }
    static QString Journal(const ResultatImport& r)
    {
        QFile f(r.journal);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Columns: country, region, appellation, supplier, wine, colour, container,
    // vintage, classification, price, out, stock, in.
    ResultatImport Importe(const QString& lignes, int cli = 1, int dev = 1, bool titres = true)
    {
        ParametresImport p = Parametres(Csv(lignes), titres);
        p.cliId = cli;
        p.devId = dev;
        return ImporterFichier(p);
    }
    static QString Ligne(const char* vin, const char* app = "Pauillac", const char* region = "Bordeaux",
                         int entree = 6, int sortie = 2, long long stock = 4, const char* prix = "12,50")
    {
        return QStringLiteral("France;%1;%2;Cave Martin;%3;Rouge;Bouteille;2015;Grand cru;%4;%5;%6;%7\n")
            .arg(QString::fromUtf8(region), QString::fromUtf8(app), QString::fromUtf8(vin), QString::fromUtf8(prix))
            .arg(sortie)
            .arg(stock)
            .arg(entree);
    }
    static const QString kTitres;

    // The program's languages, each of the window's texts read in them.
    static constexpr const char* kLangues[] = {"English", "French", "Spanish"};
    // The program's texts in this language, until another is set (English again when the test ends).
    void EnLangue(const char* langue)
    {
        gLangue = QLatin1String(langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
        m_langueChoisie = true;
    }

private:
    bool m_langueChoisie = false;

public:
    // New connections to the cellar's database refused by the server, or taken again.
    void Connexions(bool admises)
    {
        adodb::Connection serveur;
        serveur.Open(testsupport::AdresseCave(testsupport::ServeurPg::Commun().connexion()));
        serveur.Execute(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                            .arg(testsupport::NomBase(baseServeur), admises ? QStringLiteral("true")
                                                                            : QStringLiteral("false")));
    }
};

// The import window's tests.
class ImpExpTest : public ImportBaseTest {};

}  // namespace importtest
