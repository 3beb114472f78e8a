/*
 * Shows, stores and deletes the label picture of the wine selected in the globals gPayId to
 * gMilId, and opens a web image search for that wine. A picture chosen with Parcourir_Click is
 * previewed first and only then named in gFicEtiquette; Enregistrer_Etiquette makes a copy of it
 * at label size and writes the record gEtiquet in a transaction. Afficher_Etiquette looks up the
 * stored label and sets the preview, the buttons and the search address. m_image keeps the decoded
 * picture, from which Ajuste redraws the preview whenever its zone moves or changes size.
 * EnregistreControles must follow the constructor, because it records the controls built there.
 */
#include "labels/Etiquette.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cmath>

#include "app/EcritureReprise.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/Sauvegarde.h"
#include "db/access/App.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Etiquet.h"
#include "db/access/Mill.h"
#include "db/access/Titre.h"
#include "labels/Filtre.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

// A variable rather than a function, so that the opening can be replaced. The address arrives
// already percent-encoded, and fromEncoded keeps its escapes from being encoded a second time.
std::function<void(const QString&)> gOuvreAdresse = [](const QString& adresse) {
    QDesktopServices::openUrl(QUrl::fromEncoded(adresse.toUtf8()));
};

namespace {

constexpr int kLargeurEtiquette = 9780;
constexpr int kHauteurEtiquette = 6195;

// Encodes one search term: "Clos du Roi" becomes Clos+du+Roi. A plus sign typed in the text is
// encoded as %2B first, so it stays distinct from a space.
QString Mot(const QString& mot)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(vb::Trim(mot)).replace("%20", "+"));
}

// A single dot stands for no value, as a blank does.
bool Vide(const QString& t)
{
    const QString s = vb::Trim(t);
    return s.isEmpty() || s == QLatin1String(".");
}

}  // namespace

// Joins the terms with plus signs in the order vintage, title, name, appellation. Vintage 2005,
// title ".", name "Clos du Roi" and appellation "Corton" give 2005+Clos+du+Roi+Corton. Vintage and
// title are left out when blank or a dot.
QString AdresseRecherche(const QString& millesime, const QString& titre, const QString& nom,
                         const QString& appellation)
{
    QString a = kAdresseImages;
    auto ajoute = [&a](const QString& mot) {
        // The first term follows "?q=" directly, so a plus sign is added only when a term is
        // already there.
        if (!a.endsWith(QLatin1String("?q=")))
            a += u'+';
        a += Mot(mot);
    };
    if (!Vide(millesime))
        a += Mot(millesime);
    if (!Vide(titre))
        ajoute(titre);
    ajoute(nom);
    a += u'+' + Mot(appellation);
    return a;
}

// Asks the reader for the size instead of decoding the picture. It is the size as stored, before
// any rotation the file asks for, and an invalid size when Qt cannot read the file.
QSize TailleImage(const QString& fichier)
{
    QImageReader r(fichier);
    if (!r.canRead())
        return {};
    return r.size();
}

// Returns the picture turned as its file asks and no larger than cote on either side, or a null
// image when it cannot be read. A picture whose size the reader does not report counts as
// unreadable. Smaller pictures keep their size.
QImage LitImage(const QString& fichier, int cote)
{
    QImageReader r(fichier);
    r.setAutoTransform(true);
    const QSize naturelle = r.size();
    // A picture of 4000 x 3000 with cote 1000 is decoded at 1000 x 750. The limit is a square, so
    // it still holds after a quarter turn.
    if (!r.canRead() || !naturelle.isValid())
        return {};
    // Decoded straight at the size asked: a phone's photo never whole in memory.
    if (naturelle.width() > cote || naturelle.height() > cote)
        r.setScaledSize(naturelle.scaled(cote, cote, Qt::KeepAspectRatio));
    return r.read();
}

