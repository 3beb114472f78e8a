/*
 * Opens the program's modal dialogs and windows, or answers them from a test's script without
 * showing them. Each modal call goes through the same steps in the same order: it takes a
 * FocusReturn, gives its cancel answer if the session is ending, reports to the guard, asks the
 * script in force, and only without a script shows the real thing. The script, the modal depth,
 * the beep count and the pointer are global state. The clipboard, pointer and screen size helpers
 * at the end stand apart from that path.
 */
#include "platform/ui/Modal.h"
#include "platform/ui/ModalDepth.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/ui/Fin.h"
#include "platform/ui/PlainText.h"
#include "platform/vb/Vb.h"

namespace ui {

namespace {

// The script in force, the last one built; null shows the real dialogs.
ModalScript* g_script = nullptr;
int g_beeps = 0;
// The pointer last asked for. Any value but 0 means SetMousePointer has one override cursor in
// place in Qt.
int g_pointer = 0;
int g_depth = 0;

// The window the last modal gave the keyboard back to.
QPointer<QWidget>& lastReturn()
{
    // A QPointer turns null when its window is deleted, so a window gone since is never given the
    // keyboard.
    static QPointer<QWidget> w;
    return w;
}

// Gives the keyboard back to the window that opened a modal one, with the
// focus on the control that had it: a desktop without a window manager, or
// a dialog closed by a cancel, leaves no window of the program active.
// Every modal holds one while it is open: it also counts the modals open.
class FocusReturn {
public:
    FocusReturn() : m_window(QApplication::activeWindow())
    {
        // A modal opened right after another one closed, before the system has
        // told the program which window is active: the keyboard goes back where
        // the first one gave it.
        if (!m_window || !m_window->isVisible())
            m_window = lastReturn();
        m_focus = m_window ? m_window->focusWidget() : nullptr;
        ++g_depth;
    }
    ~FocusReturn()
    {
        // Lowered before the early returns below, so that the count stays right on every way out.
        --g_depth;
        if (!m_window || !m_window->isVisible())
            return;
        // Asked again when Qt counts the opener active already: with no window
        // manager, the X input focus went with the modal, and only this gives it back.
        QWidget* active = QApplication::activeWindow();
        // Another visible window of the program has become active meanwhile: the keyboard is left
        // to it.
        if (active && active != m_window && active->isVisible())
            return;
        m_window->activateWindow();
        lastReturn() = m_window;
        // While the modal was open the control may have been deleted, hidden, disabled or moved to
        // another window; then only the window is activated.
        if (m_focus && m_focus->isVisible() && m_focus->isEnabled() && m_focus->window() == m_window)
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    // A copy would lower g_depth a second time without having raised it.
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

// The guard returns the reason why no modal may open now, or an empty text when one may.
std::function<QString()>& modalGuard()
{
    static std::function<QString()> g;
    return g;
}

std::function<void(const QString&)>& failureHandler()
{
    static std::function<void(const QString&)> h = [](const QString& m) {
        std::fprintf(stderr, "unexpected modal: %s\n", qPrintable(m));
    };
    return h;
}

const char* kindName(ModalKind k)
{
    switch (k) {
    case ModalKind::Message:
        return "message";
    case ModalKind::Input:
        return "input";
    case ModalKind::OpenFile:
        return "open dialog";
    case ModalKind::SaveFile:
        return "save dialog";
    case ModalKind::Window:
        return "window";
    case ModalKind::Color:
        return "colour dialog";
    case ModalKind::Font:
        return "font dialog";
    }
    return "?";
}

// Tells the failure handler when a modal opens where none may.
void checkGuard(ModalKind kind, const QString& text)
{
    // The guard only reports: if the failure handler returns, the caller goes on to the script or
    // the real dialog.
    if (!modalGuard())
        return;
    const QString why = modalGuard()();
    if (!why.isEmpty())
        failureHandler()(
            QStringLiteral("%1 \"%2\" shown while %3").arg(QLatin1String(kindName(kind)), text, why));
}

}  // namespace

// Takes the next scripted answer for a call; nullopt when none fits.
struct ScriptAccess {
    // Answers are taken strictly in order, and one that does not fit is used up all the same. With
    // Input then Message scripted, a MsgBox call uses up the Input, reports it and gets nullopt;
    // the next MsgBox call gets the Message. On nullopt the callers give their cancel answer.
    static std::optional<ModalAnswer> take(const ModalCall& call)
    {
        ModalScript* s = g_script;
        // Recorded first, so that a call with no fitting answer is listed too.
        s->m_shown.push_back(call);
        const QString what = QStringLiteral("%1 \"%2\"").arg(QLatin1String(kindName(call.kind)), call.text);
        if (s->m_answers.empty()) {
            failureHandler()(QStringLiteral("no answer scripted for ") + what);
            return std::nullopt;
        }
        ModalAnswer a = std::move(s->m_answers.front());
        s->m_answers.pop_front();
        if (a.kind != call.kind) {
            failureHandler()(
                QStringLiteral("expected a %1, got %2").arg(QLatin1String(kindName(a.kind)), what));
            return std::nullopt;
        }
        // A window's name must be equal, any other text need only contain the expected part:
        // "Save" fits the message "Save the list?" but not a window named "SaveAs". An empty
        // expectation fits any call of its kind.
        const bool matches =
            a.expect.isEmpty() ||
            (call.kind == ModalKind::Window ? call.text == a.expect : call.text.contains(a.expect));
        if (!matches) {
            failureHandler()(QStringLiteral("expected %1 \"%2\", got %3")
                                 .arg(QLatin1String(kindName(a.kind)), a.expect, what));
            return std::nullopt;
        }
        if (a.check)
            a.check(call);
        return a;
    }
};

// Scripts nest: the new one hides the one in force until it is destroyed. They must be destroyed
// in the reverse order of their creation, since each puts back the one it found.
ModalScript::ModalScript() : m_previous(g_script)
{
    g_script = this;
}

ModalScript::~ModalScript()
{
    g_script = m_previous;
    // Answers left over mean that a modal the test expected never opened.
    if (!m_answers.empty()) {
        failureHandler()(QStringLiteral("%1 scripted modal(s) never shown, first: %2 \"%3\"")
                             .arg(m_answers.size())
                             .arg(QLatin1String(kindName(m_answers.front().kind)), m_answers.front().expect));
    }
}

namespace {
// Only MsgBox reads result; the input, file, colour and font calls read text, and a window uses
// neither.
ModalAnswer answer(ModalKind kind, const QString& expect, int result = vbOK, const QString& text = {})
{
    ModalAnswer a;
    a.kind = kind;
    a.expect = expect;
    a.result = result;
    a.text = text;
    return a;
}
}  // namespace

ModalScript& ModalScript::message(int result, const QString& textPart,
                                  std::function<void(const ModalCall&)> check)
{
    ModalAnswer a = answer(ModalKind::Message, textPart, result);
    a.check = std::move(check);
    m_answers.push_back(std::move(a));
    return *this;
}

ModalScript& ModalScript::input(const QString& answerText, const QString& promptPart)
{
    m_answers.push_back(answer(ModalKind::Input, promptPart, vbOK, answerText));
    return *this;
}

// An empty path plays a cancelled dialog.
ModalScript& ModalScript::openFile(const QString& path)
{
    m_answers.push_back(answer(ModalKind::OpenFile, {}, vbOK, path));
    return *this;
}

ModalScript& ModalScript::saveFile(const QString& path)
{
    m_answers.push_back(answer(ModalKind::SaveFile, {}, vbOK, path));
    return *this;
}

ModalScript& ModalScript::window(const QString& name, std::function<void(QWidget*)> act)
{
    ModalAnswer a = answer(ModalKind::Window, name);
    a.act = std::move(act);
    m_answers.push_back(std::move(a));
    return *this;
}

// The name is read by QColor, as in "#ff0000"; an empty one plays a cancel.
ModalScript& ModalScript::color(const QString& name)
{
    m_answers.push_back(answer(ModalKind::Color, {}, vbOK, name));
    return *this;
}

// The description is in the form QFont::toString writes; an empty one plays a cancel.
ModalScript& ModalScript::font(const QString& description)
{
    m_answers.push_back(answer(ModalKind::Font, {}, vbOK, description));
    return *this;
}

void setFailureHandler(std::function<void(const QString&)> handler)
{
    failureHandler() = std::move(handler);
}

void setModalGuard(std::function<QString()> guard)
{
    modalGuard() = std::move(guard);
}

// An estimate of the room a title bar needs: the title in bold at 1.25 times the size, plus eight
// line heights for the rest of the bar. A 10-point font is measured at 12.5 points, and a line
// height of 16 adds 128 pixels.
int TitleWidth(const QFont& font, const QString& title)
{
    QFont titre = font;
    titre.setBold(true);
    titre.setPointSizeF(titre.pointSizeF() * 1.25);
    return QFontMetrics(titre).horizontalAdvance(title) + QFontMetrics(font).height() * 8;
}

// The style packs three choices: the low three bits the buttons, 0x70 the icon, bits 8 and 9 the
// default button. Style 0x124 gives 4 for the buttons, 0x20 for the icon and 1 for the default,
// the second button.
int MsgBox(const QString& text, int style, const QString& title)
{
    // Taken before the script is asked, so that a scripted modal counts in ModalDepth too.
    const FocusReturn focusReturn;
    ModalCall call;
    call.kind = ModalKind::Message;
    call.text = text;
    call.title = title;
    call.style = style;
    const int buttons = style & 7;
    // The answer when no button was pressed: No for a Yes/No box, which has no Cancel, OK for a
    // box with OK alone, vbCancel for the rest.
    const int cancelLike = buttons == vbYesNo ? vbNo : (buttons == vbOKOnly ? vbOK : vbCancel);
    // The session ends: nobody is there to answer.
    if (EndRequested())
        return cancelLike;
    checkGuard(ModalKind::Message, text);
    if (g_script) {
        auto a = ScriptAccess::take(call);
        return a ? a->result : cancelLike;
    }

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    // Without this, Qt could take a text holding tags for rich text and not show it as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (style & 0x70) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    // Pairs Qt's button with the value the caller gets. The order in the set matters: the default
    // button is chosen by its index.
    struct B {
        QMessageBox::StandardButton b;
        int r;
    };
    std::vector<B> set;
    switch (buttons) {
    case vbOKCancel:
        set = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbAbortRetryIgnore:
        set = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo:
        set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
        break;
    case vbRetryCancel:
        set = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
        break;
    default:
        set = {{QMessageBox::Ok, vbOK}};
        break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : set)
        all |= b.b;
    box.setStandardButtons(all);
    const size_t def = static_cast<size_t>((style >> 8) & 3);
    // An index past the set falls back to the first button: 2 on a Yes/No box gives Yes.
    box.setDefaultButton(set[def < set.size() ? def : 0].b);
    // The desktop would cut a title wider than the box: the box takes its
    // width, as far as the screen allows (the box's own limit).
    if (auto* grille = qobject_cast<QGridLayout*>(box.layout())) {
        const QScreen* ecran = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
        const int largeurEcran = ecran ? ecran->availableGeometry().width() : 1024;
        // A screen 1280 wide allows 800 and one 1920 wide allows 1000; at 1024 or less the whole
        // width may be used.
        const int limite = largeurEcran <= 1024 ? largeurEcran : std::min(largeurEcran - 480, 1000);
        const int largeur = std::min(TitleWidth(box.font(), title), limite) - box.contentsMargins().left() -
                            box.contentsMargins().right() - grille->contentsMargins().left() -
                            grille->contentsMargins().right();
        // An empty row under the others, across all columns, forces the width without adding
        // height of its own. The layout owns the spacer.
        if (largeur > 0)
            grille->addItem(new QSpacerItem(largeur, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                            grille->rowCount(), 0, 1, grille->columnCount());
    }
    // A question asked while the program waits shows the ordinary pointer.
    const bool sablier = g_pointer == 11;
    if (sablier)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    // When RequestEnd rejects the box from its event loop, exec returns a value that is no button
    // of the set, and the loop below falls through to cancelLike.
    const int pressed = box.exec();
    // Tests the value read before exec, not g_pointer, which may have changed while the box was
    // open: one restore for one override.
    if (sablier)
        QApplication::restoreOverrideCursor();
    for (const B& b : set)
        if (b.b == pressed)
            return b.r;
    return cancelLike;
}

// A cancel and an empty entry both give an empty text.
QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    const FocusReturn focusReturn;
    ModalCall call;
    call.kind = ModalKind::Input;
    call.text = prompt;
    call.title = title;
    call.defaultText = defaultText;
    if (EndRequested())
        return {};
    checkGuard(ModalKind::Input, prompt);
    if (g_script) {
        auto a = ScriptAccess::take(call);
        return a ? a->text : QString();
    }
    bool ok = false;
    InstallPlainText();  // the prompt may name data
    const QString r = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal,
                                            defaultText, &ok);
    return ok ? r : QString();
}

namespace {
// A file dialog's call: the scripted answer, or nullopt to show the real dialog.
std::optional<QString> Scripted(ModalKind kind, const QString& title, const QString& dir,
                                const QString& filter)
{
    // An empty text is an answer, unlike nullopt: the caller returns it as a cancel and shows
    // nothing.
    if (EndRequested())
        return QString();
    checkGuard(kind, title);
    if (!g_script)
        return std::nullopt;
    ModalCall call;
    call.kind = kind;
    // The title is what a script's expected text is compared with; the folder travels in
    // defaultText.
    call.text = title;
    call.defaultText = dir;
    call.filter = filter;
    auto a = ScriptAccess::take(call);
    return a ? a->text : QString();
}
}  // namespace

QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter)
{
    const FocusReturn focusReturn;
    if (auto r = Scripted(ModalKind::OpenFile, title, dir, filter))
        return *r;
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, dir, filter);
}

