#pragma once
// The label panel shared by the two label windows: the preview of a wine's
// label picture, the choice of a picture file, its storing and deleting, and
// the image search on the web.
#include <QtGui/QImage>
#include <functional>
#include <optional>

#include "app/FormBase.h"

class QGroupBox;
class QLabel;
class QPushButton;

// Image-search page; the words of the wine follow "?q=".
inline const QString kAdresseImages = QStringLiteral("https://www.google.com/images?q=");

// Opens a web address on the desktop; tests replace it to record the address.
extern std::function<void(const QString&)> gOuvreAdresse;

// The search address of a wine: vintage (unless "." or empty), title (idem),
// name and appellation, each word percent-encoded, blanks as "+".
QString AdresseRecherche(const QString& millesime, const QString& titre, const QString& nom,
                         const QString& appellation);

// Natural size of the picture of a file; invalid when Qt cannot read it.
QSize TailleImage(const QString& fichier);

// Longest side of a label picture as stored, and the JPEG quality it is stored at.
inline constexpr int kCoteEtiquetteMax = 1600;
inline constexpr int kQualiteEtiquette = 85;

// The picture of a file as it stands (a camera's turn applied), no larger
// than cote on its longest side; null when Qt cannot read it.
QImage LitImage(const QString& fichier, int cote);

// What a label stores for a picture file: the file's own bytes when it fits
// (longest side at most kCoteEtiquetteMax) in JPEG, PNG or GIF, or when it is
// no picture Qt reads; otherwise the picture made to fit, as JPEG, or as PNG
// when it has transparent pixels. The file itself is not changed; nullopt
// when it cannot be read.
std::optional<QByteArray> OctetsEtiquette(const QString& fichier);

// Where the preview goes in a box of width largeurBoite above a caption whose
// top is hautLegende (any unit): the box's width, the picture's proportions,
// centred in the height, never taller than the caption's top.
QRect PlaceApercu(const QRect& boite, int hautLegende, const QSize& image);

class FEtiquette : public FormBase {
    Q_OBJECT
public:
    FEtiquette(const QString& nom, const QString& codePile, QWidget* parent);

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QLabel *Label0 = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label10 = nullptr;
    QLabel *Label9 = nullptr, *Label11 = nullptr;  // title and article of the wine
    QLabel* Im1 = nullptr;                         // the preview
    QLabel* Label5 = nullptr;                      // its caption
    QLabel* FormName = nullptr;
    QPushButton *Parcourir = nullptr, *Enre = nullptr, *Scanner = nullptr, *Suppr = nullptr,
                *Fermer = nullptr;

    // Looks the wine's label up, shows it or empties the preview, and builds
    // the search address.
    void Afficher_Etiquette();
    // Fits the preview to the picture of a file and shows it; false when the
    // file is no picture Qt can read.
    bool Apercu_Image(const QString& fichier);
    void Parcourir_Click();
    void Enregistrer_Etiquette();
    void Supprimer_Etiquette();
    void Rechercher_Web();
    void Im1_Click();
    // Empties the preview.
    void EffaceApercu();

    QString AdrRecherche() const { return m_AdrRecherche; }

protected:
    // Hides the caller and shows a new window of type F, not modal.
    template <class F> static F* OuvreFenetre(QWidget* appelant)
    {
        if (appelant)
            appelant->hide();
        auto* f = new F;
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->Load();
        f->show();
        return f;
    }

    // The window's own rules.
    virtual bool estH() const = 0;
    // The identity is complete for a file choice or a delete (else its message).
    virtual bool IdentiteChoisie(bool focus) = 0;
    // The label lookup of the window.
    virtual void ChercheEtiquette() = 0;
    // Showing happens (FvaduH: only with a vintage chosen).
    virtual bool PeutAfficher() const { return true; }
    // The label now stored or deleted (0), for the window that keeps its id.
    virtual void EtiquetteChangee(int32_t) {}

    // Texts of the panel and the frames; the caller adds its own.
    void TextesPanneau();
    // Registers every control for resizing, sized to the window's base size.
    void EnregistreControles();
    QString cle(const char* suffixe) const;
    // A framed value box of the criteria frame (twips).
    QLabel* Encadre(const char* n, int g, int t, int w, int h);

    bool eventFilter(QObject* o, QEvent* e) override;
    bool Form_QueryUnload() override;

    QString m_AdrRecherche;

private:
    void Ajuste();
    QImage m_image;             // the picture in the preview
    QRect m_boite;              // the preview's design box (pixels, as registered)
    QWidget* m_zone = nullptr;  // follows the design box through resizes
};
