/*
 * Runs the start of the program behind a splash window. MontreIntro loads and shows the window,
 * then turns its own event loop until the window is hidden or the end of the program is requested.
 * Timer1 carries the work in two ticks: the first checks the database engine and opens the data
 * file, the second closes the window. Timer2 only moves the progress bar at a fixed pace, whatever
 * the opening has reached. The text section in strFormTrt is borrowed by Form_Load and given back
 * by Form_Unload.
 */
#include "app/Fintro.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include "app/Fvadu11.h"
#include "app/Images.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/ProgressBar.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "platform/adodb/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

// Ouvrir_BaseInitiale fills both only once a data file is open; otherwise it leaves them as they
// were.
QString gRapSauv;
QString gBackup;

namespace {

// The two fixed texts around the year, kept scrambled in the program.
QString Decode(std::initializer_list<unsigned char> code)
{
    // XOR with one constant undoes itself, so the same operation converts a text in both
    // directions.
    QString s;
    for (unsigned char c : code)
        s += QChar(c ^ 0x5A);
    return s;
}

}  // namespace

QString VersionADO()
{
    // Timer1_Timer recognises a missing engine by the "not" at the start of this text, so the two
    // must change together.
    const QString version = adodb::FileEngineVersion();
    return version.isEmpty() ? QStringLiteral("Not installed") : version;
}

Fintro::Intervalles& Fintro::intervalles()
{
    // One shared set: a changed value holds for the timers started after it.
    static Intervalles i;
    return i;
}

Fintro::Fintro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fintro"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    creeControles();
}

Fintro::~Fintro()
{
    // Reached still loaded when the wait in MontreIntro ended early; the unload then gives
    // strFormTrt back.
    if (m_charge)
        Form_Unload();
}

void Fintro::creeControles()
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(DessineChateau(154, 154)));
    ui::SetGeometryTw(Image1, 270, 270, 1155, 1155);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameShape(QFrame::Box);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 15.75, true));
    Label1->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    ui::SetGeometryTw(Label1, 1470, 360, 6885, 1035);
    ProgressBar1 = new ProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->SetForeColor(QColor(255, 255, 128));
    ProgressBar1->SetFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    ui::SetGeometryTw(ProgressBar1, 0, 3870, 8685, 465);
    ProgressBar1->hide();
    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &Fintro::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Fintro::Timer2_Timer);
}

void Fintro::Form_Load()
{
    m_charge = true;
    // Must be saved before the next line overwrites it.
    m_sectionSauvee = strFormTrt;
    strFormTrt = QStringLiteral("Fintro");
    m_premier = true;
    gRapportCleManquante = true;
    Label1->setText(vb::Trim(gTitreAppli) + u'.' + vb::Format(kRevision, QStringLiteral("0000")) +
                    QStringLiteral("\r\n") + Decode({0xf3, 0x7a}) +
                    QString::number(QDate::currentDate().year()) + Decode({0x7a, 0x0c, 0x3b, 0x3e, 0x2f}));
    resize(vb::twipsToPx(8685), vb::twipsToPx(4365));
    Timer2->setInterval(intervalles().progression);
    Timer2->start();
    ProgressBar1->show();
    // With the default intervals this first tick comes after 2000 ms, when the bar has had about
    // 42 ticks of 47 ms and stands near 84%.
    Timer1->setInterval(intervalles().premier);
    Timer1->start();
    move(vb::twipsToPx((ui::ScreenWidthTwips() - 8685) / 2),
         vb::twipsToPx((ui::ScreenHeightTwips() - 4365) / 2));
}

void Fintro::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    // A raised frame.
    QPainter p(this);
    const int a = width() - 1;
    const int b = height() - 1;
    p.setPen(QPen(Qt::white, 4));
    p.drawLine(0, 0, a, 0);
    p.drawLine(1, 1, 1, b);
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.drawLine(1, b, a, b);
    p.drawLine(a - 1, 2, a - 1, b);
    p.drawLine(3, b - 1, a, b - 1);
    p.drawLine(a, 0, a, b);
}

void Fintro::Timer2_Timer()
{
    // Events run here may include the Timer1 tick that unloads the window and stops Timer2, hence
    // the test that follows.
    QCoreApplication::processEvents();
    if (!Timer2->isActive())
        return;
    // Steps of 2 reach 100 on the 50th tick; the next one clears the bar and stops the timer.
    if (ProgressBar1->Value() < 100) {
        ProgressBar1->SetValue(ProgressBar1->Value() + 2);
        ProgressBar1->SetCaption(QString::number(ProgressBar1->Value()) + u'%');
    } else {
        ProgressBar1->Clear();
        Timer2->stop();
    }
}