QString GetSaveFileName(const QString& title, const QString& dir, const QString& filter)
{
    const FocusReturn focusReturn;
    if (auto r = Scripted(ModalKind::SaveFile, title, dir, filter))
        return *r;
    // The dialog accepts an existing file without a question, so asking before overwriting is up
    // to the caller.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QColor ChooseColor(const QColor& initial)
{
    const FocusReturn focusReturn;
    // An invalid QColor means cancel, as it does from QColorDialog::getColor.
    if (auto r = Scripted(ModalKind::Color, initial.name(), {}, {}))
        return r->isEmpty() ? QColor() : QColor(*r);
    return QColorDialog::getColor(initial, QApplication::activeWindow());
}

std::optional<QFont> ChooseFont(const QFont& initial)
{
    const FocusReturn focusReturn;
    if (auto r = Scripted(ModalKind::Font, initial.toString(), {}, {})) {
        if (r->isEmpty())
            return std::nullopt;
        QFont f;
        f.fromString(*r);
        return f;
    }
    bool ok = false;
    const QFont f =
        QFontDialog::getFont(&ok, initial, QApplication::activeWindow(), {}, QFontDialog::ScalableFonts);
    // On a cancel getFont returns the initial font, so only ok tells a cancel from a choice.
    return ok ? std::optional<QFont>(f) : std::nullopt;
}

// Returns once the window is hidden or deleted; it is not deleted here. Under a script the window
// is not shown from here: the answer's act works on it directly.
void ShowModal(QWidget* w)
{
    const FocusReturn focusReturn;
    ModalCall call;
    call.kind = ModalKind::Window;
    call.text = w->objectName();
    call.window = w;
    if (EndRequested()) {
        w->hide();
        return;
    }
    checkGuard(ModalKind::Window, call.text);
    if (g_script) {
        auto a = ScriptAccess::take(call);
        // The answer has already left the queue, so a modal opened by act takes the next one in
        // the script.
        if (a && a->act)
            a->act(w);
        else if (!a && w)
            w->hide();
        return;
    }
    // The window may be deleted by an event the loop handles; from here on its life is tested
    // through guard.
    QPointer<QWidget> guard(w);
    QWidget* owner = w->parentWidget() ? nullptr : Proprietaire(w);
    // A window with no parent borrows the active one while it is open, so that the desktop keeps
    // it above its opener. Changing the parent moves the window, hence the position saved and put
    // back.
    if (owner && !w->isVisible()) {
        const QPoint place = w->pos();
        w->setParent(owner, w->windowFlags());
        w->move(place);
    } else {
        // Null also tells the end of the routine that no parent was lent, so that none is taken
        // away.
        owner = nullptr;
    }
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->raise();
    w->activateWindow();
    QEventLoop loop;
    // A plain QWidget has no exec of its own: the loop sleeps until events come, handles them,
    // then looks whether the window is still there and shown.
    while (guard && guard->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    // The loan ends here: left as a child, the window would be deleted along with its opener.
    if (owner && guard)
        guard->setParent(nullptr, guard->windowFlags());
}

QWidget* Proprietaire(const QWidget* w)
{
    // A parent settles it, whichever window is active. Otherwise the owner is the active window,
    // if it is visible and not w itself; null means none.
    if (w->parentWidget())
        return w->parentWidget()->window();
    QWidget* active = QApplication::activeWindow();
    if (active && active != w && active->isVisible())
        return active;
    return nullptr;
}

int ModalDepth()
{
    return g_depth;
}

void Beep()
{
    // Counted under a script as well, where no sound is made, so that a test can check for it.
    ++g_beeps;
    if (!g_script)
        QApplication::beep();
}

int beepCount()
{
    return g_beeps;
}

void ClipboardClear()
{
    QGuiApplication::clipboard()->clear();
}
void ClipboardSetText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}
QString ClipboardText()
{
    return PlainTextOf(QGuiApplication::clipboard()->mimeData());
}
QString PlainTextOf(const QMimeData* data)
{
    // Null data gives an empty text.
    if (!data)
        return {};
    // A copy from a web page or a word processor may carry HTML alone.
    if (!data->hasText() && data->hasHtml())
        return QTextDocumentFragment::fromHtml(data->html()).toPlainText();
    return data->text();
}

// Qt stacks its override cursors, so the former one is removed before another is set and at most
// one comes from here. Going from 0 to 11 sets the wait cursor, 11 to 1 replaces it with the
// arrow, and back to 0 removes that. Asking twice for the same pointer changes nothing, so a
// single 0 is enough to undo it.
void SetMousePointer(int pointer)
{
    if (pointer == g_pointer)
        return;
    if (g_pointer != 0)
        QApplication::restoreOverrideCursor();
    g_pointer = pointer;
    if (pointer == 11)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (pointer != 0)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

int MousePointer()
{
    return g_pointer;
}

int ScreenWidthTwips()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no screen, a width of 1024 pixels at 15 twips each: 15360.
    return s ? vb::pxToTwips(s->geometry().width()) : 1024 * 15;
}

int ScreenHeightTwips()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? vb::pxToTwips(s->geometry().height()) : 768 * 15;
}

}  // namespace ui
