// Every printout of the program with no printer installed and on a printer
// that fails at its first line: none raises, the printer choice is offered or
// the failure told once, and the command's own state is as it was.
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

#include "CaveExemple.h"
#include "FenetresProgramme.h"
#include "ImprimanteEnPanne.h"
#include "base/EtatCommandes.h"
#include "base/EtatRapport.h"
#include "app/Fvadu20.h"
#include "app/MiseEnPage.h"
#include "base/Langue.h"
#include "base/Messages.h"
#include "app/OuvreFenetres.h"
#include "db/access/Entree.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "inventory/FInvt01.h"
#include "labels/Fvadu52.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/RecordingPrinter.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ3.h"
#include "racks/plans/Journal.h"
#include "racks/view/CasierVue.h"
#include "reports/Fvadu5.h"
#include "reports/Fvadu50.h"
#include "reports/FvaduD.h"
#include "tasting/Fvadu21.h"
#include "ui/consult/Fvadu40.h"
#include "ui/consult/FvaduM.h"
#include "ui/main/Fvadu1.h"

namespace {

// A printout: scripts the modals of its command (the printer's choice
// where it comes: Offre), runs it, checks what the command keeps, cleans up.
struct Impression {
    const char* nom;
    std::function<void(bool panne, ui::ModalScript& s)> lance;
};

// The PDF file chosen in the printer's dialog; "": the choice is cancelled.
QString g_pdfChoisi;

// No usable printer: said, and the choice offered (cancelled, or g_pdfChoisi chosen).
void Offre(ui::ModalScript& s)
{
    // Read without changing the section the window's own texts come from.
    const QString section = strFormTrt;
    const QString avis = Lire_Lang(QStringLiteral("Mvadu10058mes"));
    strFormTrt = section;
    s.message(ui::vbOK, avis).window(QStringLiteral("PrintDialog"), [](QWidget* w) {
        if (g_pdfChoisi.isEmpty()) {
            w->hide();
            return;
        }
        auto* d = static_cast<QPrintDialog*>(w);
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(g_pdfChoisi);
        d->done(QDialog::Accepted);
    });
}

// The printout begins past the printer's check: on the failing printer, or once a file was chosen.
bool Commence(bool panne)
{
    return panne || !g_pdfChoisi.isEmpty();
}

// A window of type F that prints from one of its buttons, and stays open.
template <class F, class B> void Bouton(bool panne, ui::ModalScript& s, QPushButton* B::*bouton)
{
    F f;
    f.Load();
    if (!panne)
        Offre(s);
    (f.*bouton)->click();
    EXPECT_TRUE(f.estCharge());
    f.Unload();
}

class Impressions : public CaveExemple {
protected:
    void SetUp() override
    {
        CaveExemple::SetUp();
        gLangue = QStringLiteral("English");
        gModeEtat = QStringLiteral("0");
        gFmtDate = QStringLiteral("E");
        gPlan = true;
        gCoupon = true;
    }
    void TearDown() override
    {
        g_pdfChoisi.clear();
        print::SetPrinter(nullptr);
        gCoupon = false;
        QFile::remove(CheminRngmnt());
        CaveExemple::TearDown();
    }
    int32_t LigneNonRangee()
    {
        return Valeur("SELECT s.Sol_Id FROM Solde s WHERE s.QtéCnt > (SELECT count(*) FROM RDt r WHERE "
                      "r.Sol_Id = "
                      "s.Sol_Id) AND s.Cli_Id = ? LIMIT 1",
                      {gClient.Cli_Id})
            .toInt();
    }
    // The printouts, and one of them by name; pret: a printer that can start
    // a document (the command's own questions answered, no printer choice).
    std::vector<Impression> Table();
    Impression Une(const char* nom);
    // Runs a printout; the modals it showed, the printer's choice left out.
    std::vector<ui::ModalCall> Lance(const Impression& i, bool pret);
    // What a modal said: a message's text, the error report's description.
    static QString Dit(const ui::ModalCall& m);
};

// The printouts of the program.
std::vector<Impression> Impressions::Table()
{
    return {
        {"report",
         [](bool panne, ui::ModalScript& s) {
             OuvrirFvadu5(nullptr);
             auto* f = static_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
             ASSERT_NE(f, nullptr);
             const int lignes = gNbLignesEtat;
             if (!panne)
                 Offre(s);
             if (Commence(panne))
                 s.window(QStringLiteral("BteAvert"), [](QWidget* b) {
                     b->findChild<QPushButton*>(QStringLiteral("Continuer"))->click();
                 });
             f->MImp->trigger();
             EXPECT_TRUE(f->estCharge());
             EXPECT_EQ(gNbLignesEtat, lignes);
             f->Unload();
         }},
        {"summary",
         [](bool panne, ui::ModalScript& s) {
             OuvrirFvadu5(nullptr);
             auto* f = FormBase::Forme(QStringLiteral("Fvadu5"));
             Fvadu50 r(f);
             r.Load();
             if (!panne)
                 Offre(s);
             r.Impr->click();
             EXPECT_TRUE(r.estCharge());
             EXPECT_TRUE(r.Impr->isEnabled());
             r.Unload();
             f->close();
         }},
        {"cellar book",
         [this](bool panne, ui::ModalScript& s) {
             gSolId = LigneNonRangee();
             Bouton<FvaduM>(panne, s, &FvaduM::Imprimer);
         }},
        {"history",
         [this](bool panne, ui::ModalScript& s) {
             ++gNivPile;
             gPile[gNivPile] = QStringLiteral("5");
             gSolIdSel = LigneNonRangee();
             Bouton<Fvadu40>(panne, s, &Fvadu40::Imprimer);
             --gNivPile;
         }},
        {"tasting sheet",
         [](bool panne, ui::ModalScript& s) { Bouton<Fvadu21>(panne, s, &Fvadu21::Imprim); }},
        {"inventory", [](bool panne, ui::ModalScript& s) { Bouton<FInvt01>(panne, s, &FInvt01::Impr); }},
        {"tickets of placed bottles",
         [this](bool panne, ui::ModalScript& s) {
             gSolde.Sol_Id = LigneNonRangee();
             Solde_FindById(gSolde);
             const int nonRangees = Valeur("SELECT QtéCnt - (SELECT count(*) FROM RDt WHERE Sol_Id = ?) FROM "
                                           "Solde WHERE Sol_Id = ?",
                                           {gSolde.Sol_Id, gSolde.Sol_Id})
                                        .toInt();
             gResteARanger = nonRangees;
             // The rack's plan staged where the rack windows read it.
             gFicRngmnt = CheminRngmnt();
             gRng.Nom = QStringLiteral("Main rack");
             Rng_FindByNom(gRng, true);
             ASSERT_EQ(Lire_Rangement(LecteurRangement::Fenetre), EtatRangement::Ok);
             const int avant = Valeur("SELECT count(*) FROM RDt").toInt();
             FvaduZ3 f;
             f.Load();
             for (size_t r = 0; r < gRngLignes.size() && f.LC.isEmpty(); ++r)
                 for (size_t c = 0; c < gRngLignes[r].Cases.size() && f.LC.isEmpty(); ++c)
                     if (gRngLignes[r].Cases[c].Couleur == couleur::Vert)
                         f.Picture1_MouseDown(Qt::LeftButton, f.Picture1->CentreCase(int(r), int(c)));
             ASSERT_EQ(f.LC.size(), 1);
             s.message(ui::vbYes, TexteCasier(QStringLiteral("FvaduZ31516mes")));
             if (!panne)
                 Offre(s);
             f.Valider->click();
             // The bottle is placed and what remains handed back, printed or not.
             EXPECT_EQ(Valeur("SELECT count(*) FROM RDt").toInt(), avant + 1);
             EXPECT_EQ(gResteARanger, nonRangees - 1);
             EXPECT_FALSE(f.estCharge());
         }},
        {"list of moves",
         [](bool panne, ui::ModalScript& s) {
             Rec_Mouvement m;
             m.Sol_Id = gSolde.Sol_Id;
             m.RngDe = m.RngVers = QStringLiteral("Main rack");
             m.LigDe = QStringLiteral("A");
             m.ColDe = QStringLiteral("1");
             m.LigVers = QStringLiteral("B");
             m.ColVers = QStringLiteral("2");
             gJournal = {m, Rec_Mouvement{}};
             s.message(ui::vbYes, TexteCasier(QStringLiteral("FvaduZ11524mes")));
             if (!panne)
                 Offre(s);
             Condenser_Journal(QStringLiteral("FvaduZ1"), false);
             EXPECT_EQ(gJournal.size(), 2u);
             EXPECT_EQ(gJournal[0].LigVers.trimmed(), QStringLiteral("B"));
         }},
        {"collars",
         [this](bool panne, ui::ModalScript& s) {
             gSolIdSel = 0;
             Fvadu52* f = Fvadu52::Ouvre(nullptr);
             gSolIdSel = Valeur("SELECT min(MvE_Id) FROM Entree").toInt();
             f->Ajouter_Collerette();
             gSolIdSel = 0;
             if (!panne)
                 Offre(s);
             if (Commence(panne))
                 s.message(ui::vbOK, QStringLiteral("neck collars on"));
             f->Impr->click();
             EXPECT_TRUE(f->estCharge());
             f->Unload();
         }},
        {"calibration page",
         [](bool panne, ui::ModalScript& s) {
             // Without a printer the window says so as it opens.
             if (!panne)
                 s.message(ui::vbOK, QStringLiteral("No usable printer"));
             Bouton<FvaduD>(panne, s, &FvaduD::Impr);
         }},
        {"error report",
         [](bool panne, ui::ModalScript& s) {
             gErreur = {};
             gErreur.Description = QStringLiteral("test");
             Fvadu20 f;
             f.Form_Load();
             if (!panne)
                 Offre(s);
             f.CmdPrint->click();
         }},
    };
}

Impression Impressions::Une(const char* nom)
{
    for (const Impression& i : Table())
        if (QByteArray(i.nom) == nom)
            return i;
    ADD_FAILURE() << nom;
    return {nom, [](bool, ui::ModalScript&) {}};
}

std::vector<ui::ModalCall> Impressions::Lance(const Impression& i, bool pret)
{
    std::vector<ui::ModalCall> autres;
    ui::setFailureHandler([](const QString&) {});
    {
        ui::ModalScript s;
        EXPECT_NO_THROW(i.lance(pret, s));
        EXPECT_TRUE(s.done());
        ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
        for (const ui::ModalCall& m : s.shown())
            if (m.text != u"PrintDialog" && m.text != Lire_Lang(QStringLiteral("Mvadu10058mes")))
                autres.push_back(m);
    }
    return autres;
}

QString Impressions::Dit(const ui::ModalCall& m)
{
    return m.kind == ui::ModalKind::Window && m.text == u"Fvadu20" ? gErreur.Description : m.text;
}

TEST_F(Impressions, NoPrinterOffersTheChoiceAndAFailingPrinterIsToldOnce)
{
    const std::vector<Impression> impressions = Table();
    for (const bool panne : {false, true}) {
        for (const Impression& i : impressions) {
            SCOPED_TRACE(std::string(i.nom) + (panne ? ", failing printer" : ", no printer"));
            testsupport::ImprimanteEnPanne* enPanne = nullptr;
            if (panne) {
                enPanne = new testsupport::ImprimanteEnPanne(0);
                print::SetPrinter(std::unique_ptr<print::Printer>(enPanne));
            } else {
                print::SetPrinter(std::make_unique<print::SystemPrinter>(QStringLiteral("Absente")));
            }
            const std::vector<ui::ModalCall> autres = Lance(i, panne);
            if (panne) {
                // The document dropped, the failure told once, after the command's own questions.
                EXPECT_FALSE(enPanne->termine);
                EXPECT_GE(enPanne->abandons, 1);
                ASSERT_FALSE(autres.empty());
                const ui::ModalCall& dit = autres.back();
                EXPECT_TRUE(dit.kind == ui::ModalKind::Message || dit.text == u"Fvadu20") << dit.text.toStdString();
                const QString texte = Dit(dit);
                EXPECT_TRUE(texte.contains(TexteProgramme(9139))) << texte.toStdString();
                // Placed bottles and moves are saved before their printout: they stay so.
                EXPECT_EQ(texte.contains(TexteProgramme(kTexteEnregistreAvantImpression)),
                          QByteArray(i.nom).startsWith("tickets") || QByteArray(i.nom) == "list of moves")
                    << texte.toStdString();
            } else {
                EXPECT_TRUE(autres.size() <= 1u);
            }
            EXPECT_EQ(gNivPile, 0);
            ui::SetMousePointer(0);
        }
    }

    // A PDF file that cannot be written: told once, with the file and the
    // reason, and no success said.
    const QString pdf = folder->file(QStringLiteral("absent-folder/printout.pdf"));
    for (const Impression& i : impressions) {
        SCOPED_TRACE(std::string(i.nom) + ", PDF file in a missing folder");
        print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
        const std::vector<ui::ModalCall> autres = Lance(i, true);
        ASSERT_FALSE(autres.empty());
        int dits = 0;
        for (const ui::ModalCall& m : autres)
            if (Dit(m).contains(QStringLiteral("printout.pdf")))
                ++dits;
        EXPECT_EQ(dits, 1);
        const QString texte = Dit(autres.back());
        EXPECT_TRUE(texte.contains(QStringLiteral("printout.pdf"))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("not found"), Qt::CaseInsensitive)) << texte.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(gNivPile, 0);
        ui::SetMousePointer(0);
    }
}

