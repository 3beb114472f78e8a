// Draws the program's icon: a wine bottle and a glass on a dark red tile.
// One set of shapes, written as SVG and painted into PNGs of the sizes asked.
//   mkicon OUTPUT_FOLDER SIZE...  ->  vadu.svg, vadu-SIZE.png
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <cstdio>
#include <vector>

namespace {

// Png divides the asked size by it to get its scale, and being a double it keeps the fraction of
// that division. Svg writes 256 out in its width, height and viewBox, so a new value here means
// changing those too.
constexpr double kCote = 256;  // the shapes' own square

struct Forme {
    QPainterPath chemin;
    QColor couleur;
};

QPainterPath Arrondi(const QRectF& r, double rayon)
{
    QPainterPath p;
    p.addRoundedRect(r, rayon, rayon);
    return p;
}

QPainterPath Bouteille()
{
    QPainterPath p;
    p.moveTo(92, 36);
    p.lineTo(112, 36);
    p.lineTo(112, 92);
    p.cubicTo(112, 108, 138, 114, 138, 140);
    p.lineTo(138, 222);
    p.cubicTo(138, 228, 134, 232, 128, 232);
    p.lineTo(76, 232);
    p.cubicTo(70, 232, 66, 228, 66, 222);
    p.lineTo(66, 140);
    p.cubicTo(66, 114, 92, 108, 92, 92);
    p.closeSubpath();
    return p;
}

QPainterPath Verre()
{
    QPainterPath p;
    // Bowl, stem and foot in one outline.
    p.moveTo(150, 96);
    p.lineTo(222, 96);
    p.cubicTo(224, 136, 208, 160, 190, 164);
    p.lineTo(190, 208);
    p.lineTo(212, 216);
    p.lineTo(212, 224);
    p.lineTo(160, 224);
    p.lineTo(160, 216);
    p.lineTo(182, 208);
    p.lineTo(182, 164);
    p.cubicTo(164, 160, 148, 136, 150, 96);
    p.closeSubpath();
    return p;
}

// Drawn to lie inside the bowl of Verre: its surface at y 124 runs from x 153 to 219, under a rim
// going from 150 to 222, and its lowest point, 158, stops above the bowl's bottom at 164.
QPainterPath Vin()
{
    QPainterPath p;
    p.moveTo(153, 124);
    p.lineTo(219, 124);
    p.cubicTo(215, 146, 203, 158, 186, 158);
    p.cubicTo(169, 158, 157, 146, 153, 124);
    p.closeSubpath();
    return p;
}

// The order is the painting order of both outputs, back to front. A tile placed later would hide
// the shapes before it, and the wine has to follow the glass it fills.
std::vector<Forme> Formes()
{
    return {
        {Arrondi(QRectF(8, 8, 240, 240), 44), QColor(0x7a, 0x16, 0x2c)},
        {Bouteille(), QColor(0x1f, 0x3b, 0x2a)},
        {Arrondi(QRectF(74, 158, 56, 44), 6), QColor(0xf3, 0xe9, 0xd2)},
        {Verre(), QColor(0xe8, 0xee, 0xf2)},
        {Vin(), QColor(0xb0, 0x1e, 0x3c)},
    };
}

// Six significant digits without trailing zeros, so 92.0 is written as 92. QString::number uses a
// point as decimal sign whatever the locale, as SVG path data needs.
QString Nombre(double v)
{
    return QString::number(v, 'g', 6);
}

// The path as SVG path data.
QString DonneesSvg(const QPainterPath& chemin)
{
    QStringList d;
    for (int i = 0; i < chemin.elementCount(); ++i) {
        const QPainterPath::Element e = chemin.elementAt(i);
        if (e.isMoveTo()) {
            d << u'M' + Nombre(e.x) + u' ' + Nombre(e.y);
        } else if (e.isLineTo()) {
            d << u'L' + Nombre(e.x) + u' ' + Nombre(e.y);
        } else if (e.isCurveTo() && i + 2 < chemin.elementCount()) {
            const QPainterPath::Element c2 = chemin.elementAt(i + 1);
            const QPainterPath::Element fin = chemin.elementAt(i + 2);
            d << u'C' + Nombre(e.x) + u' ' + Nombre(e.y) + u' ' + Nombre(c2.x) + u' ' + Nombre(c2.y) + u' ' +
                     Nombre(fin.x) + u' ' + Nombre(fin.y);
            // A curve takes three path elements: the first control point, the second one and the
            // end. The last two went into the C command above, so the loop steps over them.
            i += 2;
        }
    }
    return d.join(u' ') + u'Z';
}

QString Svg()
{
    QString s = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n");
    for (const Forme& f : Formes())
        s += QStringLiteral("  <path fill=\"%1\" d=\"%2\"/>\n").arg(f.couleur.name(), DonneesSvg(f.chemin));
    s += QStringLiteral("</svg>\n");
    return s;
}

QImage Png(int taille)
{
    QImage img(taille, taille, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this the corners outside the rounded tile would
    // show noise.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(taille / kCote, taille / kCote);
    for (const Forme& f : Formes())
        p.fillPath(f.chemin, f.couleur);
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must precede QGuiApplication, which picks its platform plugin as it is built; offscreen lets
    // the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkicon FOLDER SIZE...\n");
        return 2;
    }
    const QString dossier = QString::fromLocal8Bit(argv[1]) + u'/';
    QFile svg(dossier + QStringLiteral("vadu.svg"));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(Svg().toUtf8()) < 0) {
        std::fprintf(stderr, "mkicon: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    svg.close();
    for (int i = 2; i < argc; ++i) {
        // A text that is no number gives 0 and is refused below, so 48x stops the run with a
        // message about vadu-0.png. Files written before that stay in the folder.
        const int taille = QString::fromLocal8Bit(argv[i]).toInt();
        const QString nom = dossier + QStringLiteral("vadu-%1.png").arg(taille);
        if (taille <= 0 || !Png(taille).save(nom, "PNG")) {
            std::fprintf(stderr, "mkicon: cannot write %s\n", qPrintable(nom));
            return 1;
        }
    }
    return 0;
}
