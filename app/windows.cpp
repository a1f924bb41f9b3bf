/*
 * Turns dialog templates into live Qt windows and carries command ids from menus, buttons and
 * shortcuts to the handler registered for them. On first use the document template creates
 * document, frame and form together; the frame then offers a command to form, document, itself and
 * application until one takes it. Form and dialogs share one build step, which has to run before
 * controls are looked up, connected or exchanged, because those steps go through the window
 * pointer it sets. The application object registers itself in a file-wide pointer, through which
 * dialogs find a parent and the frame finds its last command target.
 */
#include "app/windows.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/platform.h"
#include "app/qt_text.h"

namespace tavimo::win {
namespace {

Application* theApplication = nullptr;

// The part of its controls' rectangles that a window's labels fill with text or an image.
QRect shownContent(const QWidget& window) {
    // A null rectangle adds nothing to a union, so the result hugs the children and is not
    // stretched to the window's origin.
    QRect content;
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect r = child->geometry();
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            const QSize hint = label->sizeHint();
            if (label->wordWrap()) {
                // A wrapped label keeps its width and shrinks to the height its text takes at that
                // width.
                r.setHeight(std::min(r.height(), label->heightForWidth(r.width())));
            } else if ((label->alignment() & Qt::AlignLeft) != 0) {
                // Left-aligned content starts at the label's left edge, so the width can be cut
                // too: 200x40 with a hint of 80x16 becomes 80x16. With another alignment the text
                // may sit further right, so the branch below cuts the height alone and gives
                // 200x16.
                r.setSize(r.size().boundedTo(hint));
            } else {
                r.setHeight(std::min(r.height(), hint.height()));
            }
        }
        content |= r;
    }
    return content;
}

// Recurses into pop-ups. Each action holds its own copy of `route` and of the command id, so
// neither `entries` nor `route` has to outlive the call.
void fillMenu(QMenu& menu, std::span<const MenuEntry> entries,
              const std::function<void(int)>& route) {
    for (const MenuEntry& entry : entries) {
        if (entry.isPopup()) {
            QMenu* sub = menu.addMenu(toQString(entry.text));
            fillMenu(*sub, entry.children, route);
        } else {
            const int command = entry.command;
            QAction* action = menu.addAction(toQString(entry.text));
            QObject::connect(action, &QAction::triggered, &menu,
                             [route, command] { route(command); });
        }
    }
}

}  // namespace

// ---- CommandTarget --------------------------------------------------------------------------

bool CommandTarget::onCommand(int command) {
    // The search stops at the first match, so of two handlers registered for one id the earlier
    // runs and the later is never reached.
    for (const auto& [id, handler] : handlers_) {
        if (id == command) {
            handler();
            return true;
        }
    }
    return false;
}

bool CommandTarget::handles(int command) const {
    for (const auto& entry : handlers_) {
        if (entry.first == command)
            return true;
    }
    return false;
}

// Appends without looking for duplicates. Register handlers up front and not from inside a running
// handler of the same target: growing the vector moves the function object being executed.
void CommandTarget::addCommandHandler(int command, std::function<void()> handler) {
    handlers_.emplace_back(command, std::move(handler));
}

// ---- TemplateWindow -------------------------------------------------------------------------

QWidget* TemplateWindow::control(int id) const {
    // Before build() there is no window to search, so callers get the same nullptr as for an id
    // the template lacks.
    return window_ != nullptr ? findControl(*window_, id) : nullptr;
}

void TemplateWindow::updateData(bool intoFields) {
    if (window_ == nullptr)
        return;
    // The exchange object carries the direction, so a single doDataExchange override serves both
    // reading and filling the controls.
    DataExchange exchange(*window_, intoFields ? DataExchange::Direction::IntoFields
                                               : DataExchange::Direction::IntoControls);
    doDataExchange(exchange);
}

// The order matters: the font is set first, the units are measured from it, and the controls are
// placed with those units. With a baseX of 6, 10 dialog units become (60 + 2) / 4 = 15 pixels,
// while the default of 4 would give 10. The window's own size is not set here; the constructors of
// FormView and Dialog do that afterwards from units().
void TemplateWindow::build(QWidget& window) {
    window_ = &window;
    window.setFont(dialogFont(template_.fontFace, template_.pointSize));
    units_ = dialogUnits(window.font());
    buildControls(window, template_, units_);
}

