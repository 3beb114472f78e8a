// Every window readable under a dark palette and under dark desktop themes.
#include "ToutesFenetres.h"

using namespace toutes;

namespace {

using ui::Contraste;

// The colour most of a region of a picture shows: what lies behind a text.
QColor Dominante(const QImage& image, const QRect& r)
{
    QHash<QRgb, int> compte;
    const QRect dans = r.intersected(image.rect());
    for (int y = dans.top(); y <= dans.bottom(); ++y)
        for (int x = dans.left(); x <= dans.right(); ++x)
            ++compte[image.pixel(x, y) & 0xF0F0F0];
    QRgb meilleure = 0;
    int n = -1;
    for (auto it = compte.cbegin(); it != compte.cend(); ++it)
        if (it.value() > n) {
            n = it.value();
            meilleure = it.key();
        }
    return QColor(meilleure);
}

// A dark palette, as a dark desktop theme gives.
QPalette PaletteSombre()
{
    QPalette p;
    for (auto [role, couleur] : {std::pair{QPalette::Window, QColor(53, 53, 53)},
                                 {QPalette::WindowText, QColor(Qt::white)},
                                 {QPalette::Base, QColor(35, 35, 35)},
                                 {QPalette::AlternateBase, QColor(53, 53, 53)},
                                 {QPalette::Text, QColor(Qt::white)},
                                 {QPalette::Button, QColor(53, 53, 53)},
                                 {QPalette::ButtonText, QColor(Qt::white)},
                                 {QPalette::ToolTipBase, QColor(25, 25, 25)},
                                 {QPalette::ToolTipText, QColor(Qt::white)},
                                 {QPalette::PlaceholderText, QColor(160, 160, 160)},
                                 {QPalette::Highlight, QColor(42, 130, 218)},
                                 {QPalette::HighlightedText, QColor(Qt::black)}})
        p.setColor(role, couleur);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return p;
}

// A dark desktop theme: the style's own colours are the dark ones, and each
// kind of control has a palette of its own, as the desktop's themes give.
class StyleSombre : public QProxyStyle {
public:
    StyleSombre() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QPalette standardPalette() const override { return PaletteSombre(); }
};

void ThemeSombre()
{
    QApplication::setStyle(new StyleSombre);
    QApplication::setPalette(PaletteSombre());
    QPalette champs = PaletteSombre();
    champs.setColor(QPalette::Base, QColor(45, 45, 45));
    for (const char* classe :
         {"QLabel", "QLineEdit", "QTextEdit", "QAbstractButton", "QAbstractItemView", "QHeaderView",
          "QGroupBox", "QTabBar", "QMenu", "QComboBox", "QAbstractSpinBox"})
        QApplication::setPalette(champs, classe);
}

// A text a window shows and what it is drawn on (the colour most of its
// place shows in the window's picture).
struct TexteVu {
    QString quoi;
    QColor couleur;
    QColor fond;
    bool actif;
};

QColor Couleur(const QWidget* w, QPalette::ColorRole role)
{
    return w->palette().color(w->isEnabled() ? QPalette::Active : QPalette::Disabled, role);
}

// Every text of the window, with the colour its control draws it in: labels
// and titles, typed text of fields (a list's, a date's), lists' choices,
// buttons, tables' cells and headers.
QList<TexteVu> TextesVus(QWidget* f, const QImage& vue)
{
    QList<TexteVu> l;
    auto ajoute = [&](const QWidget* w, const QString& quoi, QPalette::ColorRole role, QRect r = {}) {
        if (r.isNull())
            r = w->rect().adjusted(2, 2, -2, -2);
        l.append({w->objectName() + u' ' + quoi, Couleur(w, role),
                  Dominante(vue, r.translated(w->mapTo(f, QPoint()))), w->isEnabled()});
    };
    for (QWidget* w : f->findChildren<QWidget*>()) {
        if (!Montre(w, f))
            continue;
        if (auto* e = qobject_cast<QLabel*>(w)) {
            if (!Affiche(e->text()).trimmed().isEmpty() && e->pixmap().isNull())
                ajoute(e, u'"' + Affiche(e->text()).trimmed() + u'"', e->foregroundRole(), e->rect());
        } else if (qobject_cast<QLineEdit*>(w)) {
            ajoute(w, QStringLiteral("(typed text)"), QPalette::Text);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (!c->isEditable())
                ajoute(c, QStringLiteral("(choice)"), QPalette::ButtonText);
        } else if (auto* t = qobject_cast<QAbstractScrollArea*>(w);
                   t && (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))) {
            ajoute(t->viewport(), QStringLiteral("(text of ") + w->objectName() + u')', QPalette::Text);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!b->text().isEmpty())
                ajoute(b, u'"' + Affiche(b->text()) + u'"',
                       qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) ? b->foregroundRole()
                                                                                     : QPalette::ButtonText);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (!g->title().isEmpty())
                ajoute(g, u'"' + Affiche(g->title()) + u'"', QPalette::WindowText,
                       QRect(0, 0, g->width(), g->fontMetrics().height()));
        } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
            if (h->model() && h->count() > 0)
                ajoute(h, QStringLiteral("(titles)"), QPalette::ButtonText);
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            // The cells in view, in their own colours when they have some.
            QAbstractItemModel* m = v->model();
            for (int ligne = 0; ligne < std::min(m->rowCount(v->rootIndex()), 40); ++ligne)
                for (int col = 0; col < m->columnCount(v->rootIndex()); ++col) {
                    const QModelIndex i = m->index(ligne, col, v->rootIndex());
                    const QRect ou = v->visualRect(i).intersected(v->viewport()->rect());
                    if (m->data(i).toString().trimmed().isEmpty() || ou.width() < 4 || ou.height() < 4)
                        continue;
                    const QVariant propre = m->data(i, Qt::ForegroundRole);
                    const bool choisie = v->selectionModel() && v->selectionModel()->isSelected(i);
                    const QColor texte =
                        propre.isValid() ? propre.value<QBrush>().color()
                                         : Couleur(v, choisie ? QPalette::HighlightedText : QPalette::Text);
                    l.append(
                        {v->objectName() + QStringLiteral(" (cell \"") + m->data(i).toString() + u'"' + u')',
                         texte, Dominante(vue, ou.translated(v->viewport()->mapTo(f, QPoint()))),
                         v->isEnabled()});
                }
        }
    }
    return l;
}