// Printouts one after the other in one run of the program: each prints on
// the page set-up it needs and leaves the printer's as it found it, so the
// next one starts as on a fresh start.
TEST_F(Impressions, EachPrintoutLeavesThePageSetUpAsItFoundIt)
{
    auto* enregistreuse = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(enregistreuse));
    const int orientation = enregistreuse->Orientation();
    const int papier = enregistreuse->PaperSize();
    ASSERT_EQ(orientation, print::vbPRORPortrait);
    for (const char* nom : {"inventory", "collars", "tasting sheet", "report", "tickets of placed bottles",
                            "cellar book", "summary", "history", "list of moves", "calibration page",
                            "error report", "collars"}) {
        SCOPED_TRACE(nom);
        const size_t avant = enregistreuse->documents().size();
        Lance(Une(nom), true);
        ASSERT_GT(enregistreuse->documents().size(), avant) << "nothing printed";
        EXPECT_FALSE(enregistreuse->documents().back().killed);
        EXPECT_EQ(enregistreuse->Orientation(), orientation);
        EXPECT_EQ(enregistreuse->PaperSize(), papier);
        ui::SetMousePointer(0);
    }
    // The collars after the landscape inventory sheet: 3 x 3 on a portrait page.
    const print::RecordedDocument& collerettes = enregistreuse->documents().back();
    EXPECT_EQ(collerettes.pages, 1);
}