// An id that is absent or belongs to another kind of control is passed over silently, which lets
// Dialog ask for OK and Cancel whether or not its template has both.
void TemplateWindow::onClicked(int id, std::function<void()> handler) {
    if (auto* button = qobject_cast<QPushButton*>(control(id))) {
        QObject::connect(button, &QPushButton::clicked, button, [handler] { handler(); });
    }
}

void TemplateWindow::onSelectionChange(int id, std::function<void(int)> handler) {
    if (auto* combo = qobject_cast<QComboBox*>(control(id))) {
        // Qt emits activated for a choice made by the user and not for setCurrentIndex, so filling
        // the box from code does not call the handler. It also comes when the user picks the
        // current item again.
        QObject::connect(combo, &QComboBox::activated, combo, [handler](int i) { handler(i); });
    }
}

// ---- FormView -------------------------------------------------------------------------------

FormView::FormView(const DialogTemplate& dialog, QWidget* parent)
    : QWidget(parent), TemplateWindow(dialog) {
    // The controls exist after this but are not filled. A virtual doDataExchange called from here
    // would not reach a derived class, so the first exchange waits for onInitialUpdate.
    build(*this);
    setFixedSize(units().toPixels(dialog.width, dialog.height));
}

void FormView::receiveFocus() {
    QWidget* target = focusWidget();
    // The remembered widget counts only while it is still inside this form and enabled; otherwise
    // the template order decides below.
    if (target == nullptr || !isAncestorOf(target) || !target->isEnabled()) {
        target = nullptr;
        for (const ControlTemplate& c : dialogTemplate().controls) {
            QWidget* widget = control(c.id);
            // The comparison is exact, so labels and controls with any other focus policy are
            // skipped, even one that also accepts the wheel.
            if (widget != nullptr && widget->isEnabled() &&
                widget->focusPolicy() == Qt::StrongFocus) {
                target = widget;
                break;
            }
        }
    }
    if (target != nullptr)
        target->setFocus(Qt::ActiveWindowFocusReason);
    // Runs even when no control could take the focus.
    onFormFocus();
}

// ---- Dialog ---------------------------------------------------------------------------------

Dialog::Dialog(const DialogTemplate& dialog, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kFixedSizeWindowHints), TemplateWindow(dialog) {
    setWindowTitle(toQString(dialog.caption));
    build(*this);
    QSize size = units().toPixels(dialog.width, dialog.height);
    if ((dialog.styles & dialog_style::kCaptionOk) != 0) {
        // Such a box fills the handheld's screen; here it is only as large as what it shows,
        // with the content's left margin at its right.
        const QRect content = shownContent(*this);
        // QRect::right() is left + width - 1, hence the + 1. Content from x = 10 with width 100
        // has right() = 109, so the box becomes 109 + 1 + 10 = 120 wide.
        size = QSize(content.right() + 1 + content.left(), content.bottom() + 1);
        // The handheld closes such a box from an OK in its caption; a desktop caption has
        // none, so the box gets an OK button of its own below its content.
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("control_%1").arg(kIdOk));
        // The same property marks the controls built from the template, so a lookup by id can
        // reach this button as well.
        ok->setProperty(kControlIdProperty, kIdOk);
        ok->setAccessibleName(QStringLiteral("OK"));
        ok->setDefault(true);
        const QSize hint = ok->sizeHint();
        const int margin = units().toPixelsY(4);
        // With content of 200x100, a hint of 80x24 and a margin of 8, the button lands at (112,
        // 108) and the box ends up 100 + 24 + 16 = 140 high.
        ok->setGeometry(size.width() - hint.width() - margin, size.height() + margin, hint.width(),
                        hint.height());
        size.setHeight(size.height() + hint.height() + 2 * margin);
    }
    setFixedSize(size);
    // Connected last, because the OK button made above must already exist to be found. The lambdas
    // call the virtual functions at click time, so overrides in derived dialogs are used.
    onClicked(kIdOk, [this] { onOk(); });
    onClicked(kIdCancel, [this] { onCancel(); });
}

