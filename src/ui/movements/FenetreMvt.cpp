/*
 * Gives the movement windows their common ground: the remembered place, the background picture
 * with its menu, the making of controls in twips, and the checks on dates, years and price. A
 * window makes its controls through the small makers here, then at load calls ChargeImage and
 * SuitLaTaille, both of which need the Im1 made by CreeImage. The date boxes travel together in a
 * ChampsDates, whose suspension flag is raised while code writes into them, so that the typing
 * aids stay quiet. Before a save, RetientLigne must have run on the filled boxes, because LigneLue
 * and LigneSaisie compare against what it kept.
 */
#include "ui/movements/FenetreMvt.h"

#include <QtWidgets/QStyle>

#include <QtCore/QDate>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/Nombres.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/OuvreFenetres.h"
#include "base/Saisie.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Solde.h"
#include "platform/print/Printer.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Mouvements.h"

void FenetreMvt::RetientPlace()
{
    m_haut = ui::WindowTopTw(this);
    m_gauche = ui::WindowLeftTw(this);
}

void FenetreMvt::CacheEtOuvre(const QString& nom)
{
    // Tested first, so that an unknown name leaves the window and its remembered place untouched.
    if (!OuvreurExiste(nom))
        return;
    RetientPlace();
    OuvreFenetre(nom, this, true);
}

void FenetreMvt::RevientPlace()
{
    // Only a window in normal state is moved: a maximised or minimised one keeps the place its
    // state gives it.
    if (windowState() == Qt::WindowNoState)
        ui::MoveWindowTw(this, m_gauche, m_haut);
}

void FenetreMvt::RetientEtSauve()
{
    // A maximised or minimised window has no place worth keeping, so m_haut and m_gauche then stay
    // those of the last normal state while the geometry is stored.
    if (windowState() == Qt::WindowNoState)
        RetientPlace();
    SauveGeometrie();
}

void FenetreMvt::MontreFenetreDessous()
{
    // The two globals are set before the base class goes back to the window below, so that the
    // window finds them ready.
    if (gPile[gNivPile] == QLatin1String("5")) {
        gSolIdSel = 0;
        gLVActif = true;
    }
    FormBase::MontreFenetreDessous();
}

void FenetreMvt::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    // Im1 exists only in windows that called CreeImage, and a resize can come before that call,
    // hence the test.
    if (Im1)
        Im1->setGeometry(rect());
}

// ---- background picture -------------------------------------------------------

QString FenetreMvt::TexteImage(const char* cle) const
{
    return Lire_Lang(nom() + QLatin1String(cle));
}

void FenetreMvt::CreeImage()
{
    // The window shows a light picture and cream fields: its texts and
    // fields take the light colours whatever the desktop's theme.
    setPalette(ui::PaletteClaire());
    Im1 = new QLabel(this);
    Im1->setObjectName(QStringLiteral("Im1"));
    // The picture is stretched to the label's size, which resizeEvent keeps equal to the window's,
    // so its proportions follow the window.
    Im1->setScaledContents(true);
    Im1->setContextMenuPolicy(Qt::NoContextMenu);
    // The right click reaches eventFilter through this: without it the menu would not pop up.
    Im1->installEventFilter(this);
    Im1->lower();
    PopMnu = new QMenu(this);
    PopMnu->setObjectName(QStringLiteral("PopMnu") + codePile());
    // The three entries are made without text; ChargeImage gives them their captions in the user's
    // language.
    MPINou = PopMnu->addAction(QString());
    MPISup = PopMnu->addAction(QString());
    MPCoul = PopMnu->addAction(QString());
    MPINou->setObjectName(QStringLiteral("MPINou"));
    MPISup->setObjectName(QStringLiteral("MPISup"));
    MPCoul->setObjectName(QStringLiteral("MPCoul"));
    connect(MPINou, &QAction::triggered, this, &FenetreMvt::MPINou_Click);
    connect(MPISup, &QAction::triggered, this, &FenetreMvt::MPISup_Click);
    connect(MPCoul, &QAction::triggered, this, &FenetreMvt::MPCoul_Click);
}

