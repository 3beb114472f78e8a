/*
 * Frees the cells a stock line holds in excess, in two stages: ChoisitCasesEnTrop gathers the
 * user's picks rack by rack, and LibereCases deletes them later. The picks travel between the two
 * as records of row, column, rack and stock line. The first stage moves the shared gRng and
 * gFicRngmnt along from rack to rack.
 */
#include "racks/pickers/CasesEnTrop.h"

#include <QtCore/QFile>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ4.h"

bool ChoisitCasesEnTrop(int32_t surplus, const QString& question, const QString& manque,
                        std::vector<Rec_RDt>& cases, QWidget* parent)
{
    cases.clear();
    const QString nombre = QString::number(surplus);
    if (ui::MsgBox(Lire_Lang(question, {{QStringLiteral("|1"), nombre}}), ui::vbYesNo | ui::vbQuestion,
                   TitreMessage()) != ui::vbYes)
        return false;
    ui::StringListSink casiers;
    ListeRngSol2(casiers);
    int32_t choisies = 0;
    for (const QString& nom : std::as_const(casiers.texts)) {
        // The count runs over all racks: with a surplus of 5 and 3 cells picked in the first rack,
        // the next picker is given 3 of 5 as already chosen.
        if (choisies >= surplus)
            break;
        gFicRngmnt = CheminRngmnt();
        gRng.Nom = nom;
        if (!Rng_FindByNom(gRng, true))
            continue;
        ui::StringListSink cellules;
        ListeRDtSolRng(cellules);
        FvaduZ4::Choisit(cellules.texts, surplus, choisies, static_cast<int>(casiers.texts.size()), parent);
        // A position reads "row, column".
        for (const QString& c : std::as_const(cellules.texts)) {
            Rec_RDt r;
            r.Lig = c.section(u',', 0, 0).trimmed();
            r.Col = c.section(u',', 1).trimmed();
            r.Rng_Id = gRng.Rng_Id;
            r.Sol_Id = gSolde.Sol_Id;
            cases.push_back(r);
        }
        choisies = static_cast<int32_t>(cases.size());
    }
    QFile::remove(CheminRngmnt());
    // cases keeps the partial picks here, so the caller must go by the result and not by the list.
    if (choisies < surplus) {
        AffMessage(Lire_Lang(manque, {{QStringLiteral("|1"), nombre}}), 48, QString());
        return false;
    }
    return true;
}

bool LibereCases(const std::vector<Rec_RDt>& cases, int32_t solId, const std::function<void()>& avant)
{
    for (const Rec_RDt& c : cases) {
        // A cell another window emptied or filled meanwhile.
        const std::optional<Rec_RDt> occupee = RDt_ParCellule(c.Rng_Id, c.Lig.trimmed(), c.Col.trimmed());
        // Cells deleted before this one are not put back here; the caller's transaction has to be
        // abandoned on false.
        if (!occupee || occupee->Sol_Id != solId)
            return false;
        if (avant)
            avant();
        RDt_Delete();
    }
    return true;
}
