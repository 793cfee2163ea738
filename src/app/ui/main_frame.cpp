/*
 * Builds and runs the program's main window around a command table whose actions are shared:
 * accelerators, toolbar and menus all reuse the same QAction objects, so a state set once shows
 * everywhere. The constructor only sets up the window and pane area; OnCreate must follow to build
 * the bars, listen for second starts, centre the frame and show the splash. Switching between the
 * frame menu and the pane menu rebuilds the whole menu bar, while the recent-file entries are
 * swapped in place. Pane-area resizes, restores from minimised and close requests reach the
 * application through the callbacks.
 */
#include "app/ui/main_frame.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "app/ui/command_table.h"
#include "app/ui/single_instance.h"
#include "app/ui/splash_wnd.h"
#include "vocabulary/command_ids.h"
#include "vocabulary/text_table.h"

namespace {

constexpr QSize kToolButtonSize(20, 18);
constexpr QSize kDefaultFrameSize(1024, 720);
constexpr int kMaxRecentFiles = 4;
constexpr int kHandOverRetryMs = 200;

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// The pictures are compiled into this library; naming them keeps the linker from dropping them.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

CMainFrame::CMainFrame(CommandTable& commands, Callbacks callbacks, QWidget* parent)
    : QMainWindow(parent), m_commands(commands), m_callbacks(std::move(callbacks)) {
  InitAppResources();
  // The caption is the product title until the first open names the trace.
  setWindowTitle(QString::fromStdString(g_CurrentStrings[TextRow::MainWindowTitle]));
  setWindowIcon(QIcon(QStringLiteral(":/app/lumivane.png")));
  m_mdiArea = new QMdiArea(this);
  m_mdiArea->setBackground(palette().brush(QPalette::Dark));
  setCentralWidget(m_mdiArea);
  m_mdiArea->viewport()->installEventFilter(this);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::OnCreate(const QString& instanceName) {
  // Asks the table for each frame command's action before the accelerators, toolbar and menus look
  // them up and dress them.
  for (const int id : AllFrameCommandIds()) m_commands.Action(id);
  for (const Accelerator& a : Accelerators()) {
    QAction* action = m_commands.Action(a.id);
    action->setShortcut(QKeySequence(Utf8(a.keys), QKeySequence::PortableText));
    action->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the frame itself keeps its shortcut live anywhere in this window, even
    // while the toolbar or menu showing it is hidden.
    addAction(action);
  }
  CreateToolBar();
  statusBar()->showMessage(QString::fromStdString(" "));
  BindFrameCommands();
  BuildMenuBar();

  m_instanceServer = std::make_unique<lumivane::InstanceServer>(
      instanceName, [this](const std::string& line) { ReceiveCommandLine(line); });
  if (!m_instanceServer->Listen()) {
    qWarning("Another start could not reach this window: listening on %s failed", qPrintable(instanceName));
  }
  CentreOnScreen();
  CSplashWnd::ShowSplash(this);
  m_commands.UpdatePass();
}

void CMainFrame::ReceiveCommandLine(const std::string& line) {
  // A dialog of this program is open (a message, a question, the upload's progress): the open it
  // belongs to has not finished, so the second start's text waits until it is gone.
  if (QApplication::activeModalWidget() != nullptr) {
    // Retries every 200 ms with its own copy of the line, for as long as any modal dialog stays
    // open.
    QTimer::singleShot(kHandOverRetryMs, this, [this, line] { ReceiveCommandLine(line); });
    return;
  }
  showNormal();
  raise();
  activateWindow();
  if (m_callbacks.openCommandLine) m_callbacks.openCommandLine(line);
}

void CMainFrame::CreateToolBar() {
  m_toolBar = addToolBar(QStringLiteral("Standard"));
  m_toolBar->setObjectName(QStringLiteral("StandardToolBar"));
  m_toolBar->setIconSize(kToolButtonSize);
  m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
  for (const ToolbarButton& b : ToolbarButtons()) {
    if (b.id == 0) {
      m_toolBar->addSeparator();
      continue;
    }
    QAction* action = m_commands.Action(b.id);
    action->setIcon(QIcon(QStringLiteral(":/app/toolbar/%1.png").arg(Utf8(b.icon))));
    action->setIconVisibleInMenu(false);
    action->setToolTip(Utf8(b.tip));
    // The tip becomes the text only where the table left it blank; BuildMenuBar runs after this in
    // OnCreate and overwrites it with the menu's wording for commands listed there.
    if (action->text().isEmpty()) action->setText(Utf8(b.tip));
    m_toolBar->addAction(action);
  }
}

void CMainFrame::BindFrameCommands() {
  m_commands.Bind(
      CmdShowToolbar, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); },
      [this] { return CommandUi{true, !m_toolBar->isHidden()}; });
  m_commands.Bind(
      CmdShowStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
      [this] { return CommandUi{true, !statusBar()->isHidden()}; });
  m_commands.Bind(CmdAppExit, [this] { close(); });
}

void CMainFrame::ShowPaneMenu(bool panesExist) {
  // Rebuilds only on a switch of menu, or when the bar holds no menus yet; repeated calls with the
  // same state do nothing.
  if (panesExist == m_paneMenuShown && !menuBar()->actions().isEmpty()) return;
  m_paneMenuShown = panesExist;
  BuildMenuBar();
}

void CMainFrame::SetRecentFiles(std::vector<std::string> paths) {
  if (paths.size() > kMaxRecentFiles) paths.resize(kMaxRecentFiles);
  m_recentFiles = std::move(paths);
  ListRecentFiles();
}

