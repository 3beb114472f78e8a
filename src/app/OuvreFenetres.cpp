#include "app/OuvreFenetres.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <optional>

#include "app/EcritureReprise.h"
#include "app/FormBase.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Ouvreurs.h"
#include "base/Selection.h"
#include "db/access/SelectionGardee.h"
#include "platform/ui/Fin.h"

namespace {
// The window that asked for the one being opened, while its opener runs;
// forgotten when it is deleted meanwhile.
QPointer<QWidget> g_appelant;

// Puts a hidden caller's selection back when it is shown again.
class RetourAppelant : public QObject {
public:
    RetourAppelant(QWidget* appelant, SelectionGardee selection)
        : QObject(appelant), m_selection(std::move(selection))
    {
        // Only the selection of the last opening comes back.
        for (QObject* o : appelant->children())
            if (o != this && dynamic_cast<RetourAppelant*>(o))
                delete o;
        appelant->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == parent() && e->type() == QEvent::Show) {
            o->removeEventFilter(this);
            m_selection.Retablit();
            deleteLater();
        }
        return false;
    }

private:
    SelectionGardee m_selection;
};

// Hides the caller as soon as another window of the program shows.
class GuetOuverture : public QObject {
public:
    explicit GuetOuverture(QWidget* appelant) : m_appelant(appelant) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || o == m_appelant.data() || !qobject_cast<FormBase*>(o) ||
            !static_cast<QWidget*>(o)->isWindow())
            return false;
        qApp->removeEventFilter(this);
        if (m_appelant)
            m_appelant->hide();
        return false;
    }

private:
    QPointer<QWidget> m_appelant;
};
}  // namespace

CedeALOuverture::CedeALOuverture(QWidget* appelant)
{
    if (appelant && qApp)
        m_guet = std::make_unique<GuetOuverture>(appelant);
}

CedeALOuverture::~CedeALOuverture() = default;

bool FenetreVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu*>(w))
            return true;
    return false;
}

void EnregistreOuvreur(const QString& nom, OuvreurFenetre ouvreur)
{
    if (!ouvreur) {
        Ouvreur_Enregistre(nom, {});
        return;
    }
    Ouvreur_Enregistre(nom, [ouvreur] { ouvreur(g_appelant); });
}

void RetireOuvreur(const QString& nom)
{
    Ouvreur_Enregistre(nom, {});
}

bool OuvreurExiste(const QString& nom)
{
    return Ouvreur_Existe(nom);
}

bool OuvertureEnUneAttente(const std::function<void()>& ouvre, bool garde)
{
    const QList<FormBase*> avant = FormBase::Formes();
    const int niveau = gNivPile;
    const QString section = strFormTrt;
    for (;;) {
        try {
            std::optional<OuvertureGardee> operation;
            if (garde)
                operation.emplace();
            ouvre();
            return true;
        } catch (const ui::ProgramEnded&) {
            throw;
        } catch (const std::exception& e) {
            // The windows the opening left loaded go: the stack is as before it.
            for (FormBase* f : FormBase::Formes()) {
                if (avant.contains(f))
                    continue;
                try {
                    f->Unload();
                } catch (...) {
                }
                f->close();
            }
            gNivPile = niveau;
            strFormTrt = section;
            if (!EstCaveOccupee(e))
                throw;
            // Another program holds the cellar longer than the wait: the user, told who, may try again.
            if (!ReessaiApresAttente(e, TexteProgramme(kTexteOuvertureOccupee)))
                return false;
        }
    }
}

bool OuvreFenetre(const QString& nom, QWidget* appelant, bool cede)
{
    const SelectionGardee selection;
    const QPointer<QWidget> avant = g_appelant;
    const QPointer<QWidget> gardien = appelant;
    g_appelant = appelant;
    bool ouvert = false;
    {
        std::optional<CedeALOuverture> cedee;
        if (cede)
            cedee.emplace(appelant);
        OuvertureEnUneAttente([&] { ouvert = Ouvreur_Ouvre(nom); });
    }
    g_appelant = avant;
    // A caller deleted while the window was open has nothing to get back.
    if (!gardien)
        return ouvert;
    // A window that opened nothing, or closed at once, gives the caller back.
    if (!appelant->isVisible() && !FenetreVisible())
        appelant->show();
    if (appelant->isVisible())
        selection.Retablit();
    else
        new RetourAppelant(appelant, selection);
    return ouvert;
}