// The text of a PDF file.
QString TextePdf(const QString& pdf)
{
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    t.waitForFinished();
    return QString::fromUtf8(t.readAllStandardOutput());
}

// With no printer ready at a fresh start, each printout says so, offers the
// choice, and goes whole to the PDF file chosen there.
TEST_F(Impressions, NoPrinterThenAPdfFileChosenEachPrintoutGoesToThatFile)
{
    int n = 0;
    for (const Impression& i : Table()) {
        SCOPED_TRACE(i.nom);
        print::SetPrinter(std::make_unique<print::SystemPrinter>(QStringLiteral("Absente")));
        g_pdfChoisi = folder->file(QStringLiteral("printout%1.pdf").arg(++n));
        std::vector<ui::ModalCall> vus;
        {
            ui::ModalScript s;
            EXPECT_NO_THROW(i.lance(false, s));
            EXPECT_TRUE(s.done());
            vus = s.shown();
        }
        ASSERT_GE(vus.size(), 2u);
        const auto avis = std::find_if(vus.begin(), vus.end(), [](const ui::ModalCall& m) {
            return m.text == Lire_Lang(QStringLiteral("Mvadu10058mes"));
        });
        ASSERT_NE(avis, vus.end());
        EXPECT_EQ(std::next(avis)->text, QStringLiteral("PrintDialog"));
        EXPECT_EQ(print::CurrentPrinter().OutputFile(), g_pdfChoisi);
        QFile f(g_pdfChoisi);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "nothing written";
        EXPECT_TRUE(f.read(5) == "%PDF-");
        EXPECT_FALSE(TextePdf(g_pdfChoisi).trimmed().isEmpty());
        EXPECT_EQ(gNivPile, 0);
        ui::SetMousePointer(0);
    }
}