void CMainFrame::BuildMenuBar() {
  QMenuBar* bar = menuBar();
  for (QAction* a : bar->actions()) {
    if (QMenu* menu = a->menu()) menu->deleteLater();
  }
  bar->clear();
  // The recent-file menu and its entries go with the old menus; AddEntries sets them again if the
  // new menu has a Recent Files command, otherwise ListRecentFiles does nothing.
  m_recentMenu = nullptr;
  m_recentActions.clear();
  for (const MenuEntry& popup : m_paneMenuShown ? PaneMenu() : FrameMenu()) {
    QMenu* menu = bar->addMenu(Utf8(popup.text));
    AddEntries(menu, popup.items);
  }
}

void CMainFrame::AddEntries(QMenu* menu, const std::vector<MenuEntry>& entries) {
  connect(menu, &QMenu::aboutToShow, &m_commands, &CommandTable::UpdatePass);
  for (const MenuEntry& e : entries) {
    switch (e.kind) {
      case MenuEntry::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuEntry::Kind::Popup:
        AddEntries(menu->addMenu(Utf8(e.text)), e.items);
        break;
      case MenuEntry::Kind::Command: {
        if (e.id == CmdRecentFiles) {
          AddRecentFiles(menu, e.text);
          break;
        }
        // Only one of the two menus is shown at a time, and each words some commands its own way.
        QAction* action = m_commands.Action(e.id);
        action->setText(Utf8(e.text));
        menu->addAction(action);
        break;
      }
    }
  }
}

void CMainFrame::AddRecentFiles(QMenu* menu, std::string_view placeholder) {
  m_recentMenu = menu;
  m_recentPlaceholder = Utf8(placeholder);
  ListRecentFiles();
}

void CMainFrame::ListRecentFiles() {
  if (m_recentMenu.isNull()) return;
  // The new entries take the old ones' place: before whatever followed them.
  const QList<QAction*> all = m_recentMenu->actions();
  // With no entries yet, before stays null and the new ones are appended, which during AddEntries
  // is exactly where the Recent Files command stood; later they go in front of the action that
  // followed the last old entry.
  QAction* before = nullptr;
  if (!m_recentActions.empty()) {
    const qsizetype last = all.indexOf(m_recentActions.back());
    if (last >= 0 && last + 1 < all.size()) before = all[last + 1];
  }
  for (QAction* old : m_recentActions) {
    m_recentMenu->removeAction(old);
    // Deletion is deferred, so an entry whose own triggered handler led back here is not destroyed
    // while that handler runs.
    old->deleteLater();
  }
  m_recentActions.clear();
  if (m_recentFiles.empty()) {
    auto* item = new QAction(m_recentPlaceholder, m_recentMenu);
    item->setEnabled(false);
    m_recentActions.push_back(item);
  }
  for (std::size_t i = 0; i < m_recentFiles.size(); ++i) {
    // The text is decoded for display only; the handler captures the original bytes and passes
    // those to the callback.
    const QString path = QFile::decodeName(QByteArray::fromStdString(m_recentFiles[i]));
    auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), m_recentMenu);
    connect(item, &QAction::triggered, this, [this, path = m_recentFiles[i]] {
      if (m_callbacks.openRecentFile) m_callbacks.openRecentFile(path);
      m_commands.UpdatePass();
    });
    m_recentActions.push_back(item);
  }
  m_recentMenu->insertActions(before, QList<QAction*>(m_recentActions.begin(), m_recentActions.end()));
}

void CMainFrame::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    resize(kDefaultFrameSize);
    return;
  }
  const QRect available = screen->availableGeometry();
  resize(kDefaultFrameSize.boundedTo(available.size()));
  // A free area of 1920x1040 at the origin has centre (959,519) and the frame rect's centre is
  // (511,359), so the frame moves to (448,160).
  move(available.center() - rect().center());
}

// The window manager's frame is known only once the window shows; on a scaled screen the title bar
// alone can push a window of the screen's height past its bottom edge.
void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The fit runs on the first show only, since the flag is never cleared; later moves or resizes
  // by the user are left alone.
  if (m_bFittedToScreen) return;
  m_bFittedToScreen = true;
  QTimer::singleShot(0, this, [this] { KeepFrameOnScreen(); });
}

void CMainFrame::KeepFrameOnScreen() {
  const QScreen* screen = this->screen();
  if (screen == nullptr || isMaximized() || isFullScreen()) return;
  const QRect available = screen->availableGeometry();
  const QSize decoration = frameGeometry().size() - size();
  // The client shrinks to leave room for the decoration but never below the minimum size hint: a
  // 1040-high free area with a 30-high title bar caps the client at 1010.
  const QSize fitting = size().boundedTo(available.size() - decoration).expandedTo(minimumSizeHint());
  if (fitting != size()) resize(fitting);
  QRect frame = frameGeometry();
  // std::max keeps the upper bound at or above the lower, as std::clamp needs, when the frame is
  // wider than the free area, which then pins it to the left edge; with a free area 0..1919 and a
  // 1024-wide frame, a left of 1000 becomes 896.
  frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - frame.width() + 1)));
  frame.moveTop(std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() - frame.height() + 1)));
  if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}

// The panes tile the area that holds them, which changes size with the frame and also on its own:
// when a bar is shown or hidden, or the menu bar changes height as the pane menu replaces the
// frame's own.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_mdiArea->viewport() && event->type() == QEvent::Resize && !isMinimized() &&
      m_callbacks.relayoutPanes) {
    m_callbacks.relayoutPanes();
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const bool minimised = isMinimized();
  // Catches up on the resizes eventFilter skipped while the frame was minimised.
  if (m_wasMinimised && !minimised && m_callbacks.relayoutPanes) m_callbacks.relayoutPanes();
  m_wasMinimised = minimised;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Without a canClose callback the frame always closes; a false answer ignores the event and
  // keeps the program running.
  if (m_callbacks.canClose && !m_callbacks.canClose()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}