namespace {

// Looks at the pixels and not just the format: a picture with an alpha channel that is opaque
// throughout gives false and can be stored as JPEG.
bool Transparente(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    // Converted first so that each pixel can be read as one QRgb, whatever the layout of the
    // source.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* ligne = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(ligne[x]) < 255)
                return true;
    }
    return false;
}

}  // namespace

// Returns the bytes to store for a label. They are the file's own bytes when it is already a JPEG,
// PNG or GIF within the size limit, or when Qt cannot read it; otherwise the picture is reduced
// and encoded again. No value means that the file could not be opened.
std::optional<QByteArray> OctetsEtiquette(const QString& fichier)
{
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader r(&f);
    const QByteArray format = r.format().toLower();
    const QSize taille = r.size();
    const bool tenue = taille.isValid() && taille.width() <= kCoteEtiquetteMax &&
                       taille.height() <= kCoteEtiquetteMax &&
                       (format == "jpeg" || format == "jpg" || format == "png" || format == "gif");
    if (!r.canRead() || tenue) {
        // The reader has already moved through the file, so the reading must start again from the
        // beginning.
        f.seek(0);
        return f.readAll();
    }
    // LitImage opens the file by its name with a reader of its own.
    f.close();
    const QImage image = LitImage(fichier, kCoteEtiquetteMax);
    if (image.isNull()) {
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so a picture with see-through pixels goes to PNG.
    if (Transparente(image))
        image.save(&tampon, "PNG");
    else
        image.convertToFormat(QImage::Format_RGB32).save(&tampon, "JPEG", kQualiteEtiquette);
    return octets;
}

// Gives the picture the full width of the box and centres it between the top of the window and the
// caption. With a width of 200 and the caption at 300, a picture of 400 x 300 becomes 200 x 150 at
// height 75. One of 100 x 300 would need 600, so it starts at 0 and is held to 300, losing its
// proportions. A picture without a size gets the box itself.
QRect PlaceApercu(const QRect& boite, int hautLegende, const QSize& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return boite;
    const int w = boite.width();
    int h = static_cast<int>(std::lround(static_cast<double>(w) / image.width() * image.height()));
    const int haut = std::max(0, (hautLegende - h) / 2);
    h = std::min(h, hautLegende);
    return {boite.x(), haut, w, h};
}

// Builds the controls at their design places in twips, without texts: TextesPanneau writes those
// and EnregistreControles records the places.
FEtiquette::FEtiquette(const QString& nom, const QString& codePile, QWidget* parent)
    : FormBase(nom, codePile, parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    auto bouton = [this](QPushButton*& b, const char* n, QWidget* p, int g, int t, int w) {
        b = ui::NouveauControle<QPushButton>(p, n, g, t, w, 465);
    };
    auto legende = [](QLabel*& l, const char* n, QWidget* p, int g, int t, int w) {
        l = ui::NouveauControle<QLabel>(p, n, g, t, w, 300);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SetGeometryTw(Frame1, 90, 0, 6180, 3615);
    legende(Label7, "Label7", Frame1, 60, 240, 1620);
    legende(Label0, "Label0", Frame1, 60, 810, 1620);
    legende(Label2, "Label2", Frame1, 60, 1380, 1620);
    legende(Label8, "Label8", Frame1, 60, 1935, 1620);
    legende(Label10, "Label10", Frame1, 3090, 1935, 1350);
    legende(Label3, "Label3", Frame1, 60, 2460, 1620);
    legende(Label1, "Label1", Frame1, 60, 3090, 1620);
    legende(Label4, "Label4", Frame1, 3420, 3090, 1320);
    Label9 = Encadre("Label9", 1740, 1935, 1320, 300);
    Label11 = Encadre("Label11", 4500, 1935, 1365, 300);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    SetGeometryTw(Frame2, 90, 3615, 6180, 1200);
    Label6 = new QLabel(Frame2);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    SetGeometryTw(Label6, 60, 240, 4455, 885);
    bouton(Parcourir, "Parcourir", Frame2, 4560, 360, 1565);

    // An empty widget that marks the space for the picture. It is resized with the other controls,
    // while Im1 is fitted inside it by Ajuste; mouse events pass through it.
    m_zone = new QWidget(this);
    m_zone->setObjectName(QStringLiteral("ZoneIm1"));
    m_zone->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetGeometryTw(m_zone, 6300, 0, 3165, 4275);
    Im1 = new QLabel(this);
    Im1->setObjectName(QStringLiteral("Im1"));
    Im1->setScaledContents(true);
    Im1->setCursor(Qt::PointingHandCursor);
    SetGeometryTw(Im1, 6300, 0, 3165, 4275);
    // Both filters lead to eventFilter: Im1 for the clicks, the zone for its moves and changes of
    // size.
    Im1->installEventFilter(this);
    m_zone->installEventFilter(this);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignCenter);
    SetGeometryTw(Label5, 6870, 4290, 2040, 285);

    bouton(Enre, "Enre", this, 3330, 5100, 1440);
    bouton(Scanner, "Scanner", this, 4920, 5100, 1440);
    bouton(Suppr, "Suppr", this, 6480, 5100, 1440);
    bouton(Fermer, "Fermer", this, 8010, 5100, 1440);
    Enre->setDefault(true);
    FormName = new QLabel(nom, this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 30, 5370, 1200, 255);
    FormName->hide();

    connect(Parcourir, &QPushButton::clicked, this, [this] { Parcourir_Click(); });
    connect(Enre, &QPushButton::clicked, this, [this] { Enregistrer_Etiquette(); });
    connect(Suppr, &QPushButton::clicked, this, [this] { Supprimer_Etiquette(); });
    connect(Scanner, &QPushButton::clicked, this, [this] { Rechercher_Web(); });
    connect(Fermer, &QPushButton::clicked, this, [this] { close(); });
    setBoutonDefaut(Enre);
    setBoutonAnnuler(Fermer);
    TailleParDoubleClic({Frame1});
}

// A framed value box inside Frame1, with fixed colours so that it stays black on white whatever
// the palette.
QLabel* FEtiquette::Encadre(const char* n, int g, int t, int w, int h)
{
    auto* l = ui::NouveauControle<QLabel>(Frame1, n, g, t, w, h);
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("QLabel { background-color: white; color: black; }"));
    return l;
}