int Dialog::doModal() {
    if (parentWidget() == nullptr) {
        if (Application* app = Application::instance()) {
            // The current flags are passed along because setParent without them drops the window
            // type and would embed the dialog in the frame.
            if (FrameWindow* frame = app->mainWindow())
                setParent(frame, windowFlags());
        }
    }
    setWindowModality(Qt::ApplicationModal);
    // Initialisation happens once per object: a dialog run a second time shows its controls as
    // they were left.
    if (!initialised_) {
        initialised_ = true;
        onInitDialog();
    }
    if (const ModalDialogHook& hook = modalDialogHook()) {
        // Queued before exec() blocks, so the hook runs inside the dialog's own event loop. If it
        // leaves the dialog open, onCancel is called, whose default ends that loop.
        QTimer::singleShot(0, this, [this, hook] {
            hook(*this);
            if (isVisible())
                onCancel();
        });
    }
    const int result = exec();
    modalClosed();
    // Callers see just two outcomes; any result other than kIdOk counts as cancel.
    return result == kIdOk ? kIdOk : kIdCancel;
}

void Dialog::onOk() {
    // The members are filled before the dialog ends, so they are current when doModal returns
    // kIdOk.
    updateData(true);
    endDialog(kIdOk);
}

bool Dialog::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        // Opening a dialog can bring both Show and WindowActivate, so onActivationChange(true) may
        // run twice in a row and overrides must tolerate that.
        case QEvent::WindowActivate:
            onActivationChange(true);
            break;
        case QEvent::WindowDeactivate:
            onActivationChange(false);
            break;
        default:
            break;
    }
    return QDialog::event(event);
}

// ---- CommandBar -----------------------------------------------------------------------------

CommandBar::CommandBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("commandBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // A lone Alt is seen wherever the keyboard is in this window.
    QCoreApplication::instance()->installEventFilter(this);
}

void CommandBar::enterFromKeyboard() {
    if (buttons_.empty())
        return;
    QWidget* focus = window()->focusWidget();
    // When the focus is already on the bar, the widget remembered earlier is kept, so Escape still
    // leads back to where the user came from.
    if (focus == nullptr || !isAncestorOf(focus))
        returnFocus_ = focus;
    QToolButton* first = buttons_.front().second;
    first->setFocus(Qt::ShortcutFocusReason);
    first->click();
}

bool CommandBar::buttonKey(QToolButton& button, int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const auto at = std::find_if(buttons_.begin(), buttons_.end(), [&](const auto& entry) {
                return entry.second == &button;
            });
            const auto count = static_cast<std::ptrdiff_t>(buttons_.size());
            // Left is a step of count - 1 because a plain -1 would give a negative remainder at
            // the first button. With three buttons, Left from 0 gives (0 + 2) % 3 = 2 and Right
            // from 2 gives (2 + 1) % 3 = 0.
            const std::ptrdiff_t step = key == Qt::Key_Right ? 1 : count - 1;
            buttons_[static_cast<std::size_t>((at - buttons_.begin() + step) % count)]
                .second->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            button.click();
            return true;
        case Qt::Key_Escape:
            // The QPointer reads as null once its widget is destroyed; the button then merely
            // drops the focus.
            if (returnFocus_ != nullptr)
                returnFocus_->setFocus(Qt::ShortcutFocusReason);
            else
                button.clearFocus();
            return true;
        default:
            // Unclaimed keys go on to the button itself, which is how Space presses it.
            return false;
    }
}