// The stock report printed to a PDF file, then closed by its End command:
// the main window the desktop activates next comes back refreshed, though
// the report is deleted while Qt is still activating the main window.
class ImpressionFermee : public fenetres::Programme {};

TEST_F(ImpressionFermee, TheMainWindowComesBackWholeAfterTheReportPrintedToAPdfFile)
{
    Langue("English");
    const QString pdf = folder->file(QStringLiteral("stock.pdf"));
    print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
    principale->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), principale.get());

    gModeEtat = QStringLiteral("0");
    fenetres::Une("Fvadu5").ouvre(principale.get());
    const QPointer<Fvadu5> rapport = static_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
    ASSERT_FALSE(rapport.isNull());
    rapport->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), rapport.data());
    {
        ui::ModalScript s;
        s.window(QStringLiteral("BteAvert"), [](QWidget* b) {
            b->findChild<QPushButton*>(QStringLiteral("Continuer"))->click();
        });
        rapport->MImp->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(TextePdf(pdf).contains(QStringLiteral("Haut-Pradelles")));

    // The main window's commands are to be refreshed once it is active again.
    gRafMenuCar = QStringLiteral("1");
    {
        ui::ModalScript aucune;
        rapport->MFin->trigger();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(rapport.isNull());
    EXPECT_EQ(QApplication::activeWindow(), principale.get());
    EXPECT_EQ(gRafMenuCar, QStringLiteral("0"));
    EXPECT_EQ(gNivPile, 0);
}

// Printouts to the PDF file chosen in the printer's dialog: the cellar book
// goes there; the tasting sheet printed next is offered a new name beside it,
// and the book's file is written over only when the user says so.
TEST_F(Impressions, APdfFileIsNeverReplacedUnasked)
{
    gFicLang = folder->file(QStringLiteral("English.lang"));
    const QString pdf = folder->file(QStringLiteral("cave.pdf"));
    const QString deux = folder->file(QStringLiteral("cave (2).pdf"));
    {
        ui::ModalScript s;
        s.window(QStringLiteral("PrintDialog"), [&](QWidget* w) {
            auto* d = static_cast<QPrintDialog*>(w);
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(pdf);
            d->done(QDialog::Accepted);
        });
        ChoixImprimante(nullptr);
    }
    ASSERT_EQ(print::CurrentPrinter().OutputFile(), pdf);
    EXPECT_TRUE(Lance(Une("cellar book"), true).empty());
    const QString rapport = TextePdf(pdf);
    ASSERT_FALSE(rapport.trimmed().isEmpty());

    auto fiche = [](ui::ModalScript& s) {
        Fvadu21 f;
        f.Load();
        f.Imprim->click();
        f.Unload();
        EXPECT_TRUE(s.done());
    };
    // A new name is offered; given up, nothing is written.
    {
        ui::ModalScript s;
        s.saveFile(QString());
        fiche(s);
        ASSERT_EQ(s.shown().size(), 1u);
        EXPECT_EQ(s.shown()[0].defaultText, deux);
        EXPECT_TRUE(s.shown()[0].text.startsWith(QStringLiteral("Save the printout as")))
            << s.shown()[0].text.toStdString();
    }
    EXPECT_EQ(TextePdf(pdf), rapport);
    EXPECT_FALSE(QFile::exists(deux));
    // The report's file chosen: No keeps it and asks again; the new name taken.
    {
        ui::ModalScript s;
        s.saveFile(pdf).message(ui::vbNo, QStringLiteral("cave.pdf exists already")).saveFile(deux);
        fiche(s);
    }
    EXPECT_EQ(TextePdf(pdf), rapport);
    const QString degustation = TextePdf(deux);
    EXPECT_FALSE(degustation.trimmed().isEmpty());
    EXPECT_NE(degustation, rapport);
    // The next one is offered the following name; Yes writes over the report.
    {
        ui::ModalScript s;
        s.saveFile(pdf).message(ui::vbYes, QStringLiteral("cave.pdf exists already"));
        fiche(s);
        ASSERT_FALSE(s.shown().empty());
        EXPECT_EQ(s.shown()[0].defaultText, folder->file(QStringLiteral("cave (3).pdf")));
    }
    EXPECT_EQ(TextePdf(pdf), degustation);
}

}  // namespace
