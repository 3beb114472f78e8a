// Numbers in one session's marks: the program started on a desktop (its
// LC_ALL) in a language, every window and printout writes its amounts, prices,
// rates and bounds with that desktop's marks (the language's where the desktop
// sets none), and what a window shows, typed back, is read as the same number.
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>
#include <functional>

#include "FenetresProgramme.h"
#include "app/FormBase.h"
#include "base/MVadu1.h"
#include "base/Nombres.h"
#include "base/Ouvreurs.h"
#include "db/Connexion.h"
#include "inventory/FInvt01.h"
#include "platform/adodb/Connection.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/vb/Vb.h"
#include "reports/Fvadu5.h"
#include "reports/Fvadu50.h"
#include "ui/consult/FvaduM.h"
#include "ui/main/Fvadu1.h"
#include "ui/movements/Fvadu2.h"
#include "ui/movements/Fvadu9.h"
#include "ui/refdata/FvaduJ.h"

namespace {

// A desktop, a language, and the marks the session writes numbers with.
struct Session {
    const char* bureau;  // the desktop's LC_ALL
    const char* langue;
    char16_t decimale, milliers;
    // A number written with a point for decimals and commas for thousands, in these marks.
    QString ecrit(const char* nombre) const
    {
        QString r = QLatin1String(nombre);
        for (QChar& c : r)
            c = c == u'.' ? QChar(decimale) : c == u',' ? QChar(milliers) : c;
        return r;
    }
    // A text holding a number in other marks: the other decimal mark before
    // decimals (the program's version, V08.04, is no number, nor the
    // processor's name the system gives, "Xeon(R) Processor @ 2.00GHz").
    bool autresMarques(QString texte) const
    {
        static const QRegularExpression versions(
            QStringLiteral("V\\d\\d\\.\\d\\d|\\d+(\\.\\d+){2,}|@ \\d+\\.\\d+GHz"));
        const QChar autre = decimale == u',' ? u'.' : u',';
        const QRegularExpression nombre(milliers == autre
                                            ? QStringLiteral("\\d\\%1\\d{1,2}(?!\\d)").arg(autre)
                                            : QStringLiteral("\\d\\%1\\d").arg(autre));
        return texte.remove(versions).contains(nombre);
    }
};

const Session kSessions[] = {
    {"fr_FR.UTF-8", "French", u',', u'\u202F'},
    {"es_ES.UTF-8", "Spanish", u',', u'.'},
    {"C.UTF-8", "Spanish", u',', u'.'},  // a desktop with no marks: the language's
    {"C", "English", u'.', u','},
    {"en_GB.UTF-8", "French", u'.', u','},  // the desktop's over the language's
};

// The texts a window shows: title, captions, fields, list and table cells.
QStringList Textes(QWidget* f)
{
    QStringList t{f->windowTitle()};
    for (QLabel* l : f->findChildren<QLabel*>())
        t << l->text();
    for (QLineEdit* e : f->findChildren<QLineEdit*>())
        t << e->text();
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
        t << b->text();
    for (QTextEdit* e : f->findChildren<QTextEdit*>())
        t << e->toPlainText();
    for (QPlainTextEdit* e : f->findChildren<QPlainTextEdit*>())
        t << e->toPlainText();
    for (QComboBox* c : f->findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            t << c->itemText(i);
    for (QAbstractItemView* v : f->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* m = v->model();
        if (!m)
            continue;
        std::function<void(const QModelIndex&)> parcours = [&](const QModelIndex& parent) {
            for (int r = 0; r < std::min(m->rowCount(parent), 300); ++r)
                for (int c = 0; c < m->columnCount(parent); ++c) {
                    const QModelIndex i = m->index(r, c, parent);
                    t << i.data(Qt::DisplayRole).toString();
                    if (c == 0 && m->hasChildren(i))
                        parcours(i);
                }
        };
        parcours(QModelIndex());
    }
    return t;
}

// The sample's line of Haut-Pradelles 2016, Claire's, at 62 euros.
int32_t LigneHautPradelles()
{
    adodb::Connection c;
    c.Open(gFicPath);
    return c
        .Scalar(
            QStringLiteral("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON "
                           "m.Mil_Id = s.Mil_Id WHERE s.Cli_Id = ? AND c.CruLib = 'Haut-Pradelles' AND "
                           "m.MilLib = '2016'"),
            {gCliId})
        .toInt();
}

// A movement window opened on that line, as the report's popup opens it.
fenetres::Fenetre SurLaLigne(const char* nom)
{
    return {nom,
            [nom](QWidget*) {
                gSolIdSel = gSolId = LigneHautPradelles();
                Ouvreur_Ouvre(QLatin1String(nom));
            },
            false, 0, true};
}

class NombresFenetres : public fenetres::Programme {
protected:
    void SetUp() override
    {
        fenetres::Programme::SetUp();
        m_bureau = qgetenv("LC_ALL");
        m_avecBureau = qEnvironmentVariableIsSet("LC_ALL");
    }
    void TearDown() override
    {
        if (m_avecBureau)
            qputenv("LC_ALL", m_bureau);
        else
            qunsetenv("LC_ALL");
        fenetres::Programme::TearDown();
        vb::setSeparators(u'.', u',');
    }
    // The program in that language on that desktop: the main window loads its texts.
    void Demarre(const Session& s)
    {
        qputenv("LC_ALL", s.bureau);
        Langue(s.langue);
        principale->ChargeTextesMenu();
    }
    // The texts of the last document printed.
    static QString Imprime()
    {
        const auto& docs = static_cast<print::RecordingPrinter&>(print::CurrentPrinter()).documents();
        return docs.empty() ? QString() : docs.back().texts().join(u'\n');
    }
    static double Valeur(const char* sql)
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(QLatin1String(sql)).toDouble();
    }

private:
    QByteArray m_bureau;
    bool m_avecBureau = false;
};

// Every window as it opens: no number in the other marks.
TEST_F(NombresFenetres, EveryWindowWritesNoNumberInOtherMarks)
{
    for (const Session& s : kSessions) {
        SCOPED_TRACE(std::string(s.langue) + " on " + s.bureau);
        Demarre(s);
        for (const fenetres::Fenetre& w : fenetres::Toutes())
            Ouvre(w, [&](QWidget* f) {
                f->show();
                QApplication::processEvents();
                for (const QString& t : Textes(f))
                    if (s.autresMarques(t))
                        ADD_FAILURE() << w.nom << ": " << t.toStdString();
            });
    }
}

// What the windows and their printouts show of the sample, in each session's marks.
TEST_F(NombresFenetres, AmountsPricesRatesAndTotalsShownAndPrinted)
{
    const struct {
        fenetres::Fenetre fenetre;
        std::function<void(QWidget*)> action;  // what the user does before reading it
        const char* montre;                    // a number shown, as an English desktop writes it
        const char* imprime;                   // printed by action, if it prints
    } cas[] = {
        {fenetres::Une("Fvadu5"), {}, "3,854.52", nullptr},  // the report's total
        {fenetres::Une("Fvadu5"),
         [](QWidget* f) {
             ui::ModalScript s;
             s.window(QStringLiteral("BteAvert"),
                      [](QWidget* b) { b->findChild<QPushButton*>(QStringLiteral("Continuer"))->click(); });
             static_cast<Fvadu5*>(f)->MImp->trigger();
             EXPECT_TRUE(s.done());
         },
         "62.00", "62.00"},
        {fenetres::Une("Fvadu50"), [](QWidget* f) { static_cast<Fvadu50*>(f)->Impr->click(); }, "3,854.52",
         "3,854.52"},
        {fenetres::Une("FvaduB1"), {}, "62.00", nullptr},
        {fenetres::Une("Fvadu41"), {}, "62.00", nullptr},  // the stock sheet
        {fenetres::Une("FvaduM"), [](QWidget* f) { static_cast<FvaduM*>(f)->Imprimer->click(); }, "372.00",
         "372.00"},
        {fenetres::Une("FInvt01"),
         [](QWidget* w) {
             auto* f = static_cast<FInvt01*>(w);
             f->Check[7]->setChecked(true);  // the unit prices
             f->Impr->click();
         },
         nullptr, "62.00"},
        {SurLaLigne("Fvadu2"), {}, "62.00", nullptr},
        {SurLaLigne("Fvadu9"), {}, "62.00", nullptr},
        {fenetres::Une("FvaduJ"),
         [](QWidget* w) {
             auto* f = static_cast<FvaduJ*>(w);
             const int i = f->CDev->findText(QStringLiteral("USD"));
             ASSERT_GE(i, 0);
             f->CDev->setCurrentIndex(i);
             emit f->CDev->activated(i);
         },
         "1.08", nullptr},
    };
    for (const Session& s : kSessions) {
        SCOPED_TRACE(std::string(s.langue) + " on " + s.bureau);
        Demarre(s);
        for (const auto& c : cas) {
            SCOPED_TRACE(c.fenetre.nom);
            const QString avant = Imprime();
            bool vue = false;
            Ouvre(c.fenetre, [&](QWidget* f) {
                vue = true;
                f->show();
                QApplication::processEvents();
                if (c.action)
                    c.action(f);
                if (c.montre) {
                    EXPECT_TRUE(Textes(f).join(u'\n').contains(s.ecrit(c.montre)))
                        << s.ecrit(c.montre).toStdString() << " in " << Textes(f).join(u'|').toStdString();
                }
            });
            EXPECT_TRUE(vue);
            if (c.imprime) {
                EXPECT_NE(Imprime(), avant) << "not printed";
                EXPECT_TRUE(Imprime().contains(s.ecrit(c.imprime))) << Imprime().toStdString();
                EXPECT_FALSE(s.autresMarques(Imprime())) << Imprime().toStdString();
            }
        }
    }
}

// A rate, a price and a bound typed as the window shows them are read as the
// same numbers, and told back in the same marks.
TEST_F(NombresFenetres, TypedAsShownReadAsTheSameNumber)
{
    char autre = 'A';  // a new currency per session: XTA, XTB...
    for (const Session& s : kSessions) {
        SCOPED_TRACE(std::string(s.langue) + " on " + s.bureau);
        Demarre(s);
        const QString code = QStringLiteral("XT") + QLatin1Char(autre++);

        // The dollar's rate typed 1.0837, shown so, and that text typed for a new currency.
        Ouvre(fenetres::Une("FvaduJ"), [&](QWidget* w) {
            auto* f = static_cast<FvaduJ*>(w);
            const auto choisit = [f](const char* devise) {
                const int i = f->CDev->findText(QLatin1String(devise));
                ASSERT_GE(i, 0);
                f->CDev->setCurrentIndex(i);
                emit f->CDev->activated(i);
            };
            choisit("USD");
            f->Taux->setText(s.ecrit("1.0837"));
            f->Enreg->click();
            EXPECT_DOUBLE_EQ(Valeur("SELECT Taux FROM Devise WHERE DevCod = 'USD'"), 1.0837);
            choisit("GBP");
            choisit("USD");
            const QString montre = f->Taux->text();
            EXPECT_EQ(montre, s.ecrit("1.0837"));
            const QString date = f->DVal->text();
            f->CDev->lineEdit()->selectAll();
            testsupport::Tape(f->CDev->lineEdit(), code);
            f->LDev->setText(QStringLiteral("Test"));
            f->Taux->setText(montre);
            f->DVal->setText(date);
            f->Enreg->click();
            EXPECT_DOUBLE_EQ(
                Valeur(qPrintable(QStringLiteral("SELECT Taux FROM Devise WHERE DevCod = '%1'").arg(code))),
                1.0837);
        });

        // A price typed with its thousands mark in pounds, converted and told.
        Ouvre(SurLaLigne("Fvadu2"), [&](QWidget* w) {
            auto* f = static_cast<Fvadu2*>(w);
            f->Qté->setText(QStringLiteral("100000"));
            {
                ui::ModalScript m;
                m.message(ui::vbOK);
                f->Enre->click();
                ASSERT_TRUE(m.done());
                EXPECT_TRUE(m.shown().back().text.contains(s.ecrit("99,999")))
                    << m.shown().back().text.toStdString();
            }
            const double livre = Valeur("SELECT Taux FROM Devise WHERE DevCod = 'GBP'");
            const double euros = vb::RoundAway(3943.92 / livre, 2);
            f->Qté->setText(QStringLiteral("1"));
            f->PUA->setText(s.ecrit("3,943.92"));
            f->LDev->setCurrentIndex(f->LDev->findText(QStringLiteral("GBP")));
            ui::ModalScript m;
            m.message(ui::vbNo).message(ui::vbOK);
            f->Enre->click();
            EXPECT_TRUE(m.done());
            const QString dit = m.shown().empty() ? QString() : m.shown().back().text;
            EXPECT_TRUE(dit.contains(s.ecrit("3943.92"))) << dit.toStdString();
            EXPECT_TRUE(dit.contains(s.ecrit(QByteArray::number(euros, 'f', 2).constData())))
                << dit.toStdString();
            EXPECT_DOUBLE_EQ(Valeur("SELECT PrixUE FROM Entree ORDER BY MvE_Id DESC LIMIT 1"), euros);
        });
    }
}

}  // namespace
