// Every window's lists and fields under the keyboard: Alt letters never change
// what they show, and Escape leaves typed lists.
#include "ToutesFenetres.h"

using namespace toutes;

namespace {

// What a list, a field or a table shows: a list's choice, a field's text, a
// table's current cell and whether it is being edited.
QString Contenu(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return QString::number(c->currentIndex()) + u'|' + c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* b = qobject_cast<const QAbstractSpinBox*>(w))
        return b->text();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return t->toPlainText();
    if (auto* v = qobject_cast<const QAbstractItemView*>(w)) {
        QString r = QString::number(v->currentIndex().row()) + u'|' +
                    QString::number(v->currentIndex().column()) + u'|' + v->currentIndex().data().toString();
        // A cell's editor opened by the key.
        for (const QWidget* editeur : v->viewport()->findChildren<QWidget*>())
            if (editeur->isVisibleTo(v))
                r += u'|' + editeur->objectName();
        return r;
    }
    return {};
}

// Where a list takes its keys: the text box of a list that takes typed text.
QWidget* Clavier(QWidget* liste)
{
    auto* c = qobject_cast<QComboBox*>(liste);
    if (c && c->lineEdit())
        return c->lineEdit();
    return liste;
}

// The lists, fields and tables of a window that take typed keys (a list's or
// a date's own text box is theirs).
QList<QWidget*> Saisies(QWidget* f)
{
    QList<QWidget*> l;
    for (QWidget* w : f->findChildren<QWidget*>()) {
        if (w->window() != f || !w->isVisibleTo(f) || !w->isEnabled())
            continue;
        const bool propre = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                            qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                            qobject_cast<QAbstractItemView*>(w);
        const bool texte = qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                           !qobject_cast<QAbstractSpinBox*>(w->parentWidget());
        if (propre || texte)
            l << w;
    }
    return l;
}

bool Montree(const QWidget* c, const QWidget* f)
{
    return c->window() == f && c->isVisibleTo(f) && c->isEnabled();
}

// The access keys an enabled command of the window takes: pressed with Alt,
// they run it, as the user meant.
QSet<QChar> AccesActifs(QWidget* f)
{
    QSet<QChar> l;
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
        if (Montree(b, f))
            l << Mnemonique(b->text());
    for (QLabel* e : f->findChildren<QLabel*>())
        if (Montree(e, f) && e->buddy())
            l << Mnemonique(e->text());
    for (QGroupBox* g : f->findChildren<QGroupBox*>())
        if (Montree(g, f) && g->isCheckable())
            l << Mnemonique(g->title());
    for (QTabWidget* t : f->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            l << Mnemonique(t->tabText(i));
    for (QTabBar* t : f->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i)
            l << Mnemonique(t->tabText(i));
    for (QMenuBar* m : f->findChildren<QMenuBar*>())
        for (QAction* a : m->actions())
            if (a->isVisible() && a->isEnabled())
                l << Mnemonique(a->text());
    return l;
}

// Every list, field and table of every window (where a letter would be typed or
// searched): a key held with Alt (an access key no enabled command took: its
// button disabled, or none) leaves its choice or its text as it was; Escape in
// a list that takes typed text closes the window, or first the list's open
// drop-down.
TEST_F(ToutesFenetres, AltLettersNeverChangeAListOrAFieldAndEscapeLeavesTypedLists)
{
    Langue("Spanish");
    int listes = 0, champs = 0;
    for (const fenetres::Fenetre& w : fenetres::Toutes()) {
        SCOPED_TRACE(w.nom);
        QStringList saisissables;
        Ouvre(w, [&](QWidget* f) {
            f->show();
            QApplication::processEvents();
            for (QWidget* saisie : Saisies(f)) {
                SCOPED_TRACE(saisie->objectName().toStdString());
                ++(qobject_cast<QComboBox*>(saisie) ? listes : champs);
                saisie->setFocus();
                const QString avant = Contenu(saisie);
                const QSet<QChar> prises = AccesActifs(f);
                for (int k = 0; k < 36; ++k) {
                    const int touche = k < 26 ? Qt::Key_A + k : Qt::Key_0 + (k - 26);
                    const QString texte(QChar(k < 26 ? u'a' + k : u'0' + (k - 26)));
                    if (prises.contains(texte.front()))
                        continue;
                    QKeyEvent appui(QEvent::KeyPress, touche, Qt::AltModifier, texte);
                    QApplication::sendEvent(Clavier(saisie), &appui);
                    const QString apres = Contenu(saisie);
                    EXPECT_EQ(apres.toStdString(), avant.toStdString()) << "Alt+" << texte.toStdString();
                    if (apres != avant)
                        break;
                }
                auto* c = qobject_cast<QComboBox*>(saisie);
                if (c && c->isEditable())
                    saisissables << c->objectName();
            }
            // Closed as the other checks close it.
            if (f != principale.get() && f->isVisible()) {
                if (auto* fb = qobject_cast<FormBase*>(f))
                    fb->Unload();
                f->close();
            }
        });
        if (!w.echap)
            continue;
        for (const QString& nom : saisissables)
            for (const bool deroulee : {false, true}) {
                SCOPED_TRACE(nom.toStdString() + (deroulee ? ", drop-down open" : ""));
                bool fermee = false;
                Ouvre(w, [&](QWidget* f) {
                    f->show();
                    QApplication::processEvents();
                    auto* c = f->findChild<QComboBox*>(nom);
                    ASSERT_NE(c, nullptr);
                    c->setFocus();
                    QPointer<QWidget> garde(f);
                    if (deroulee && c->count() > 0) {
                        c->showPopup();
                        QApplication::processEvents();
                        ASSERT_TRUE(c->view()->isVisible());
                        QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(c->view(), &echap);
                        QApplication::processEvents();
                        EXPECT_FALSE(c->view()->isVisible());
                        ASSERT_TRUE(garde && garde->isVisible()) << "closed with its drop-down";
                    }
                    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(c->lineEdit(), &echap);
                    QApplication::processEvents();
                    fermee = !garde || !garde->isVisible();
                });
                EXPECT_TRUE(fermee);
            }
    }
    EXPECT_GT(listes, 0);
    EXPECT_GT(champs, 0);
}

}  // namespace
