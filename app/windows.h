#pragma once
// The windowing layer the application is built on: handler tables by command id, the form
// view and modal dialogs built from templates, the main window with its menu bar at the
// bottom, the document, the single-document template that ties them together, and the
// application object. Small on purpose: it serves this application only.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "app/resource_types.h"
#include "app/template_builder.h"

class QMenu;
class QToolButton;

namespace tavimo::win {

class CommandTarget {
  public:
    virtual ~CommandTarget() = default;
    // Runs this target's handler for `command`; false when it has none.
    bool onCommand(int command);
    bool handles(int command) const;

  protected:
    void addCommandHandler(int command, std::function<void()> handler);

  private:
    std::vector<std::pair<int, std::function<void()>>> handlers_;
};

class Document : public CommandTarget {
  public:
    // Starts the document anew; the result goes back to the template.
    virtual bool onNewDocument() { return true; }
    // Reads or writes the document's content.
    virtual void serialize(bool storing) { static_cast<void>(storing); }
};

// A window whose controls come from a template: the form view and the dialogs share this.
class TemplateWindow {
  public:
    explicit TemplateWindow(const DialogTemplate& dialog) : template_(dialog) {}
    virtual ~TemplateWindow() = default;

    const DialogTemplate& dialogTemplate() const { return template_; }
    const DialogUnits& units() const { return units_; }
    QWidget* control(int id) const;
    // Exchange between controls and members: into the members when `intoFields`.
    void updateData(bool intoFields);

  protected:
    virtual void doDataExchange(DataExchange& exchange) { static_cast<void>(exchange); }
    // Builds the controls on `window` and sizes it to the template.
    void build(QWidget& window);
    // Connects a push button's click, or a combo's selection change made by the user.
    void onClicked(int id, std::function<void()> handler);
    void onSelectionChange(int id, std::function<void(int)> handler);

  private:
    const DialogTemplate& template_;
    QWidget* window_ = nullptr;
    DialogUnits units_;
};

class FormView : public QWidget, public TemplateWindow, public CommandTarget {
  public:
    explicit FormView(const DialogTemplate& dialog, QWidget* parent = nullptr);

    Document* document() const { return document_; }
    void setDocument(Document* document) { document_ = document; }

    // The form's initial update: the exchange into the controls.
    virtual void onInitialUpdate() { updateData(false); }
    // The main window has become active: the focus goes to the control that last had it
    // (else the first in tab order), then onFormFocus runs.
    void receiveFocus();

  protected:
    virtual void onFormFocus() {}

  private:
    Document* document_ = nullptr;
};

class Dialog : public QDialog, public TemplateWindow, public CommandTarget {
  public:
    explicit Dialog(const DialogTemplate& dialog, QWidget* parent = nullptr);

    // Runs the dialog modally over the main window; returns kIdOk or kIdCancel.
    int doModal();

  protected:
    // The exchange into the controls.
    virtual void onInitDialog() { updateData(false); }
    // Reads the controls back into the members and ends with kIdOk.
    virtual void onOk();
    virtual void onCancel() { endDialog(kIdCancel); }
    // The dialog became active or inactive.
    virtual void onActivationChange(bool active) { static_cast<void>(active); }
    void endDialog(int result) { done(result); }

    bool event(QEvent* event) override;
    void reject() override { onCancel(); }

  private:
    bool initialised_ = false;
};

// The menu bar at the bottom of the main window: buttons, one of which opens a pop-up of the
// menu. Every command goes to the main window's routing.
class CommandBar : public QWidget {
  public:
    explicit CommandBar(QWidget* parent);

    bool insertMenuBar(const MenuBarTemplate& bar, std::span<const MenuEntry> menu,
                       const std::function<std::u16string_view(int)>& strings,
                       const std::function<void(int)>& route);
    // The bar's extra buttons; there are none.
    bool addAdornments() { return true; }

    QToolButton* button(int command) const;
    QMenu* popup(int command) const;

    // F10 or Alt on its own: the first button takes the keyboard and opens its pop-up. Left
    // and Right move along the bar, Return, Enter, Space or Down press a button, Escape gives
    // the keyboard back.
    void enterFromKeyboard();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool buttonKey(QToolButton& button, int key);

    std::vector<std::pair<int, QToolButton*>> buttons_;
    QPointer<QWidget> returnFocus_;
    bool altAlone_ = false;
};

class FrameWindow : public QWidget, public CommandTarget {
  public:
    FrameWindow();

    // Creates the window from resource set `resourceSet`; false when onCreate fails.
    bool loadFrame(int resourceSet);

    FormView* view() const { return view_; }
    Document* document() const { return document_; }
    CommandBar* commandBar() const { return commandBar_; }
    void setDocument(Document* document) { document_ = document; }
    void setView(FormView* view);

    // Form, document, main window, application, in that order; false when nobody handled it.
    bool routeCommand(int command);
    // Commands that reached no handler, oldest first.
    const std::vector<int>& unhandledCommands() const { return unhandled_; }

    // The main window has become the active window: it hands the focus to its form.
    void activated();

  protected:
    // Creation hook: 0 for success, -1 to fail.
    virtual int onCreate(int resourceSet);
    // Installs the accelerator table as keyboard shortcuts of this window.
    void loadAccelerators(std::span<const Accelerator> table);
    void setCommandBar(CommandBar* bar);

    bool event(QEvent* event) override;

  private:
    FormView* view_ = nullptr;
    Document* document_ = nullptr;
    CommandBar* commandBar_ = nullptr;
    std::vector<int> unhandled_;
};

class SingleDocTemplate {
  public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<FrameWindow>()>;
    using ViewFactory = std::function<FormView*(QWidget* parent)>;

    SingleDocTemplate(int resourceSet, DocumentFactory document, FrameFactory frame,
                      ViewFactory view);
    ~SingleDocTemplate();

    // The first time: creates the document, the main window and the form, then the form's
    // initial update. After that: the same document starts anew and the form's initial
    // update runs again. False when anything could not be created.
    bool openNewDocument();

    Document* document() const { return document_.get(); }
    FrameWindow* frame() const { return frame_.get(); }

  private:
    int resourceSet_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory makeView_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<FrameWindow> frame_;
};

class Application : public CommandTarget {
  public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();

    // Start-up; false ends the application before any window shows.
    virtual bool initInstance() = 0;

    // The application title, as the string table gives it.
    std::u16string_view title() const { return title_; }
    FrameWindow* mainWindow() const;
    SingleDocTemplate* docTemplate() const { return template_.get(); }

  protected:
    void setTitle(std::u16string_view title) { title_ = title; }
    void addDocTemplate(std::unique_ptr<SingleDocTemplate> docTemplate);
    // The standard command-line handling: no arguments means a new document.
    bool processShellCommand();
    // The new-document command.
    void onFileNew();

  private:
    std::u16string title_;
    std::unique_ptr<SingleDocTemplate> template_;
};

}  // namespace tavimo::win
