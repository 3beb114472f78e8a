// The program's own colours under a dark desktop theme: a text keeps a colour
// that reads on what it is drawn on.
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>

#include "platform/ui/Couleurs.h"

namespace {

// Texts of the program's own colours, on the theme's background or on its own.
TEST(Couleurs, AColourOfTheProgramReadsOnItsBackground)
{
    const struct {
        QColor texte, fond;
    } cas[] = {
        {QColor(192, 0, 0), QColor(50, 50, 50)},         // a dark red title on a dark theme
        {QColor(192, 64, 0), QColor(50, 50, 50)},        // a brown one
        {QColor(192, 0, 0), QColor(239, 239, 239)},      // the same on a light desktop: as it is
        {QColor(240, 240, 240), QColor(255, 255, 225)},  // the theme's light text on cream
        {QColor(Qt::black), QColor(36, 36, 36)},         // black on a dark field
        {QColor(Qt::red), QColor(Qt::white)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte.name().toStdString() + " on " + c.fond.name().toStdString());
        const QColor lu = ui::LisibleSur(c.texte, c.fond);
        EXPECT_GE(ui::Contraste(lu, c.fond), 4.5) << lu.name().toStdString();
        if (ui::Contraste(c.texte, c.fond) >= 4.5) {
            EXPECT_EQ(lu, c.texte);
        }
        // Made lighter or darker, never of another hue.
        if (c.texte.hue() >= 0 && lu.hue() >= 0) {
            EXPECT_EQ(lu.hue(), c.texte.hue()) << lu.name().toStdString();
        }
        const QColor texte = ui::TexteSur(c.fond);
        EXPECT_TRUE(texte == Qt::black || texte == Qt::white);
        EXPECT_GE(ui::Contraste(texte, c.fond), 4.5);
    }
}

// A desktop theme that gives each kind of control dark colours of its own.
class CouleursTheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        avant = QApplication::palette();
        sombre = QPalette(Qt::white, QColor(50, 50, 50), QColor(80, 80, 80), QColor(20, 20, 20),
                          QColor(40, 40, 40), Qt::white, QColor(36, 36, 36));
        QApplication::setPalette(sombre);
        for (const char* classe : kClasses)
            QApplication::setPalette(sombre, classe);
    }
    void TearDown() override
    {
        QApplication::setPalette(avant);
        for (const char* classe : kClasses)
            QApplication::setPalette(avant, classe);
    }
    static constexpr const char* kClasses[] = {"QLabel", "QLineEdit", "QComboBox", "QPlainTextEdit",
                                               "QAbstractButton"};
    QPalette avant, sombre;
};

// A window of the light colours: every control in it, made before or after,
// takes them, not the theme's.
TEST_F(CouleursTheme, TheLightColoursReachEveryControlOfTheWindow)
{
    QWidget fenetre;
    auto* avantCouleurs = new QLabel(QStringLiteral("Pays :"), &fenetre);
    fenetre.setPalette(ui::PaletteClaire());
    auto* etiquette = new QLabel(QStringLiteral("Apogée :"), &fenetre);
    auto* liste = new QComboBox(&fenetre);
    liste->setEditable(true);
    auto* champ = new QLineEdit(&fenetre);
    fenetre.show();
    QApplication::processEvents();
    for (const QWidget* w : {static_cast<QWidget*>(avantCouleurs), static_cast<QWidget*>(etiquette)})
        EXPECT_GE(ui::Contraste(w->palette().color(QPalette::WindowText), QColor(239, 239, 239)), 4.5);
    for (const QWidget* w : {static_cast<QWidget*>(liste->lineEdit()), static_cast<QWidget*>(champ)})
        EXPECT_GE(ui::Contraste(w->palette().color(QPalette::Text), w->palette().color(QPalette::Base)), 4.5)
            << w->metaObject()->className();
}

// A field, a list and a text box on a background of the program's: the text
// takes a colour that reads on it, fainter when disabled.
TEST_F(CouleursTheme, AFieldOnItsOwnBackgroundTakesItsTextWithIt)
{
    QWidget fenetre;
    auto* champ = new QLineEdit(&fenetre);
    auto* liste = new QComboBox(&fenetre);
    auto* texte = new QPlainTextEdit(&fenetre);
    ui::FondPropre(champ, QColor(255, 255, 225));
    ui::FondPropre(liste, QColor(255, 255, 220), QPalette::Button);
    ui::FondPropre(texte, QColor(Qt::white));
    fenetre.show();
    QApplication::processEvents();
    const struct {
        QWidget* w;
        QPalette::ColorRole fond, texte;
    } cas[] = {{champ, QPalette::Base, QPalette::Text},
               {liste, QPalette::Button, QPalette::ButtonText},
               {texte, QPalette::Base, QPalette::Text}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.w->metaObject()->className());
        const QPalette p = c.w->palette();
        EXPECT_GE(ui::Contraste(p.color(QPalette::Active, c.texte), p.color(QPalette::Active, c.fond)), 4.5);
        const double inactif =
            ui::Contraste(p.color(QPalette::Disabled, c.texte), p.color(QPalette::Disabled, c.fond));
        EXPECT_GE(inactif, 1.5);
        EXPECT_LT(inactif,
                  ui::Contraste(p.color(QPalette::Active, c.texte), p.color(QPalette::Active, c.fond)));
    }
}

}  // namespace
