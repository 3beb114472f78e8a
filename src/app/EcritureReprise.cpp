#include "app/EcritureReprise.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "db/access/Solde.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/SideFiles.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

void PatienteApresCourse(int course)
{
    const int plafond = 25 << std::min(course, 4);
    QThread::msleep(10 + QRandomGenerator::global()->bounded(plafond));
}

namespace {
// Runs cut by a lost connection run again at once (the server answering again) before the user is asked.
constexpr int kPertesSansDemander = 3;

// The question after a save that recorded nothing (why, in pourquoi): what
// was typed is kept, try again?
bool RepriseDemandee(const QString& pourquoi)
{
    return ui::MsgBox(pourquoi + QStringLiteral("\r\n") + TexteProgramme(kTexteSaisieGardee),
                      ui::vbRetryCancel | ui::vbExclamation, TitreMessage()) == ui::vbRetry;
}
bool RepriseDemandee(int cle)
{
    return RepriseDemandee(TexteProgramme(cle));
}

// On a server, a unique key that refuses the save's row was taken by another
// user's save since this one read it free (a file cellar's save holds the
// file from its first read, where such a key is a fault of the save).
bool CleDejaPrise(const vb::Error& e)
{
    return adodb::FaultOf(e) == adodb::Fault::Constraint && gCnx && gCnx->Has(adodb::Feature::SharedByUsers);
}
}  // namespace

bool EcritAvecReprise(const std::function<void()>& ecrire, const std::function<void()>& relire,
                      RapportEcriture& r)
{
    auto texte = [&r](const char* cle) { return Lire_Lang(r.section + QLatin1String(cle)); };
    // One token for the save the user asked for, over all its runs, and over
    // his saves of the same input once one was left unknown: never recorded twice.
    JetonSauvegarde jeton(r.saisie);
    if (jeton.EnregistreeAvant()) {
        AffMessage(TexteProgramme(kTexteEnregistreMalgrePerte), 64, QString());
        return true;
    }
    int courses = 0;         // runs beaten by another's save, since the user last said
    int pertes = 0;          // runs cut by a lost connection, since the user last said
    bool autreReprise = true;  // a busy engine, a row changed or a key taken: run again once
    for (;;) {
        try {
            // A run cut at its COMMIT may have gone through: the token says so before anything is written.
            if (jeton.Incertain()) {
                ReconnecteCave();
                if (jeton.Enregistre()) {
                    AffMessage(TexteProgramme(kTexteEnregistreMalgrePerte), 64, QString());
                    return true;
                }
                relire();
            }
            ecrire();
            return true;
        } catch (const vb::Error& e) {
            // The user was asked while the server could not be reached, and gave up: what he typed is kept.
            if (e.told) {
                relire();
                return false;
            }
            if (ConnexionPerdue(e)) {
                // Nothing of the run is left (its COMMIT aside, which the token tells):
                // run again once the server answers; the user is asked while it does not.
                relire();
                bool joint = false;
                try {
                    ReconnecteCave();
                    joint = true;
                } catch (const vb::Error& e2) {
                    if (e2.told)
                        return false;
                } catch (const std::exception&) {
                }
                if (joint && ++pertes <= kPertesSansDemander)
                    continue;
                if (!RepriseDemandee(jeton.Incertain() ? kTexteSauvegardeIncertaine : kTexteConnexionPerdue))
                    return false;
                pertes = 0;
                continue;
            }
            // Another user's save won: run again from the input, after a short wait, a few times.
            if (ConflitEcriture(e)) {
                relire();
                if (++courses <= kCoursesSansDemander) {
                    PatienteApresCourse(courses);
                    continue;
                }
                if (!RepriseDemandee(kTexteConflitEcriture))
                    return false;
                courses = 0;
                continue;
            }
            // Another session of the server holds what this save changes, in a
            // transaction it has not ended: after its one wait, the user is told
            // who, as far as the server says, and may try again.
            if (adodb::HeldByAnotherSession(e)) {
                relire();
                if (!RepriseDemandee(TexteTenueSession(e, kTexteLignesTenuesPar, kTexteLignesTenues)))
                    return false;
                continue;
            }
            // The cellar was busy, a row changed, or a key taken meanwhile: once more from the input.
            const bool reessai = e.number == vb::ErrDbUnspecified || e.number == vb::ErrDbConcurrency;
            if ((reessai || CleDejaPrise(e)) && autreReprise) {
                autreReprise = false;
                relire();
                continue;
            }
            if (r.remonteAutres)
                throw;
            if (e.number == vb::ErrDbPermission) {
                AffMessage(r.section.isEmpty() ? TexteErreurUtilisateur(e) : texte("1102mes"), 64, QString());
                return false;
            }
            if (reessai) {
                const QString commentaire = !r.section.isEmpty() && gLogin
                                                ? texte("1120mes") + QStringLiteral("\r\n") + r.etape
                                                : QStringLiteral("System error ") + r.etape;
                Rapport_Erreur(e, r.module, r.procedure, gFicPath, r.table,
                               QStringLiteral("Transaction_Error"), 0, commentaire);
                return false;
            }
            // A graver failure (a constraint, a full disk) is reported as such; the
            // window stays open with the user's input.
            Rapport_Erreur(e, r.module, r.procedure, gFicPath, r.table, r.labelGrave, -1,
                           r.prefixeGrave ? QStringLiteral("System error ") + r.etape : r.etape);
            return false;
        } catch (const std::exception& e) {
            if (r.remonteAutres)
                throw;
            Rapport_Erreur(e, r.module, r.procedure, gFicPath, r.table, r.labelGrave, -1, r.etape);
            return false;
        }
    }
}

