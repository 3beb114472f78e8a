/*
 * Fills combo boxes through a function supplied by the caller and keeps that function in a
 * ListeSuivie, a child object of the box, so that the rows can be read again later. Remplit stores
 * it; opening the list, or a call to RelitChoix, runs Relit, which replaces the rows if they
 * changed and tries to keep the choice. When the chosen row is gone, DitDisparue tells the user,
 * empties the choice and notifies the window.
 */
#include "app/ListesSuivies.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <algorithm>

#include "base/Messages.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"

namespace listes {

namespace {

// What a list keeps to be read again; it reads it again when the user opens it.
class ListeSuivie : public QObject {
public:
    // The box is the parent: it deletes this object with itself, and Suivie finds it among the
    // box's children.
    explicit ListeSuivie(QComboBox* l) : QObject(l), m_liste(l)
    {
        setObjectName(QStringLiteral("ListeSuivie"));
        l->installEventFilter(this);
    }
    Remplisseur remplisseur;
    QString legende;
    std::function<void()> suite;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_liste || !m_liste->isEnabled() || !Ouverture(e))
            return false;
        // Taken before Relit, which empties the choice when its row is gone.
        const QString nom = TexteChoisi(m_liste);
        if (Relit(m_liste))
            return false;
        // The row chosen is gone: told, and the list not opened over the message.
        DitDisparue(m_liste, nom, false);
        // Swallows the event, so the box does not open.
        return true;
    }

private:
    // The events by which the user opens the list.
    bool Ouverture(QEvent* e) const
    {
        if (e->type() == QEvent::MouseButtonPress)
            return static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool alt = k->modifiers() & Qt::AltModifier;
        // Alt+F4 is left out because it closes windows. Space counts only when the box is not
        // editable, since otherwise it is typed text.
        return (k->key() == Qt::Key_F4 && !alt) || (alt && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) ||
               (!m_liste->isEditable() && (k->key() == Qt::Key_Space || k->key() == Qt::Key_Select));
    }
    QComboBox* m_liste;
};

ListeSuivie* Suivie(const QComboBox* l)
{
    // Not a class of the meta-object system: found by its own type.
    for (QObject* o : l->children())
        if (auto* s = dynamic_cast<ListeSuivie*>(o))
            return s;
    return nullptr;
}

ListeSuivie& Cree(QComboBox* l)
{
    ListeSuivie* s = Suivie(l);
    return s ? *s : *new ListeSuivie(l);
}

// 0 stands for an entry without an identifier, whether its data is missing or not a number.
int32_t Id(const QVariant& v)
{
    return v.isValid() ? v.toInt() : 0;
}

// Nothing chosen, an editable list's text set to texte.
void SansChoix(QComboBox* l, const QString& texte = {})
{
    // The index goes first because changing it rewrites the edit text. Callers block the box's
    // signals around this.
    l->setCurrentIndex(-1);
    if (l->isEditable())
        l->setEditText(texte);
}

}  // namespace

int32_t IdChoisi(const QComboBox* l)
{
    const int i = l->currentIndex();
    return i < 0 ? 0 : Id(l->itemData(i));
}

QString TexteChoisi(const QComboBox* l)
{
    return l->currentIndex() >= 0 ? l->itemText(l->currentIndex()) : QString();
}

int IndexDe(const QComboBox* l, int32_t id)
{
    // Without this test, 0 would match the first entry that has no identifier.
    if (id == 0)
        return -1;
    for (int i = 0; i < l->count(); ++i)
        if (Id(l->itemData(i)) == id)
            return i;
    return -1;
}

void Remplit(QComboBox* l, const Remplisseur& remplisseur)
{
    const QSignalBlocker b(l);
    l->clear();
    if (remplisseur) {
        ui::ComboSink s(l);
        remplisseur(s);
    }
    SansChoix(l);
    // A null function creates no ListeSuivie, but makes an existing one forget its function; its
    // legende and suite remain.
    if (remplisseur)
        Cree(l).remplisseur = remplisseur;
    else if (ListeSuivie* s = Suivie(l))
        s->remplisseur = nullptr;
}