// Text keys start with the window's name, so windows of this class opened under different names
// read different texts.
QString FEtiquette::cle(const char* suffixe) const
{
    return nom() + QLatin1String(suffixe);
}

void FEtiquette::TextesPanneau()
{
    auto t = [this](const char* s) { return Lire_Lang(cle(s)); };
    Intitule(this, t("0658tit"), Client_Noms());
    Frame1->setTitle(t("0660lab"));
    Frame2->setTitle(t("0662lab"));
    Label7->setText(t("1992lab") + DeuxPoints());
    Label0->setText(t("0786lab") + DeuxPoints());
    Label2->setText(t("0060lab") + DeuxPoints());
    Label8->setText(t("0144lab"));
    Label10->setText(t("0146lab"));
    Label3->setText(t("0064lab") + DeuxPoints());
    Label1->setText(t("0058lab") + DeuxPoints());
    Label4->setText(t("0070lab") + DeuxPoints());
    Label6->setText(t("1042lab") + u' ' + t("1044lab"));
    Parcourir->setText(t("0520btn"));
    Label5->setText(t("0656lab"));
    Enre->setText(t("0088btn"));
    Scanner->setText(t("0546btn"));
    Suppr->setText(t("0548btn"));
    Fermer->setText(t("0090btn"));
    if (gInfoBulles) {
        // The tip set here for Scanner lasts only until Afficher_Etiquette replaces it with the
        // search address.
        Enre->setToolTip(t("1048tip"));
        Scanner->setToolTip(t("1050tip"));
        Suppr->setToolTip(t("1052tip"));
        Fermer->setToolTip(t("0906tip"));
    }
    FormName->setVisible(gModeDev);
}