bool CommandBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter is installed on the application and so also sees keys meant for dialogs and open
    // menus; those belong to other windows and pass through.
    if (widget == nullptr || widget->window() != window())
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        // Rewritten by each key press in this window: Alt followed by F leaves it false, so
        // releasing Alt then does nothing. An auto-repeated Alt clears it too.
        altAlone_ = key->key() == Qt::Key_Alt && !key->isAutoRepeat();
        if (auto* button = qobject_cast<QToolButton*>(widget);
            button != nullptr && button->parentWidget() == this && buttonKey(*button, key->key())) {
            return true;
        }
    } else if (key->key() == Qt::Key_Alt && altAlone_) {
        altAlone_ = false;
        enterFromKeyboard();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CommandBar::insertMenuBar(const MenuBarTemplate& bar, std::span<const MenuEntry> menu,
                               const std::function<std::u16string_view(int)>& strings,
                               const std::function<void(int)>& route) {
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    bool first = true;
    for (const MenuBarButton& spec : bar.buttons) {
        if (!first)
            layout->addStretch(1);  // the first button sits left, the others right
        first = false;
        auto* button = new QToolButton(this);
        const QString label = toQString(strings(spec.labelString));
        button->setText(label);
        button->setAccessibleName(label);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        // A mouse click thus leaves the focus in the form; the keyboard reaches the buttons
        // through the explicit setFocus calls above.
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(QStringLiteral("command_%1").arg(spec.command));
        const int command = spec.command;
        // A negative value marks a plain command button; otherwise it is an index into the top
        // level of `menu`, and one past the end fails the call.
        if (spec.opensPopup >= 0) {
            if (static_cast<std::size_t>(spec.opensPopup) >= menu.size())
                return false;
            // The button owns its pop-up, and popup() later finds it there by this object name.
            auto* popup = new QMenu(button);
            popup->setObjectName(QStringLiteral("popup_%1").arg(spec.command));
            fillMenu(*popup, menu[static_cast<std::size_t>(spec.opensPopup)].children, route);
            // The bar sits at the bottom of the window, so its menu opens upwards.
            QObject::connect(button, &QToolButton::clicked, popup, [button, popup] {
                // Measured at click time: a menu 120 pixels high is placed 120 above the button's
                // top edge, so its lower edge meets the button.
                const QPoint above(0, -popup->sizeHint().height());
                popup->popup(button->mapToGlobal(above));
            });
        } else {
            QObject::connect(button, &QToolButton::clicked, this,
                             [route, command] { route(command); });
        }
        layout->addWidget(button);
        // Insertion order is the order Left and Right follow, and the first entry is the one F10
        // opens.
        buttons_.emplace_back(spec.command, button);
    }
    return !buttons_.empty();
}

QToolButton* CommandBar::button(int command) const {
    for (const auto& [id, button] : buttons_) {
        if (id == command)
            return button;
    }
    return nullptr;
}

QMenu* CommandBar::popup(int command) const {
    QToolButton* b = button(command);
    return b != nullptr ? b->findChild<QMenu*>(QStringLiteral("popup_%1").arg(command),
                                               Qt::FindDirectChildrenOnly)
                        : nullptr;
}

// ---- FrameWindow ----------------------------------------------------------------------------

FrameWindow::FrameWindow()
    : QWidget(nullptr, Qt::Window | kFixedSizeWindowHints | Qt::WindowMinimizeButtonHint) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window always takes the layout's size, so the form's fixed size and the bar determine it
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool FrameWindow::loadFrame(int resourceSet) {
    // The virtual hook is called from here and not from the constructor, where a derived override
    // would not be reached.
    return onCreate(resourceSet) == 0;
}

int FrameWindow::onCreate(int resourceSet) {
    static_cast<void>(resourceSet);
    return 0;
}

void FrameWindow::setCommandBar(CommandBar* bar) {
    commandBar_ = bar;
    layout()->addWidget(bar);
}

void FrameWindow::setView(FormView* view) {
    view_ = view;
    // A bar installed during onCreate is already in the layout when the form arrives, so index 0
    // is what puts the form above it.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, view);
}

void FrameWindow::loadAccelerators(std::span<const Accelerator> table) {
    for (const Accelerator& entry : table) {
        // Letters are mapped by their distance from A: u'N' is 13 on, giving Qt::Key_N. The table
        // must hold capitals, as a small letter would land 32 codes off.
        const int key = Qt::Key_A + (entry.key - u'A');
        const QKeySequence keys(entry.ctrl ? QKeyCombination(Qt::ControlModifier, Qt::Key(key))
                                           : QKeyCombination(Qt::Key(key)));
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        const int command = entry.command;
        QObject::connect(shortcut, &QShortcut::activated, this,
                         [this, command] { routeCommand(command); });
    }
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setContext(Qt::WindowShortcut);
    QObject::connect(menuKey, &QShortcut::activated, this, [this] {
        // Tested when the key is pressed, so the bar may be installed before or after the
        // accelerators.
        if (commandBar_ != nullptr)
            commandBar_->enterFromKeyboard();
    });
}

bool FrameWindow::routeCommand(int command) {
    // The nearest target wins: a form handler hides one for the same id in the document, the frame
    // or the application.
    if (view_ != nullptr && view_->onCommand(command))
        return true;
    if (document_ != nullptr && document_->onCommand(command))
        return true;
    if (onCommand(command))
        return true;
    if (Application* app = Application::instance(); app != nullptr && app->onCommand(command)) {
        return true;
    }
    unhandled_.push_back(command);
    return false;
}

void FrameWindow::activated() {
    if (view_ != nullptr)
        view_->receiveFocus();
}

bool FrameWindow::event(QEvent* event) {
    // Also arrives when a dialog over this window closes, so the form regains its focus and
    // onFormFocus runs again.
    if (event->type() == QEvent::WindowActivate)
        activated();
    return QWidget::event(event);
}

// ---- SingleDocTemplate ----------------------------------------------------------------------

SingleDocTemplate::SingleDocTemplate(int resourceSet, DocumentFactory document, FrameFactory frame,
                                     ViewFactory view)
    : resourceSet_(resourceSet),
      makeDocument_(std::move(document)),
      makeFrame_(std::move(frame)),
      makeView_(std::move(view)) {}

SingleDocTemplate::~SingleDocTemplate() {
    frame_.reset();  // the windows go before the document they show
    document_.reset();
}

bool SingleDocTemplate::openNewDocument() {
    if (document_ == nullptr) {
        // Everything stays in locals until all three parts exist. An early return destroys the
        // frame before the document and leaves the members empty, so a later call can start over.
        std::unique_ptr<Document> document = makeDocument_ ? makeDocument_() : nullptr;
        if (document == nullptr)
            return false;
        std::unique_ptr<FrameWindow> frame = makeFrame_ ? makeFrame_() : nullptr;
        if (frame == nullptr || !frame->loadFrame(resourceSet_))
            return false;
        // The raw pointer is not owned here; the view belongs to the frame it is given as parent.
        FormView* view = makeView_ ? makeView_(frame.get()) : nullptr;
        if (view == nullptr)
            return false;
        view->setDocument(document.get());
        frame->setDocument(document.get());
        frame->setView(view);
        // Until the frame is stored below, mainWindow() returns nullptr, so code run from onCreate
        // cannot reach the frame that way.
        document_ = std::move(document);
        frame_ = std::move(frame);
    }
    // Reached on first and later calls alike. On failure the windows stay and the form is not
    // refreshed; on success the form is updated after the document, so it shows the new state.
    if (!document_->onNewDocument())
        return false;
    if (FormView* view = frame_->view())
        view->onInitialUpdate();
    return true;
}

// ---- Application ----------------------------------------------------------------------------

Application::Application() {
    theApplication = this;
}

Application::~Application() {
    // Windows and document go while instance() still answers; left to member destruction, they
    // would go after the pointer is cleared.
    template_.reset();
    if (theApplication == this)
        theApplication = nullptr;
}

Application* Application::instance() {
    return theApplication;
}

FrameWindow* Application::mainWindow() const {
    return template_ != nullptr ? template_->frame() : nullptr;
}

void Application::addDocTemplate(std::unique_ptr<SingleDocTemplate> docTemplate) {
    // Replacing a template destroys the previous one together with its windows and document.
    template_ = std::move(docTemplate);
}

bool Application::processShellCommand() {
    return template_ != nullptr && template_->openNewDocument();
}

void Application::onFileNew() {
    if (template_ != nullptr)
        template_->openNewDocument();
}

}  // namespace tavimo::win