void Vide(QComboBox* l)
{
    Remplit(l, nullptr);
}

void Nomme(QComboBox* l, const QString& legende)
{
    QString t = legende.trimmed();
    // "Cave :" becomes "Cave": one colon goes, then the blank before it.
    if (t.endsWith(u':'))
        t.chop(1);
    Cree(l).legende = t.trimmed();
}

void SurDisparition(QComboBox* l, const std::function<void()>& suite)
{
    Cree(l).suite = suite;
}

// False only when a chosen entry could not be found again; a box without a stored function gives
// true.
bool Relit(QComboBox* l)
{
    const ListeSuivie* s = Suivie(l);
    if (!s || !s->remplisseur)
        return true;
    // Read aside first, so that an unchanged box keeps its entries and its choice untouched.
    ui::StringListSink lu;
    s->remplisseur(lu);
    // Only a list of rows: one of names alone is the window's to fill.
    bool lignes = std::any_of(lu.datas.begin(), lu.datas.end(), [](const QVariant& d) { return Id(d) != 0; });
    // The old entries count too: if all rows were deleted, the new reading is empty but the box
    // must still be updated.
    for (int i = 0; !lignes && i < l->count(); ++i)
        lignes = Id(l->itemData(i)) != 0;
    if (!lignes)
        return true;
    bool meme = lu.Count() == l->count();
    // Compared position by position, so a mere change of order also refills the box.
    for (int i = 0; meme && i < l->count(); ++i)
        meme = lu.texts[i] == l->itemText(i) && Id(lu.datas[size_t(i)]) == Id(l->itemData(i));
    if (meme)
        return true;
    // The choice and the text are noted before clear() loses them.
    const int32_t id = IdChoisi(l);
    const bool choisie = l->currentIndex() >= 0;
    const QString texte = l->currentText();
    const QSignalBlocker b(l);
    l->clear();
    for (qsizetype i = 0; i < lu.texts.size(); ++i)
        l->addItem(lu.texts[i], lu.datas[size_t(i)]);
    if (!choisie) {
        SansChoix(l, l->isEditable() ? texte : QString());
        return true;
    }
    // An entry that names no row (a code of several rows) is kept by its text.
    const int n = id != 0 ? IndexDe(l, id) : l->findText(texte, Qt::MatchExactly);
    if (n < 0) {
        SansChoix(l);
        return false;
    }
    l->setCurrentIndex(n);
    return true;
}

void DitDisparue(QComboBox* l, const QString& nom, bool enregistrement)
{
    const ListeSuivie* s = Suivie(l);
    AffMessage(TexteProgramme(enregistrement ? kTexteEntreeSupprimeeRien : kTexteEntreeSupprimee,
                              {{QStringLiteral("|1"), s ? s->legende : QString()}, {QStringLiteral("|2"), nom.trimmed()}}),
               ui::vbExclamation);
    // Brings the entries up to date once the message is closed; the result is not needed, as the
    // choice is emptied next.
    Relit(l);
    {
        const QSignalBlocker b(l);
        SansChoix(l);
    }
    // Emptying the choice was silent, so the window is told here, outside the blocker: by suite if
    // set, otherwise by the box's own signal.
    if (s && s->suite)
        s->suite();
    else
        emit l->currentIndexChanged(-1);
    l->setFocus();
}

// Stops at the first box whose choice is gone, so one message is shown and the later boxes are not
// read again.
bool RelitChoix(std::initializer_list<QComboBox*> listes)
{
    for (QComboBox* l : listes) {
        const QString nom = TexteChoisi(l);
        if (!Relit(l)) {
            DitDisparue(l, nom, true);
            return false;
        }
    }
    return true;
}

}  // namespace listes
