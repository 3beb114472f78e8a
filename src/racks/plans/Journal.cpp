#include "racks/plans/Journal.h"

#include <QtCore/QDate>

#include "app/MVadu1.h"
#include "db/access/Solde.h"
#include "app/MiseEnPage.h"
#include "platform/print/Printer.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/pickers/Ticket.h"

std::vector<Rec_Mouvement> gJournal;
int16_t gNbJournal = 0;
int16_t gIdxJournal = 0;

namespace {

void vide(Rec_Mouvement& m)
{
    m.LigDe.efface();
    m.ColDe.efface();
    m.LigVers.efface();
    m.ColVers.efface();
    m.Sol_Id = 0;
}

}  // namespace

void Journal_Demarre(const QString& nomCasier)
{
    gJournal.assign(1, Rec_Mouvement{});
    gJournal[0].RngDe = nomCasier;
    gNbJournal = gIdxJournal = 1;
}

void Noter_Mouvement(const QString& rngDe, const QString& ligDe, const QString& colDe, const QString& rngVers,
                     const QString& ligVers, const QString& colVers, int32_t solId)
{
    if (gJournal.empty())
        Journal_Demarre(rngDe);
    Rec_Mouvement& m = gJournal[size_t(gIdxJournal - 1)];
    m.RngDe = rngDe;
    m.LigDe = ligDe;
    m.ColDe = colDe;
    m.RngVers = rngVers;
    m.LigVers = ligVers;
    m.ColVers = colVers;
    m.Sol_Id = solId;
    gJournal.push_back(Rec_Mouvement{});
    gJournal.back().RngDe = rngDe;
    gIdxJournal = gNbJournal = int16_t(gJournal.size());
}

void Condenser_Journal(std::vector<Rec_Mouvement>& journal, bool avecCasiers)
{
    const auto memeRack = [avecCasiers](const vb::TexteFixe& a, const vb::TexteFixe& b) {
        return !avecCasiers || a.str().compare(b.str(), Qt::CaseInsensitive) == 0;
    };
    for (size_t i = 0; i < journal.size(); ++i) {
        Rec_Mouvement& mi = journal[i];
        for (size_t j = i; j < journal.size(); ++j) {
            Rec_Mouvement& mj = journal[j];
            if (mi.estVide() || mj.Sol_Id != mi.Sol_Id)
                continue;
            if (mj.LigDe == mi.LigVers && mj.ColDe == mi.ColVers && memeRack(mj.RngDe, mi.RngVers)) {
                mi.LigVers = mj.LigVers;
                mi.ColVers = mj.ColVers;
                mi.RngVers = mj.RngVers;
                vide(mj);
                if (avecCasiers) {
                    mj.RngDe.efface();
                    mj.RngVers.efface();
                }
            }
        }
        if (!mi.estVide() && mi.LigVers == mi.LigDe && mi.ColVers == mi.ColDe && memeRack(mi.RngVers, mi.RngDe)) {
            const int32_t sol = mi.Sol_Id;
            vide(mi);
            mi.Sol_Id = sol;
        }
    }
}

bool Journal_AMouvements(const std::vector<Rec_Mouvement>& journal)
{
    for (const Rec_Mouvement& m : journal)
        if (!m.LigVers.estVide())
            return true;
    return false;
}

void Condenser_Journal(const QString& section, bool avecCasiers)
{
    Condenser_Journal(gJournal, avecCasiers);
    if (!Journal_AMouvements(gJournal) || !gCoupon)
        return;
    if (ui::MsgBox(TexteCasier(section + QStringLiteral("1524mes")) + u'\n' +
                       TexteCasier(section + QStringLiteral("1526mes")),
                   ui::vbYesNo, gTitreAppli) == ui::vbYes)
        Imprimer_Mouvements(section, avecCasiers);
}

void Imprimer_Mouvements(const QString& section, bool deuxLignes)
{
    // Emptied records go last, the order kept.
    std::vector<Rec_Mouvement> moves;
    for (const Rec_Mouvement& m : gJournal)
        if (!m.estVide())
            moves.push_back(m);
    const QString date =
        QDate::currentDate().toString(gFmtDate == QLatin1String("E") ? QStringLiteral("dd/MM/yyyy")
                                                                     : QStringLiteral("MM/dd/yyyy"));
    // The two-rack window keeps its first heading under a title key.
    const QStringList titres = {section + (deuxLignes ? QStringLiteral("0078tit") : QStringLiteral("0078tip")),
                                section + QStringLiteral("1518tit"),
                                section + QStringLiteral("1520tit"), section + QStringLiteral("0494tit")};
    // The moves are saved already: a printer that fails drops the list only.
    Imprime(
        nullptr,
        [&](print::Printer&) {
            ImpressionTickets t(section + QStringLiteral("0486tip"));
            for (int i = 0; i < int(moves.size()); ++i) {
                const Rec_Mouvement& m = moves[size_t(i)];
                gSolde.Sol_Id = m.Sol_Id;
                Solde_FindById(gSolde);
                const double haut = t.Debut(i, titres);
                const double x0 = t.p.CurrentX();
                // The rack names stay in their column, so that no stroke crosses its rule.
                auto casier = [&t, x0](const QString& nom) {
                    QString n = nom.trimmed();
                    while (!n.isEmpty() && t.p.TextWidth(n) > t.regles[0] - 60 - x0)
                        n.chop(1);
                    return n;
                };
                // On two lines the whole old place is struck through, rack included.
                t.p.SetFontStrikethru(deuxLignes);
                t.p.Print(casier(m.RngDe.str()), print::End::Stay);
                t.p.SetCurrentX(t.regles[0] + 60);
                t.p.SetFontStrikethru(true);
                t.p.Print(m.LigDe.trimmed() + QStringLiteral(", ") + m.ColDe.trimmed());
                t.p.SetFontStrikethru(false);
                if (deuxLignes) {
                    t.p.SetCurrentX(x0);
                    t.p.Print(casier(m.RngVers.str()), print::End::Stay);
                }
                t.p.SetCurrentX(t.regles[0] + 60);
                t.p.Print(m.LigVers.trimmed() + QStringLiteral(", ") + m.ColVers.trimmed(), print::End::Stay);
                t.p.SetCurrentX(t.regles[1] + 60);
                t.p.Print(date);
                t.Fin(haut);
            }
        },
        true);
    gJournal = moves;
    gJournal.push_back(Rec_Mouvement{});
    gNbJournal = gIdxJournal = int16_t(gJournal.size());
}