void Fintro::Ouvrir_BaseInitiale()
{
    // A file named on the command line comes before the last one this program
    // opened; the sample is the one of the session's language.
    gFicPath = gFicDemande.isEmpty() ? ExempleDeLaSession(DerniereCave()) : gFicDemande;
    // The requested file serves once: a later call falls back on the last file opened.
    gFicDemande.clear();
    Ouvrir_Base();
    if (gBaseOuverte != 0) {
        gRapSauv = vb::Fixed(Setting_Get(gSetting, QStringLiteral("RapSauv"), QStringLiteral("OUI")), 3);
        gBackup = Setting_Get(gSetting, QStringLiteral("Backup"), QString());
        // The current path is its own default, so a missing setting leaves it unchanged.
        gBmpPath = Setting_Get(gSetting, QStringLiteral("BmpPath"), gBmpPath);
    }
}

void Fintro::Timer1_Timer()
{
    // Stopped first, so that no further tick comes while the opening or a message runs; it is
    // started again below for the closing tick.
    Timer1->stop();
    if (!m_premier) {
        Ferme();
        return;
    }
    if (VersionADO().toLower().startsWith(QLatin1String("not"))) {
        AffMessage(Lire_Lang(QStringLiteral("Fintro1306mes")) + QStringLiteral("\r\n") +
                       Lire_Lang(QStringLiteral("Fintro1308mes")) + QStringLiteral("\r\n") + LireRes(2),
                   16);
        ui::EndProgram();
    }
    // An error here must not leave through the event loop: the start goes on.
    try {
        Ouvrir_BaseInitiale();
        // A missing MLang counts as "0", so the notice shows then too. An error in the opening
        // skips it.
        if (LangBool(Lire_Lang(QStringLiteral("Lang0410boo"))) &&
            Setting_Get(gSetting, QStringLiteral("MLang"), QStringLiteral("0")) == QLatin1String("0")) {
            ui::Beep();
            MontreNotice();
        }
    } catch (const std::exception&) {
    }
    strFormTrt = QStringLiteral("Fintro");
    // Set outside the try, so that even after a failed opening the next tick closes the window
    // instead of opening the file again.
    m_premier = false;
    Timer1->setInterval(intervalles().second);
    Timer1->start();
    ProgressBar1->show();
    Timer2->start();
}

void Fintro::Ferme()
{
    // Shrinks while still shown, then goes.
    Form_Unload();
    // Hiding must come last: the shrinking runs only while the window is visible, and
    // MontreIntro's loop waits for it to be hidden.
    hide();
}

void Fintro::Form_Unload()
{
    if (!m_charge)
        return;
    // Cleared before any event is processed, so that a nested call or the destructor does not
    // unload twice.
    m_charge = false;
    Timer2->stop();
    Timer1->stop();
    QCoreApplication::processEvents();
    // Shrinks towards its centre.
    int h = vb::pxToTwips(height());
    int w = vb::pxToTwips(width());
    // Width lost for each 90 twips of height, to keep the proportions: 8685 by 4365 gives 179. The
    // loop then takes 48 steps, down to 93 by 45, and its tests keep both sizes above zero.
    const int pas = static_cast<int>(std::lround(double(w) * 90 / h));
    while (isVisible() && h > 90 && w > pas) {
        h -= 90;
        w -= pas;
        resize(vb::twipsToPx(w), vb::twipsToPx(h));
        move(vb::twipsToPx((ui::ScreenWidthTwips() - w) / 2),
             vb::twipsToPx((ui::ScreenHeightTwips() - h) / 2));
        QCoreApplication::processEvents();
    }
    strFormTrt = m_sectionSauvee;
}

void MontreIntro()
{
    try {
        Fintro intro;
        // Size, place and timers are set before the window shows; the ticks wait for the loop
        // below.
        intro.Form_Load();
        intro.show();
        QEventLoop boucle;
        // The end of the session does not wait for the splash's last tick.
        while (intro.isVisible() && !ui::EndRequested())
            boucle.processEvents(QEventLoop::WaitForMoreEvents);
    } catch (const ui::ProgramEnded&) {
        // The end of the program must reach the caller; other errors of the splash are dropped so
        // that the start goes on.
        throw;
    } catch (...) {
    }
}