QString SaisieDe(const QWidget* fenetre)
{
    QStringList champs{fenetre->objectName()};
    for (const QWidget* w : fenetre->findChildren<QWidget*>()) {
        QString v;
        if (const auto* l = qobject_cast<const QLineEdit*>(w))
            v = l->text();
        else if (const auto* c = qobject_cast<const QComboBox*>(w))
            v = c->currentText();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable())
            v = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        else if (const auto* n = qobject_cast<const QAbstractSpinBox*>(w))
            v = n->text();
        else if (const auto* t = qobject_cast<const QPlainTextEdit*>(w))
            v = t->toPlainText();
        else if (const auto* t = qobject_cast<const QTextEdit*>(w))
            v = t->toPlainText();
        else if (const auto* li = qobject_cast<const QListWidget*>(w))
            for (int i = 0; i < li->count(); ++i)
                v += li->item(i)->text() + u'\n';
        else
            continue;
        champs << w->objectName() + u'=' + v;
    }
    return champs.join(u'\x1f');
}

bool EcritAvecReprise(const std::function<void()>& ecrire)
{
    RapportEcriture r;
    r.remonteAutres = true;
    return EcritAvecReprise(
        ecrire, [] {}, r);
}

bool EcritEnTransaction(const std::function<void()>& ecrire)
{
    return EcritAvecReprise([&ecrire] {
        Transaction t;
        ecrire();
        t.Commit();
    });
}

void DitChangeesAilleurs(const std::vector<std::pair<QString, QString>>& valeurs)
{
    QStringList champs;
    for (const auto& [legende, valeur] : valeurs) {
        QString l = legende.trimmed();
        while (l.endsWith(u':'))
            l = l.chopped(1).trimmed();
        l.remove(u'&');
        // A long text (notes) by its beginning.
        QString v = valeur.simplified();
        if (v.size() > 200)
            v = v.left(200) + QStringLiteral("…");
        champs << l + DeuxPoints() + u' ' + (v.isEmpty() ? QStringLiteral("—") : v);
    }
    AffMessage(TexteProgramme(kTexteChangeesAilleurs, {{QStringLiteral("|1"), champs.join(QStringLiteral("; "))}}),
               ui::vbExclamation);
}

std::vector<std::pair<QString, QString>> ValeursLigne(const QStringList& colonnes, const Rec_Solde& stockee,
                                                      const LegendesLigne& l)
{
    std::vector<std::pair<QString, QString>> v;
    for (const QString& c : colonnes) {
        if (c == QLatin1String("Apres")) {
            v.emplace_back(l.Apres->text(), stockee.Apres ? MoisAffiche(stockee.Apres) : QString());
        } else if (c == QLatin1String("Avant")) {
            v.emplace_back(l.Avant->text(), stockee.Avant ? MoisAffiche(stockee.Avant) : QString());
        } else if (c == QStringLiteral("QtéCnd")) {
            v.emplace_back(l.Garde->text(), stockee.QtéCnd ? QString::number(stockee.QtéCnd) : QString());
        } else if (c == QLatin1String("MntOri")) {
            QString a1, a2;
            AnneesApogee(stockee.MntOri, a1, a2);
            v.emplace_back(l.Apogee->text(), a2.isEmpty() || a2 == a1 ? a1 : a1 + u'-' + a2);
        }
    }
    return v;
}