// The order matters: the window takes its design size, the places of the controls are recorded at
// that size, and only then is the remembered geometry loaded. Recording after the load would take
// already changed places as the design.
void FEtiquette::EnregistreControles()
{
    ui::SetWindowSizeTw(this, kLargeurEtiquette, kHauteurEtiquette);
    m_ControlPos.Init(this);
    for (QWidget* w : findChildren<QWidget*>()) {
        // The window's own controls and those of its two frames.
        if (w->parentWidget() != this && w->parentWidget() != Frame1 && w->parentWidget() != Frame2)
            continue;
        if (w == Im1)
            continue;  // placed from its zone by each fitting
        m_ControlPos.AddProp(w);
    }
    Redimensionnable(kLargeurEtiquette, kHauteurEtiquette);
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(kHauteurEtiquette, kLargeurEtiquette);
    // Im1 was left out of the recorded controls, so it is placed here once the zone has its final
    // size.
    Ajuste();
}

// Works in two separate steps, so that an error in the label lookup still leaves the web search
// usable.
void FEtiquette::Afficher_Etiquette()
{
    try {
        ChercheEtiquette();
        if (PeutAfficher()) {
            if (!vb::Trim(gFicEtiquette).isEmpty()) {
                if (!Apercu_Image(gFicEtiquette)) {
                    // A stored label Qt cannot draw: an empty preview that says so.
                    EffaceApercu();
                    Label5->setText(Lire_Lang(cle("1056lab")));
                }
                // Deleting is allowed even for a label that cannot be drawn, since it is stored
                // all the same.
                Suppr->setEnabled(true);
            } else {
                EffaceApercu();
                Suppr->setEnabled(false);
            }
        }
    } catch (const vb::Error& e) {
        if (!estH())
            Rapport_Erreur(e, nom(), QStringLiteral("Afficher_Etiquette"), QString(),
                           QStringLiteral("Etiquet"), QStringLiteral("TrtErr"), 0, QString());
    }
    try {
        // The title record must be loaded first, because the address includes its text.
        Titre_FindById(gTitre);
        m_AdrRecherche = AdresseRecherche(gMill.MilLib, gTitre.TitLib, gCru.CruLib, gApp.AppLib);
    } catch (const vb::Error& e) {
        Rapport_Erreur(e, nom(), QStringLiteral("Afficher_Etiquette"), QString(), QStringLiteral("Titre"),
                       QStringLiteral("TrtErr"), 0, QString());
    }
    Scanner->setEnabled(true);
    Scanner->setToolTip(m_AdrRecherche);
}

// On failure nothing changes: the earlier picture and caption stay, and the caller decides whether
// to clear them.
bool FEtiquette::Apercu_Image(const QString& fichier)
{
    // A large picture is decoded at the size a label keeps.
    const QImage image = LitImage(fichier, kCoteEtiquetteMax);
    if (image.isNull())
        return false;
    m_image = image;
    Label5->setText(Lire_Lang(cle("0656lab")));
    Ajuste();
    return true;
}