// How a run of this program shows its windows under a dark theme (set by the
// run that starts it): "palette", the dark palette alone; "theme", a dark
// theme as the desktops' give (the style's and each control's colours);
// "desktop", the desktop's theme as it is.
const char* const kThemeSombre = "VADU_TEST_THEME_SOMBRE";

// Runs this test in a program of its own under the theme (a theme stays with
// the application): its failures are this test's.
void LanceSousTheme(const char* theme, QProcessEnvironment env)
{
    SCOPED_TRACE(theme);
    env.insert(QLatin1String(kThemeSombre), QLatin1String(theme));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2")
                 .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    ASSERT_TRUE(p.waitForStarted());
    const bool fini = p.waitForFinished(400'000);
    const QString sortie = QString::fromLocal8Bit(p.readAll());
    ASSERT_TRUE(fini) << "still running";
    EXPECT_TRUE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(QLatin1String("[  PASSED  ] 1 test"))) << sortie.toStdString();
}

}  // namespace

namespace toutes {

// Every window, opened under a dark theme, stays readable: every text is of
// another colour than what lies behind it, whether the window draws it on the
// theme's colours or on its own (the movement windows' picture and cream
// fields, a field or label with its own background). A disabled control is
// faint by design, yet not blank.
void ToutesFenetres::LisibleSousThemeSombre()
{
    const QByteArray theme = qgetenv(kThemeSombre);
    if (theme == "palette")
        QApplication::setPalette(PaletteSombre());
    else if (theme == "theme")
        ThemeSombre();
    // The run that started this one asked for a dark theme: the desktop's is one.
    ASSERT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128)
        << "not a dark theme: " << QApplication::palette().color(QPalette::Window).name().toStdString();
    // The entry window over the picture the sample's owner chose: a light one.
    const QString image = folder->file(QStringLiteral("fond-clair.png"));
    {
        QImage clair(64, 64, QImage::Format_RGB32);
        clair.fill(QColor(255, 250, 235));
        ASSERT_TRUE(clair.save(image));
    }
    for (const char* code : {"2", "9"})
        Setting_Save(gSetting, QStringLiteral("BmpVad") + QLatin1String(code), image);
    Langue("French");
    const QString photos = QString::fromLocal8Bit(qgetenv("VADU_SHOTS"));
    for (const fenetres::Fenetre& w : fenetres::Toutes()) {
        SCOPED_TRACE(w.nom);
        Ouvre(w, [&](QWidget* f) {
            f->show();
            QApplication::processEvents();
            // A label that shows its data later (a balance, a rack's cell)
            // shows some now, on the background it has then.
            QList<std::pair<QLabel*, QString>> vides;
            for (QLabel* l : f->findChildren<QLabel*>())
                if (Montre(l, f) && Affiche(l->text()).trimmed().isEmpty() && l->pixmap().isNull()) {
                    vides.append({l, l->text()});
                    l->setText(QStringLiteral("A2"));
                }
            QApplication::processEvents();
            const QImage vue = f->grab().toImage();
            const QList<TexteVu> textes = TextesVus(f, vue);
            for (const auto& [l, texte] : vides)
                l->setText(texte);
            if (!photos.isEmpty())
                vue.save(QDir(photos).filePath(
                    QStringLiteral("%1-%2.png").arg(QLatin1String(w.nom), QLatin1String(theme))));
            for (const TexteVu& t : textes)
                EXPECT_GE(Contraste(t.couleur, t.fond), t.actif ? 3.0 : 1.3)
                    << t.quoi.toStdString() << " in " << t.couleur.name().toStdString() << " on "
                    << t.fond.name().toStdString() << (t.actif ? "" : " (disabled)");
        });
    }
}

}  // namespace toutes

namespace {

// Under a dark palette and under a dark theme.
TEST_F(ToutesFenetres, ReadableUnderADarkTheme)
{
    if (qEnvironmentVariableIsSet(kThemeSombre))
        return LisibleSousThemeSombre();
    for (const char* theme : {"palette", "theme"})
        LanceSousTheme(theme, QProcessEnvironment::systemEnvironment());
}

// Under the desktop's dark GTK theme (Debian's qt6-gtk-platformtheme, which
// needs a display).
TEST_F(ToutesFenetres, ReadableUnderTheGtkDarkTheme)
{
    if (qEnvironmentVariableIsSet(kThemeSombre))
        return LisibleSousThemeSombre();
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platformthemes/libqgtk3.so")))
        GTEST_SKIP() << "needs the GTK theme of Qt (qt6-gtk-platformtheme)";
    if (const QString manque = testsupport::EcranX::Manque({}); !manque.isEmpty())
        GTEST_SKIP() << manque.toStdString();
    testsupport::EcranX ecran;
    ASSERT_TRUE(ecran.Demarre({}));
    ecran.env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    ecran.env.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
    LanceSousTheme("desktop", ecran.env);
}

}  // namespace