bool FenetreMvt::eventFilter(QObject* o, QEvent* e)
{
    // The menu opens where the mouse is, in screen coordinates, as popup expects.
    if (o == Im1 && Im1 && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
        PopMnu->popup(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
    if (e->type() == QEvent::KeyPress) {
        // A list that takes typed text keeps Enter to itself: it goes to the
        // window's buttons, as from any other field (not while its drop-down is open).
        auto* k = static_cast<QKeyEvent*>(e);
        // Liste watches both the list and its line edit, and the key usually arrives at the line
        // edit, whose parent is the list: hence the second look at the parent.
        auto* liste = qobject_cast<QComboBox*>(o);
        if (!liste && o->parent())
            liste = qobject_cast<QComboBox*>(o->parent());
        const bool entree = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (liste && liste->isEditable() && entree && !(liste->view() && liste->view()->isVisible())) {
            // The window receives a copy, since the filtered event still belongs to its sender.
            // Returning true then keeps the list from handling the same Enter itself.
            QKeyEvent copie(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
            QApplication::sendEvent(this, &copie);
            return true;
        }
    }
    return FormBase::eventFilter(o, e);
}

// Works from the least certain to the sure: the built-in picture is the starting value and is
// replaced only by a stored file that loads. The label must hold its picture before ImageChargee
// runs, and m_image must be known before the captions are coloured.
void FenetreMvt::ChargeImage(const QPixmap& interne)
{
    MPINou->setText(TexteImage("1220mnu"));
    MPISup->setText(TexteImage("1222mnu"));
    MPCoul->setText(TexteImage("1224mnu"));
    // Every error ignored: a file that cannot be read leaves the built-in picture.
    m_ficImage = Setting_Get(gSetting, QStringLiteral("BmpVad") + codePile(), QString());
    // The colour is a number from 0 to 0xFFFFFF; when none can be read, 0 stands, which is black.
    m_couleurTitres =
        Setting_LitEntier(gSetting, QStringLiteral("ColVad") + codePile(), 0, 0, 0xFFFFFF).value_or(0);
    QPixmap image = interne;
    if (!vb::Trim(m_ficImage).isEmpty()) {
        QPixmap px(vb::Trim(m_ficImage));
        if (!px.isNull())
            image = px;
    }
    Im1->setPixmap(image);
    ImageChargee(true);
    Appliquer_CouleurTitres();
}

void FenetreMvt::ImageChargee(bool chargement)
{
    // The label itself says whether there is a picture, so this must follow each change of Im1's
    // pixmap. Without a picture the menu can neither remove it nor colour captions.
    m_image = !Im1->pixmap().isNull();
    MPISup->setEnabled(m_image);
    MPCoul->setEnabled(m_image);
    // Only the load forgets the colour; a picture removed later leaves m_couleurTitres as it is,
    // and the captions go black through m_image alone.
    if (!m_image && chargement)
        m_couleurTitres = 0;
}

void FenetreMvt::Appliquer_CouleurTitres()
{
    const QColor c = m_image ? print::ColorFromLong(m_couleurTitres) : QColor(Qt::black);
    for (QLabel* l : TitresImage()) {
        // The label's own palette is changed and given back, so that its other colours survive.
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    }
}

void FenetreMvt::SauveReglage(const QString& cle, const QString& valeur)
{
    Setting_Save(gSetting, cle + codePile(), valeur);
    // An open set of settings rows is run again, since it was read before this value was stored.
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
}

void FenetreMvt::MPINou_Click()
{
    // When the choice is cancelled, m_ficImage keeps its former name and the steps below run on
    // that one.
    const QString titre = TitreFenetre(NomIntitule(this) + u' ' + TexteImage("0328tit"));
    const QString chemin = ui::GetOpenFileName(titre, QString(), TexteImage("0728mes"));
    if (!chemin.isEmpty())
        m_ficImage = chemin;
    if (vb::Trim(m_ficImage).isEmpty()) {
        Im1->clear();
    } else {
        // A file Qt cannot read (WMF, EMF...) leaves the picture as it is.
        QPixmap px(m_ficImage);
        if (!px.isNull())
            Im1->setPixmap(px);
    }
    SauveReglage(QStringLiteral("BmpVad"), m_ficImage);
    ImageChargee(false);
    // Black captions over a picture turn white, unsaved until a colour is chosen.
    if (m_image && m_couleurTitres == 0)
        m_couleurTitres = print::RGB(255, 255, 255);
    Appliquer_CouleurTitres();
}

void FenetreMvt::MPISup_Click()
{
    // The file name is emptied along with the label. With an empty name stored, the next load
    // shows the built-in picture, because ChargeImage starts from it.
    Im1->clear();
    m_ficImage.clear();
    ImageChargee(false);
    SauveReglage(QStringLiteral("BmpVad"), QString());
    Appliquer_CouleurTitres();
}

void FenetreMvt::MPCoul_Click()
{
    QColorDialog dial(print::ColorFromLong(m_couleurTitres), this);
    dial.setObjectName(QStringLiteral("Dial1"));
    dial.setWindowTitle(TitreFenetre(NomIntitule(this) + u' ' + TexteImage("0328tit")));
    ui::ShowModal(&dial);
    // A cancelled dialog leaves the colour as it was.
    if (dial.result() == QDialog::Accepted)
        m_couleurTitres = print::LongFromColor(dial.selectedColor());
    Appliquer_CouleurTitres();
    SauveReglage(QStringLiteral("ColVad"), QString::number(m_couleurTitres));
}

void FenetreMvt::Entete(QLabel*& titre, QLabel*& notice, const QFont& police)
{
    titre = Etiquette("Etiquette9", 5600, 30, 5620, 420);
    titre->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = police;
    f.setUnderline(true);
    titre->setFont(f);
    QPalette p = titre->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    titre->setPalette(p);
    notice = Etiquette("Etiquette10", 5600, 450, 5620, 240);
    notice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    notice->setFont(ui::Police(QStringLiteral("Tahoma"), 6.75));
}

// Checks in the order the user reads the boxes and stops at the first fault, so one message is
// shown at a time. Two effects outlast the check: gDateDebut takes the accepted date, and on
// success a half-given peak is completed in its boxes.
bool FenetreMvt::ControleDates(const ChampsDates& c)
{
    auto texte = [&c](const char* cle) { return Lire_Lang(c.section + QLatin1String(cle)); };
    double date = 0;
    if (!mvt::DateMouvementValide(c.Achat->text(), gFmtDate, date)) {
        // Ten characters cover a whole date, and the seven used for the months cover a text such
        // as 09/2025.
        c.Achat->setSelection(0, 10);
        c.Achat->setFocus();
        AffMessage(texte("0270mes"), c.iconeDate, QString());
        return false;
    }
    gDateDebut = date;
    for (QLineEdit* b : {c.Apres, c.Avant}) {
        int32_t m = 0;
        if (!mvt::MoisSaisi(b->text(), m)) {
            AffMessage(texte("0352mes"), 48, QString());
            b->setSelection(0, 7);
            b->setFocus();
            return false;
        }
    }
    // Each year box has its own message.
    QLineEdit* annees[] = {c.Garde, c.Apo1, c.Apo2};
    // These keys carry their section in front, Fvadu2 followed by 2186mes for instance, so the
    // year messages do not depend on c.section.
    const char* cles[] = {"Fvadu22186mes", "Fvadu22188mes", "Fvadu22190mes"};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* b = annees[i];
        *c.suspension = true;
        // Writing the trimmed text fires textChanged; the flag keeps the typing aids from moving
        // the focus during the check.
        b->setText(vb::Trim(b->text()));
        *c.suspension = false;
        if (!mvt::AnneeValide(b->text())) {
            ui::Beep();
            // The text section current before the message is put back after it, whatever the
            // message did to strFormTrt.
            const QString section = strFormTrt;
            AffMessage(Lire_Lang(QString::fromLatin1(cles[i])), 48, QString());
            strFormTrt = section;
            b->selectAll();
            b->setFocus();
            return false;
        }
    }
    // A window that cannot be is refused, naming both ends.
    int32_t apres = 0, avant = 0;
    // Both texts passed MoisSaisi in the loop above, so its result needs no second test here.
    mvt::MoisSaisi(c.Apres->text(), apres);
    mvt::MoisSaisi(c.Avant->text(), avant);
    const QString boire = FenetreBoireRefusee(apres, avant);
    const QString apogee = ApogeeRefusee(c.Apo1->text(), c.Apo2->text());
    if (!boire.isEmpty() || !apogee.isEmpty()) {
        AffMessage(boire.isEmpty() ? apogee : boire, 48, QString());
        // The drinking window comes first: when both it and the peak are refused, its message is
        // shown and Apres gets the focus. The peak is told once the drinking window is right.
        QLineEdit* b = boire.isEmpty() ? c.Apo1 : c.Apres;
        b->selectAll();
        b->setFocus();
        return false;
    }
    // A peak of one year given: both years are that one.
    *c.suspension = true;
    if (c.Apo1->text().isEmpty() && !c.Apo2->text().isEmpty())
        c.Apo1->setText(c.Apo2->text());
    else if (!c.Apo1->text().isEmpty() && c.Apo2->text().isEmpty())
        c.Apo2->setText(c.Apo1->text());
    *c.suspension = false;
    return true;
}

// prix is written in both cases: the value read, or 0 on a refusal. The caller must therefore go
// by the returned bool, since 0 may also be a price typed.
bool FenetreMvt::PrixValide(QLineEdit* boite, double& prix)
{
    const NombreLu lu = LitNombre(boite->text(), kFormePrix, MarqueUtilisateur());
    prix = lu.ok() ? lu.valeur : 0;
    if (lu.ok())
        return true;
    const QString section = strFormTrt;
    AffMessage(MessageNombre(MessageBorne(QStringLiteral("Fvadu21996mes"), kFormePrix), lu, boite->text()),
               48, QString());
    strFormTrt = section;
    boite->selectAll();
    boite->setFocus();
    return false;
}

QLabel* FenetreMvt::Etiquette(const char* nom, int x, int y, int w, int h)
{
    return ui::NouveauControle<QLabel>(this, nom, x, y, w, h);
}

void FenetreMvt::Principal(QWidget* w)
{
    ui::FondPropre(w, QColor(255, 255, 225));
}

QComboBox* FenetreMvt::Liste(const char* nom, int x, int y, int w, bool saisie, bool principal)
{
    auto* l = ui::NouveauControle<QComboBox>(this, nom, x, y, w, 330);
    // The list must be made editable before its line edit is touched: a list that is not editable
    // has none, and lineEdit() returns null.
    if (saisie) {
        mvt::RendSaisissable(l);
        l->lineEdit()->installEventFilter(this);
    } else
        l->setPlaceholderText(QStringLiteral(" "));
    if (principal)
        Principal(l);
    l->setMaxVisibleItems(20);
    l->installEventFilter(this);
    return l;
}

QLineEdit* FenetreMvt::Texte(const char* nom, int x, int y, int w)
{
    auto* t = ui::NouveauControle<QLineEdit>(this, nom, x, y, w, 330);
    t->installEventFilter(this);
    return t;
}

QPushButton* FenetreMvt::Bouton(const char* nom, int x, int y, int w)
{
    return ui::NouveauControle<QPushButton>(this, nom, x, y, w, 420);
}

void FenetreMvt::TextesEntete(QLabel* titre, QLabel* notice)
{
    auto texte = [this](const char* cle) { return Lire_Lang(nom() + QLatin1String(cle)); };
    // A text that goes on with a colon after the year takes the language's own.
    QString suite = texte("0011lab");
    // Example: a text beginning with a colon loses that character and gets DeuxPoints() directly
    // after the year, while any other text is set off by one space.
    suite = suite.startsWith(u':') ? DeuxPoints() + suite.mid(1) : u' ' + suite;
    notice->setText(texte("0010lab") + u' ' + QString::number(QDate::currentDate().year()) + suite);
    titre->setText(gTitreAppli);
}

void FenetreMvt::InfoBulles(std::initializer_list<std::pair<QWidget*, const char*>> bulles)
{
    // Without this wish the tips are never set, rather than hidden.
    if (!gInfoBulles)
        return;
    for (const auto& [w, cle] : bulles)
        w->setToolTip(Lire_Lang(nom() + QLatin1String(cle)));
}

QPoint FenetreMvt::PlacementInitial(const QSize& ecranTw, int largeur, int hauteur)
{
    // Example: a window of 11340 by 7500 twips on a screen of 28800 by 16200 gets left (28800 -
    // 11340) / 2 = 8730. Its top is 85 % of the spare 8700, so 7395, halved in whole numbers to
    // 3697 instead of the true middle 4350.
    const int gauche = (ecranTw.width() - largeur) / 2;
    const int haut = static_cast<int>(std::nearbyint((ecranTw.height() - hauteur) * 0.85)) / 2;
    return {gauche, haut};
}

void FenetreMvt::PlaceAuDepart(int largeur, int hauteur)
{
    ui::SetWindowSizeTw(this, largeur, hauteur);
    const QPoint p =
        PlacementInitial(QSize(ui::ScreenWidthTwips(), ui::ScreenHeightTwips()), largeur, hauteur);
    ui::MoveWindowTw(this, p.x(), p.y());
}

void FenetreMvt::SuitLaTaille(int largeur, int hauteur, std::initializer_list<QWidget*> fixes,
                              std::initializer_list<QWidget*> doubleClic)
{
    // The window must already have the size largeur by hauteur here, since the places of its
    // controls are recorded against it. The stored geometry comes after the recording, so that the
    // controls follow it, and the place is remembered last, for the next activation.
    m_ControlPos.Init(this);
    Im1->setGeometry(rect());
    // Only direct children are recorded: the line edit inside a list follows its list. The menu is
    // a child widget too and has to be left out by name, and Im1 is sized by resizeEvent.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != PopMnu && w != Im1 && std::find(fixes.begin(), fixes.end(), w) == fixes.end())
            m_ControlPos.AddProp(w);
    Redimensionnable(largeur, hauteur);
    TailleParDoubleClic(doubleClic, false);
    ChargeGeometrie(hauteur, largeur);
    RetientPlace();
}

void FenetreMvt::AideDates(const ChampsDates& c)
{
    // The pointer is copied out because c may be a temporary that is gone when the user types. The
    // flag it points to must live as long as the connections.
    const bool* suspension = c.suspension;
    auto aide = [this, suspension](QLineEdit* b, int16_t genre) {
        // Its own guard: the aid's own changes of the text do not run it again.
        auto garde = std::make_shared<bool>(false);
        connect(b, &QLineEdit::textChanged, this, [b, genre, suspension, garde] {
            if (*suspension || *garde)
                return;
            *garde = true;
            SaisieDate(b, genre);
            *garde = false;
        });
    };
    // Genre 2 goes with the full date, 1 with a month and year.
    aide(c.Achat, 2);
    aide(c.Apres, 1);
    aide(c.Avant, 1);
}

void FenetreMvt::DateDuJour(const ChampsDates& c)
{
    *c.suspension = true;
    c.Achat->setText(consult::DateCourte(vb::Date()));
    *c.suspension = false;
}

void FenetreMvt::VideDates(const ChampsDates& c)
{
    *c.suspension = true;
    c.Apres->setText(QStringLiteral("__/____"));
    c.Avant->setText(QStringLiteral("__/____"));
    c.Garde->clear();
    c.Apo1->clear();
    c.Apo2->clear();
    *c.suspension = false;
}

bool FenetreMvt::SaisieComplete(const QLineEdit* quantite, std::initializer_list<const QComboBox*> listes)
{
    // Only an empty quantity is refused here; whether the text is a number is not looked at.
    bool ok = !vb::Trim(quantite->text()).isEmpty();
    for (const QComboBox* l : listes)
        ok = ok && l->currentIndex() >= 0;
    return ok;
}

void FenetreMvt::OuvreFicheLigne()
{
    gSolIdSel = gSolde.Sol_Id;
    CacheEtOuvre(QStringLiteral("Fvadu41"));
}

void FenetreMvt::OuvreNotes(const ControlesMouvement& c)
{
    // The check leaves its verdict in gSaisieInvalide; anything but 0 keeps the notes window
    // closed.
    Controle_Saisie(c, false);
    if (gSaisieInvalide == 0)
        CacheEtOuvre(QStringLiteral("FvaduB"));
}

void FenetreMvt::RetientLigne(const ChampsDates& c, const Rec_Solde& lue)
{
    m_ligneLue = lue;
    // The order matters: LigneSaisie finds these texts by position, 0 for Apres, 1 for Avant, 2
    // for Garde, 3 and 4 for the two peak years.
    m_textesLus = {c.Apres->text(), c.Avant->text(), c.Garde->text(), c.Apo1->text(), c.Apo2->text()};
}

Rec_Solde FenetreMvt::LigneLue(const Rec_Solde& stockee) const
{
    if (m_ligneLue.Sol_Id == stockee.Sol_Id)
        return m_ligneLue;
    Rec_Solde lue = m_ligneLue;
    // Assigning through the base class copies the key fields of CleVin alone and leaves the values
    // read by the window in place.
    static_cast<CleVin&>(lue) = stockee;
    lue.Sol_Id = stockee.Sol_Id;
    lue.Cli_Id = stockee.Cli_Id;
    lue.Cnt_Id = stockee.Cnt_Id;
    lue.Cnd_Id = stockee.Cnd_Id;
    lue.QtéCnt = stockee.QtéCnt;
    return lue;
}

Rec_Solde FenetreMvt::LigneSaisie(const ChampsDates& c, Rec_Solde lue) const
{
    // Texts are compared, not values, so an untouched box leaves its field of lue exactly as it
    // was. Before RetientLigne has run, value() gives an empty text and a filled box counts as
    // changed.
    auto change = [this](const QLineEdit* b, int i) { return b->text() != m_textesLus.value(i); };
    int32_t v = 0;
    if (change(c.Apres, 0) && mvt::MoisSaisi(c.Apres->text(), v))
        lue.Apres = v;
    if (change(c.Avant, 1) && mvt::MoisSaisi(c.Avant->text(), v))
        lue.Avant = v;
    if (change(c.Garde, 2)) {
        // v may still hold a month from above; set back to 0, it lets an emptied box store no
        // year.
        v = 0;
        AnneeSaisie(c.Garde->text(), v);
        lue.QtéCnd = v;
    }
    if (change(c.Apo1, 3) || change(c.Apo2, 4)) {
        int32_t a1 = 0, a2 = 0;
        AnneeSaisie(c.Apo1->text(), a1);
        AnneeSaisie(c.Apo2->text(), a2);
        // Both peak years share one number: 2015 and 2020 give 2015 + 0.2020 = 2015.2020. That is
        // why a change in either box reads both again.
        lue.MntOri = a1 + a2 / 10000.0;
    }
    return lue;
}