void FEtiquette::Ajuste()
{
    if (m_image.isNull()) {
        // Without a picture Im1 covers the whole zone, so there is still something to click.
        Im1->setGeometry(m_zone->geometry());
        Im1->clear();
        return;
    }
    Im1->hide();
    // Always scaled from m_image and not from the last pixmap, so repeated resizing costs no
    // sharpness. The size is multiplied by the device pixel ratio for dense screens, and the
    // label's scaled contents bring it back to the space reserved. PlaceApercu has already settled
    // the proportions, which is why the ratio is ignored here.
    Im1->setGeometry(PlaceApercu(m_zone->geometry(), Label5->y(), m_image.size()));
    Im1->setPixmap(QPixmap::fromImage(
        m_image.scaled(Im1->size() * devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    Im1->show();
}

// Also puts back the ordinary caption, so a caller that wants another one must set it afterwards.
void FEtiquette::EffaceApercu()
{
    m_image = QImage();
    Label5->setText(Lire_Lang(cle("0656lab")));
    Ajuste();
}

void FEtiquette::Parcourir_Click()
{
    if (!IdentiteChoisie(true))
        return;
    const QString choix =
        ui::GetOpenFileName(TitreFenetre(NomIntitule(this) + u' ' + Lire_Lang(cle("0328tit"))), QString(),
                            FiltreDialogue(Lire_Lang(cle("0728mes"))));
    // Cancelling the dialog leaves gFicEtiquette and the preview alone but turns saving off.
    if (choix.isEmpty()) {
        Enre->setEnabled(false);
        return;
    }
    // Only a picture Qt can draw is taken: nothing else could be shown again.
    if (!Apercu_Image(choix)) {
        AffMessage(Lire_Lang(cle("1054mes"), {{QStringLiteral("|1"), choix}}));
        Enre->setEnabled(false);
        return;
    }
    // Set only once the preview has succeeded, so a refused file never becomes the one to save.
    gFicEtiquette = choix;
    Enre->setEnabled(true);
    if (estH())
        Suppr->setEnabled(false);
}

void FEtiquette::Enregistrer_Etiquette()
{
    gSourisAvant = static_cast<int16_t>(ui::MousePointer());
    ui::SetMousePointer(13);
    // Its destructor puts the pointer back on every way out, including the early returns below.
    struct Pointeur {
        ~Pointeur() { ui::SetMousePointer(gSourisAvant); }
    } pointeur;
    Rec_Etiquet selection;
    selection.Pay_Id = gPayId;
    selection.Ter_Id = gTerId;
    selection.Cat_Id = gCatId;
    selection.App_Id = gAppId;
    selection.Cru_Id = gCruId;
    selection.Mil_Id = gMilId;
    // All six ids are needed, because together they form the key by which the label is found; a 0
    // means no choice.
    const bool incomplet = selection.Pay_Id == 0 || selection.Ter_Id == 0 || selection.Cat_Id == 0 ||
                           selection.App_Id == 0 || selection.Cru_Id == 0 || selection.Mil_Id == 0;
    // The chosen path is kept apart because gFicEtiquette names the copy during the save and must
    // get this path back if nothing is stored.
    const QString fichier = gFicEtiquette;
    const bool sansFichier = vb::Trim(fichier).isEmpty() || !QFileInfo(fichier).isFile();
    bool stocke = false;
    bool refuse = false;
    if (incomplet) {
        AffMessage(Lire_Lang(cle(estH() ? "0540mes" : "1040mes")));
    } else if (!sansFichier) {
        // What is stored goes through a copy made to fit a label: the file
        // chosen stays as it is, and the lookup below may rewrite the work file.
        const QString copie = TempPath() + QStringLiteral("pic-enr.tmp");
        QFile::remove(copie);
        const std::optional<QByteArray> octets = OctetsEtiquette(fichier);
        if (!octets) {
            AffMessage(Lire_Lang(cle("1054mes"), {{QStringLiteral("|1"), fichier}}), ui::vbExclamation);
            return;
        }
        // The returned text is the error; an empty one means that the copy is complete.
        if (const QString erreur = EcritFichierEntier(copie, *octets); !erreur.isEmpty()) {
            AffMessage(erreur, ui::vbExclamation);
            return;
        }
        try {
            // The label of exactly this wine is replaced, else one is added:
            // another vintage's label is never overwritten.
            Rec_Etiquet r = selection;
            // After the lookup, an Eti_Id other than 0 means that this key already has a label,
            // which decides between replacing and adding.
            Etiquet_FindByKey(r);
            gFicEtiquette = copie;
            // The second button, No, is the default, so pressing Enter by reflex does not replace
            // the stored label.
            if (r.Eti_Id != 0 &&
                AffMessage(Lire_Lang(cle("1058mes")), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) !=
                    ui::vbYes) {
                // Not replaced: the picture chosen stays, ready to be saved.
                gFicEtiquette = fichier;
                QFile::remove(copie);
                return;
            }
            // Run again when another user's save won; a lost connection is told,
            // connected again and offered again.
            stocke = EcritEnTransaction([&] {
                // The block may run more than once, so each run starts from r or selection, which
                // it does not alter, and not from what an earlier run left in gEtiquet.
                if (r.Eti_Id != 0) {
                    gEtiquet = r;
                    Etiquet_Update(gEtiquet);
                    gEtatEtiquet.Rs->Requery();
                    Etiquet_FindById(gEtiquet);
                } else {
                    gEtiquet = selection;
                    Etiquet_AddNew(gEtiquet);
                }
            });
            if (stocke) {
                EtiquetteChangee(gEtiquet.Eti_Id);
            } else {
                // Not saved: the picture chosen stays, ready to be saved again.
                gFicEtiquette = fichier;
                refuse = true;
            }
        } catch (const std::exception& e) {
            gFicEtiquette = fichier;
            refuse = true;
            AffMessage(TexteErreurUtilisateur(e), ui::vbExclamation);
        }
        QFile::remove(copie);
        // Draws the file that gFicEtiquette names after the save, which need not be the one
        // chosen.
        if (stocke && !vb::Trim(gFicEtiquette).isEmpty())
            Apercu_Image(gFicEtiquette);
    }
    if (refuse) {
        // Not saved: the picture chosen stays, ready to be saved again.
        return;
    }
    if (estH()) {
        Suppr->setEnabled(true);
        Enre->setEnabled(false);
        m_AdrRecherche.clear();
    } else {
        if (stocke)
            Suppr->setEnabled(true);
        if (sansFichier)
            Enre->setEnabled(false);
    }
}

void FEtiquette::Supprimer_Etiquette()
{
    if (!IdentiteChoisie(false))
        return;
    try {
        // With no stored record there is nothing to delete in the database, and only the picture
        // on screen is dropped below.
        if (gEtiquet.Eti_Id != 0) {
            if (!EcritEnTransaction([] { Etiquet_Delete(gEtiquet); }))
                return;  // not deleted: the label stays as it is shown
            Etiquet_Close();
        }
    } catch (const std::exception& e) {
        // Not deleted: the label stays as it is shown.
        Rapport_Erreur(e, nom(), QStringLiteral("Supprimer_Etiquette"), QString(), QStringLiteral("Etiquet"),
                       QStringLiteral("TrtErr"), 0, QString());
        return;
    }
    // The work file and its name go only after the deletion has succeeded, so a failure leaves the
    // display whole.
    QFile::remove(FicEtiquetteTravail());
    gFicEtiquette.clear();
    EtiquetteChangee(0);
    EffaceApercu();
    Suppr->setEnabled(false);
    Enre->setEnabled(false);
    // Looks the label up again, so that the preview and the buttons follow what the database holds
    // now.
    Afficher_Etiquette();
}

// Does nothing while there is no address, as after a save that cleared it, or when no opener is
// set.
void FEtiquette::Rechercher_Web()
{
    if (vb::Trim(m_AdrRecherche).isEmpty())
        return;
    if (gOuvreAdresse)
        gOuvreAdresse(m_AdrRecherche);
}

// Redraws the current file when there is one, otherwise looks up the stored label.
void FEtiquette::Im1_Click()
{
    if (!vb::Trim(gFicEtiquette).isEmpty())
        Apercu_Image(gFicEtiquette);
    else
        Afficher_Etiquette();
}

// A release on the picture is used up here. Changes to the zone only trigger a new fitting and
// then go on to the base class.
bool FEtiquette::eventFilter(QObject* o, QEvent* e)
{
    if (o == Im1 && e->type() == QEvent::MouseButtonRelease) {
        Im1_Click();
        return true;
    }
    if (o == m_zone && (e->type() == QEvent::Resize || e->type() == QEvent::Move))
        Ajuste();
    return FormBase::eventFilter(o, e);
}

// Returns true whether or not the geometry could be saved.
bool FEtiquette::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}
