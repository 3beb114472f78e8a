// The consultation window's drinking window: the months to drink after and
// before, the peak years and the bottles kept, each checked and saved when left.
#include "ui/consult/Fvadu4.h"

#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <vector>

#include "app/EcritureReprise.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Nombres.h"
#include "base/Saisie.h"
#include "db/access/Solde.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Consultation.h"

int Fvadu4::Indice(QLineEdit* champ) const
{
    return champ == Apres   ? kApres
           : champ == Avant ? kAvant
           : champ == Apo1  ? kApo1
           : champ == Apo2  ? kApo2
                            : kGarde;
}

QString& Fvadu4::Memo(QLineEdit* champ)
{
    return m_memo[Indice(champ)];
}

bool& Fvadu4::Garde_(QLineEdit* champ)
{
    return m_reentree[Indice(champ)];
}

QWidget* Fvadu4::Suivant(QLineEdit* champ)
{
    QWidget* voulu = champ == Apo1   ? static_cast<QWidget*>(Apo2)
                     : champ == Apo2 ? static_cast<QWidget*>(Garde)
                                     : Histo;
    if (voulu->isEnabled())
        return voulu;
    // The next enabled control of the tab order.
    QWidget* w = champ->nextInFocusChain();
    while (w && w != champ && !((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()))
        w = w->nextInFocusChain();
    return w == champ ? nullptr : w;
}

QString Fvadu4::Pris(QLineEdit* champ) const
{
    const QString t = champ->text();
    if (champ == Apres || champ == Avant)
        return t.trimmed().isEmpty() || t == QLatin1String("__/____") ? QString()
                                                                      : ChiffresAscii(t.mid(3, 4) + t.left(2));
    return ChiffresAscii(t.trimmed());
}

void Fvadu4::AffLigne(const std::vector<QLineEdit*>& garder)
{
    std::vector<std::pair<QLineEdit*, QString>> tapes;
    for (QLineEdit* b : garder)
        tapes.emplace_back(b, b->text());
    gSoldeAffiche = m_lue.QtéCnt;
    m_prix = static_cast<float>(m_lue.PrixUn);
    AffChiffres();
    if (!gPlan)
        Label9->setText(m_lue.Empl.str());
    Aff_Boire();
    m_gardeChange = true;
    for (const auto& [b, t] : tapes)
        b->setText(t);
    m_gardeChange = false;
}

void Fvadu4::RelitLigne()
{
    if (m_question || m_lue.Sol_Id <= 0)
        return;
    Rec_Solde stockee;
    stockee.Sol_Id = m_lue.Sol_Id;
    // Gone meanwhile: shown as it is until the user acts on it, which tells him.
    if (!Solde_LitParId(stockee))
        return;
    // A box typed and not yet saved keeps what the user typed.
    std::vector<QLineEdit*> tapes;
    for (QLineEdit* b : {Apres, Avant, Apo1, Apo2, Garde})
        if (Pris(b) != Memo(b))
            tapes.push_back(b);
    m_lue = stockee;
    AffLigne(tapes);
}

void Fvadu4::Champ_Change(QLineEdit* champ)
{
    if (m_gardeChange || Garde_(champ) || m_question)
        return;
    Garde_(champ) = true;
    if (champ == Apres || champ == Avant) {
        // A month made whole moves the focus on, which leaves the field: its
        // value is asked about once, there or here.
        const int sorties = m_sorties;
        SaisieDate(champ, 1);
        Garde_(champ) = false;
        if (!champ->text().contains(u'_') && champ->text().size() == 7 && m_sorties == sorties)
            Champ_LostFocus(champ);
        return;
    }
    const QString t = champ->text();
    if (t.size() >= 5) {
        ui::Beep();
        champ->setText(t.left(4));
        Garde_(champ) = false;
        return;
    }
    Garde_(champ) = false;
    if (t.size() == 4) {
        Champ_LostFocus(champ);
        // Asked about already: leaving it now asks nothing more.
        if (QWidget* w = Suivant(champ)) {
            const QScopedValueRollback<bool> question(m_question, true);
            w->setFocus(Qt::TabFocusReason);
        }
    }
}

void Fvadu4::Champ_LostFocus(QLineEdit* champ)
{
    ++m_sorties;
    if (m_question || m_gardeChange || !champ->isEnabled() || champ->isReadOnly())
        return;
    // The line on show, whatever other windows did with the selection meanwhile.
    const int32_t solId = m_lue.Sol_Id;
    if (solId <= 0)
        return;
    const bool mois = champ == Apres || champ == Avant;
    if (mois && (champ->text().trimmed().isEmpty() || champ->text() == QLatin1String("__/____")))
        return;
    const QString pris = Pris(champ);
    QString& memo = Memo(champ);
    if (pris == memo)
        return;
    auto restaure = [&] {
        m_gardeChange = true;
        if (mois)
            champ->setText(memo.isEmpty() ? QStringLiteral("__/____") : memo.mid(4, 2) + u'/' + memo.left(4));
        else
            champ->setText(memo);
        m_gardeChange = false;
    };
    // Only complete months and four-digit years (peaks within 1900-3000) are stored,
    // read by the number reader whatever digits were typed.
    bool valide = true;
    int32_t valeur = 0;
    if (mois)
        valide = MoisAnneeSaisi(champ->text(), valeur);
    else if (!pris.isEmpty()) {
        valide = AnneeSaisie(pris, valeur);
        if (valide && champ != Garde)
            valide = valeur >= 1900 && valeur <= 3000;
    }
    m_question = true;
    if (!valide) {
        AffMessage(Lire_Lang(cle("0358mes")), 48);
        restaure();
        m_question = false;
        return;
    }
    // Against the other end as stored: a window that cannot be is refused.
    QString refus;
    if (mois) {
        const int32_t v = valeur;
        const int32_t autre = Memo(champ == Apres ? Avant : Apres).toInt();
        refus = champ == Apres ? FenetreBoireRefusee(v, autre) : FenetreBoireRefusee(autre, v);
    } else if (champ == Apo1 || champ == Apo2) {
        refus = champ == Apo1 ? ApogeeRefusee(pris, Memo(Apo2)) : ApogeeRefusee(Memo(Apo1), pris);
    }
    if (!refus.isEmpty()) {
        AffMessage(refus, 48);
        restaure();
        m_question = false;
        return;
    }
    const char* cleChamp = champ == Apres   ? "0522mes"
                           : champ == Avant ? "0420mes"
                           : champ == Apo1  ? "2202mes"
                           : champ == Apo2  ? "2204mes"
                                            : "2200mes";
    const int rep =
        AffMessage(Lire_Lang(cle("0354mes"), {{QStringLiteral("|1"), Lire_Lang(cle(cleChamp))}}), 36);
    if (rep == ui::vbYes) {
        try {
            // The peaks share one column: the other year as shown goes with the one typed.
            int32_t Rec_Solde::*entier = champ == Apres   ? &Rec_Solde::Apres
                                         : champ == Avant ? &Rec_Solde::Avant
                                         : champ == Garde ? &Rec_Solde::QtéCnd
                                                          : nullptr;
            double ecrite = valeur;
            if (!entier) {
                int32_t a1 = 0, a2 = 0;
                AnneeSaisie(Apo1->text(), a1);
                AnneeSaisie(Apo2->text(), a2);
                ecrite = a1 + a2 / 10000.0;
            }
            const QString colonne = champ == Apres   ? QStringLiteral("Apres")
                                    : champ == Avant ? QStringLiteral("Avant")
                                    : champ == Garde ? QStringLiteral("QtéCnd")
                                                     : QStringLiteral("MntOri");
            // One transaction, so that a save cut at its COMMIT is known recorded or not,
            // each run from the line as read: the value typed merged over the line as stored
            // now, as the purchase and exit windows save it.
            const Rec_Solde lue = m_lue;
            bool faite = false;
            QStringList changees;
            const bool ecrit = EcritEnTransaction([&] {
                m_lue = lue;
                faite = Solde_MajColonne(m_lue, colonne, ecrite, &changees);
            });
            if (!ecrit) {
                // Nothing saved, the value typed kept: asked for again when the field is left again.
                m_lue = lue;
            } else if (faite) {
                // The current record follows only when it still holds this line.
                if (gSolde.Sol_Id == solId) {
                    if (entier)
                        gSolde.*entier = m_lue.*entier;
                    else
                        gSolde.MntOri = m_lue.MntOri;
                }
                AffLigne({});
            } else if (m_lue.Sol_Id == 0) {
                // Removed elsewhere since it was read: nothing saved.
                AffMessage(TexteProgramme(kTexteLigneChangee), 48);
                Effacer_Conso();
            } else {
                // Changed by another user too: what is stored now is shown and told, what
                // was typed stays for a save again.
                AffLigne({champ});
                DitChangeesAilleurs(ValeursLigne(changees, m_lue, {Label1, Label2, Label12, Label11}));
            }
        } catch (const std::exception& e) {
            // Not saved: the value typed stays, asked for again when the field is left again.
            Rapport_Erreur(e, nom(), QStringLiteral("Champ_LostFocus"), gFicPath, QStringLiteral("Solde"),
                           QStringLiteral("Solde_Update"), 0, {});
        }
    } else
        restaure();
    m_question = false;
}
